#pragma once

// The packsmith window: lists the package files of the working folder by
// title, shows the chosen one and installs it into the game folder.

#include "installer/package_file.h"
#include "ui/program_starter.h"

#include <QString>
#include <QWidget>

#include <array>
#include <memory>

namespace Ui {
class Tmainform;
}

namespace installer {

class Tmainform : public QWidget {
    Q_OBJECT

public:
    // Builds the form and runs FormCreate, which may end the program.
    explicit Tmainform(QWidget* parent = nullptr);
    ~Tmainform() override;

    // The game folder the install puts in front of every archive name:
    // always the path box's text followed by "\".
    QString GameFolder() const { return gameFolder_; }

private:
    void FormCreate();
    void tex_instypeClick();
    void lbl_gp4pathChange();
    void btn_installClick();

    // What the Chosen state shows and the Listing state hides.
    std::array<QWidget*, 5> ChosenControls() const;
    void ShowListing(int rows);
    void ShowChosen();

    std::unique_ptr<Ui::Tmainform> form_;
    PackageFile model_;
    QString gameFolder_;
    ui::ProgramStarter app;
};

}  // namespace installer

#pragma once

// Gridmender's one window: it finds the game, lists the team settings files
// of the working folder with a summary of what each installs, shows the
// optional picture, and installs the chosen file into the game.

#include "patcher/team_settings.h"
#include "ui/open_dialog.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

namespace Ui {
class TForm1;
}

// What the window's plain messages go through: the message box.
class WindowMessages : public patcher::MessageSink {
public:
    explicit WindowMessages(QWidget* window) : window_(window) {}
    void Show(const std::string& text) override;

private:
    QWidget* window_;
};

class TForm1 : public QWidget {
    Q_OBJECT

public:
    // Builds the window as designed and runs FormCreate; an error of the
    // start-up is shown and the window opens anyway.
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // The names of the entries matching `mask` in the folder `prefix` (a
    // folder path ending in "\", or empty for the working folder), each with
    // the prefix in front. Matching folders are searched with the same mask
    // when `descend` is set, else listed when `includeFolders` is set; with
    // `includeFolders` the prefix itself comes last.
    static std::vector<std::string> ListFilesEx(const std::string& prefix, const std::string& mask, bool descend,
                                                bool includeFolders);
    // The game's folder without a trailing "\", or empty when the registry
    // names none or no GP4.exe lies there.
    static std::string FindGameFolder();

    void Displaytext();
    void Importcols(const std::string& path);
    void Exportcols();

    ui::TOpenDialog OpenDialog1;

public slots:
    void LMDExportClick();
    void BrowseClick();
    void LMDButton1Click();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void FormCreate();
    void ShowPicture();
    void RealignControls();
    // The name on disk of the settings box's entry `index`.
    std::string ListedFileName(int index) const;
    // The file that the settings box's text names: a listed file by its
    // name on disk, a typed name as it is written.
    std::string SettingsFileName(const QString& boxText) const;

    std::unique_ptr<Ui::TForm1> ui;
    patcher::TeamSettings TeamSettings;
    WindowMessages messages_{this};
};

#pragma once

// Gridmender's one window: it finds the game, lists the team settings files
// of the working folder with a summary of what each installs, shows the
// optional picture, and installs the chosen file into the game.

#include "patcher/team_settings.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Ui {
class TForm1;
}

// The open-file dialog. It keeps the name last confirmed, so a Cancel leaves
// that name in FileName.
class TOpenDialog {
public:
    QString Filter;      // "name|mask", pairs joined by "|"
    QString InitialDir;  // a Windows-style path text
    QString FileName;

    // True when the user confirmed a file.
    bool Execute(QWidget* parent);

    // Tests answer instead of a user: a file name confirms it, nothing
    // cancels. An empty function shows the real dialog again.
    using Answer = std::function<std::optional<QString>(const TOpenDialog&)>;
    static void SetTestAnswer(Answer answer);
};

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

    TOpenDialog OpenDialog1;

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

    std::unique_ptr<Ui::TForm1> ui;
    patcher::TeamSettings TeamSettings;
    WindowMessages messages_{this};
};

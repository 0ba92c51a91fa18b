#pragma once

// The desktop of the Qt windows: Qt's message boxes and file dialogs, the
// program's end and the system's opener.

#include "ui/desktop.h"

#include <QFont>
#include <QString>

#include <functional>
#include <string>

class QWidget;

namespace ui::qt {

enum class BoxKind { Message, Question, Error };

// A box as it is shown: the text stands as it is, never read as markup;
// a question has Yes and No with No the default, the others one OK button.
// The title bar has only a close button; the box sits over `owner` when
// that is shown, else in the middle of the screen. True when the user
// answers Yes.
bool PresentBox(BoxKind kind, const QString& title, const QString& text, QWidget* owner);

// How wide a box must be for a title bar that shows all of `title` in a
// font like `font`.
int BoxWidthForTitle(const QString& title, const QFont& font);

// A filter of the forms ("GP4 exe file|*.exe") as Qt's file dialog takes it
// ("GP4 exe file (*.exe)"), pairs joined by ";;".
QString QtFileFilter(const std::string& filter);

class QtDesktop : public Desktop {
public:
    // Boxes carry `title`; they and the dialogs belong to the window that
    // `owner` gives when they open (none before the window exists).
    QtDesktop(std::string title, std::function<QWidget*()> owner);

    void ShowMessage(const std::string& text) override;
    bool AskYesNo(const std::string& text) override;
    void ShowError(const std::string& text) override;
    std::optional<std::string> ChooseFolder(const std::string& prompt, const std::string& start) override;
    std::optional<std::string> ChooseFileToOpen(const OpenDialog& dialog) override;
    Size AvailableArea() override;
    void EndProgram(int status) override;
    void StartProgram(const std::string& command) override;

private:
    bool Present(BoxKind kind, const std::string& text) const;

    QString title_;
    std::function<QWidget*()> owner_;
};

}  // namespace ui::qt

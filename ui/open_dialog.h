#pragma once

// The open-file dialog of the forms: a filter, a place to start and the name
// last confirmed, which a Cancel leaves as it was.

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace ui {

class TOpenDialog {
public:
    QString Filter;      // "name|mask" pairs joined by "|"; masks of one pair joined by ";"
    QString InitialDir;  // a Windows-style path text
    QString FileName;

    // True when the user confirmed a file; FileName is then that file.
    bool Execute(QWidget* parent);

    // Tests answer instead of a user: a file name confirms it, nothing
    // cancels. An empty function shows the real dialog again.
    using Answer = std::function<std::optional<QString>(const TOpenDialog&)>;
    static void SetTestAnswer(Answer answer);
};

// A Filter as Qt's file dialog takes it: "GP4 exe file|*.exe" gives
// "GP4 exe file (*.exe)", pairs joined by ";;".
QString QtFileFilter(const QString& filter);

}  // namespace ui

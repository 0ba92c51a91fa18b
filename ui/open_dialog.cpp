#include "ui/open_dialog.h"

#include "ui/ansi_text.h"

#include "platform/file_system.h"

#include <QDir>
#include <QFileDialog>
#include <QStringList>

#include <utility>

namespace ui {

namespace {

TOpenDialog::Answer& TestAnswer() {
    static TOpenDialog::Answer answer;
    return answer;
}

std::optional<QString> AskTheUser(const TOpenDialog& dialog, QWidget* parent) {
    const std::string start = platform::ResolveWindowsPath(ToSystemText(dialog.InitialDir)).string();
    const QString name = QFileDialog::getOpenFileName(parent, QString(), FromSystemText(start),
                                                      QtFileFilter(dialog.Filter));
    if (name.isEmpty()) return std::nullopt;
    // Qt answers with "/" everywhere; the path box shows the system's separators.
    return QDir::toNativeSeparators(name);
}

}  // namespace

bool TOpenDialog::Execute(QWidget* parent) {
    const std::optional<QString> chosen = TestAnswer() ? TestAnswer()(*this) : AskTheUser(*this, parent);
    if (!chosen) return false;
    FileName = *chosen;
    return true;
}

void TOpenDialog::SetTestAnswer(Answer answer) { TestAnswer() = std::move(answer); }

QString QtFileFilter(const QString& filter) {
    const QStringList parts = filter.split('|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i] + " (" + QString(parts[i + 1]).replace(';', ' ') + ")";
    return filters.join(";;");
}

}  // namespace ui

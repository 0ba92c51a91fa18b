#include "ui/qt/qt_desktop.h"

#include "platform/code_page.h"
#include "platform/desktop_open.h"
#include "platform/file_system.h"
#include "ui/open_dialog.h"
#include "ui/placement.h"
#include "ui/qt/qt_control.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QGridLayout>
#include <QSpacerItem>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace ui::qt {

namespace {

QMessageBox::Icon IconOf(BoxKind kind) {
    switch (kind) {
        case BoxKind::Question: return QMessageBox::Question;
        case BoxKind::Error: return QMessageBox::Critical;
        // A plain message has no icon: the fixed texts speak for themselves.
        case BoxKind::Message: break;
    }
    return QMessageBox::NoIcon;
}

// Qt answers with "/" everywhere; the boxes show the system's separators.
std::optional<std::string> Chosen(const QString& name) {
    if (name.isEmpty()) return std::nullopt;
    return FromQt(QDir::toNativeSeparators(name));
}

// A box with only a close button in its title bar, at least as wide as its
// title needs, over its owner or else in the middle of the screen.
class Box : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override {
        // The box sizes itself to what its layout needs, then centres itself:
        // a strut of the title's width is one of the needs.
        if (auto* grid = qobject_cast<QGridLayout*>(layout()); grid != nullptr && !titleStrut_) {
            titleStrut_ = new QSpacerItem(BoxWidthForTitle(windowTitle(), QApplication::font()), 0,
                                          QSizePolicy::Minimum, QSizePolicy::Fixed);
            grid->addItem(titleStrut_, grid->rowCount(), 0, 1, grid->columnCount());
        }
        QMessageBox::showEvent(event);
    }

private:
    QSpacerItem* titleStrut_ = nullptr;  // owned by the layout
};

}  // namespace

int BoxWidthForTitle(const QString& title, const QFont& font) {
    // The title bar is the window manager's: a bold face of the desktop's
    // font stands for its caption font.
    QFont bold = font;
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    return ui::BoxWidthForTitle(metrics.horizontalAdvance(title), metrics.height());
}

bool PresentBox(BoxKind kind, const QString& title, const QString& text, QWidget* owner) {
    const bool question = kind == BoxKind::Question;
    const QMessageBox::StandardButtons buttons = question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok;
    Box shown(IconOf(kind), title, text, buttons, BoxOwner(owner, owner != nullptr && owner->isVisible()));
    shown.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Texts carry names read from package and settings files: a name that
    // looks like markup is still shown as it stands.
    shown.setTextFormat(Qt::PlainText);
    if (question) shown.setDefaultButton(QMessageBox::No);
    return shown.exec() == QMessageBox::Yes;
}

QString QtFileFilter(const std::string& filter) {
    const QStringList parts = ToQt(filter).split('|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i] + " (" + QString(parts[i + 1]).replace(';', ' ') + ")";
    return filters.join(";;");
}

QtDesktop::QtDesktop(std::string title, std::function<QWidget*()> owner)
    : title_(ToQt(title)), owner_(std::move(owner)) {}

bool QtDesktop::Present(BoxKind kind, const std::string& text) const {
    return PresentBox(kind, title_, ToQt(text), owner_());
}

void QtDesktop::ShowMessage(const std::string& text) { Present(BoxKind::Message, text); }

bool QtDesktop::AskYesNo(const std::string& text) { return Present(BoxKind::Question, text); }

void QtDesktop::ShowError(const std::string& text) { Present(BoxKind::Error, text); }

std::optional<std::string> QtDesktop::ChooseFolder(const std::string& prompt, const std::string& start) {
    // Qt's chooser shows its caption as the title.
    const std::string folder = platform::Utf8FromPath(platform::NearestExistingFolder(start));
    return Chosen(QFileDialog::getExistingDirectory(owner_(), ToQt(prompt), ToQt(folder)));
}

std::optional<std::string> QtDesktop::ChooseFileToOpen(const OpenDialog& dialog) {
    const std::string start = platform::Utf8FromPath(platform::ResolveWindowsPath(dialog.initialFolder));
    return Chosen(QFileDialog::getOpenFileName(owner_(), QString(), ToQt(start), QtFileFilter(dialog.filter)));
}

Size QtDesktop::AvailableArea() {
    const QWidget* owner = owner_();
    const QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) return {};
    const QRect area = screen->availableGeometry();
    return {area.width(), area.height()};
}

void QtDesktop::EndProgram(int status) {
    std::fflush(nullptr);
    std::exit(status);
}

void QtDesktop::StartProgram(const std::string& command) { platform::OpenThroughDesktop(command); }

}  // namespace ui::qt

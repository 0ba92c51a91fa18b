/*
 * Shows modal boxes through one function, which either runs a Qt message box or hands the box to
 * the installed hook. The message and question calls fill in the application's name as the title
 * and go that way. The recorder installs itself as the hook while it lives, keeps the boxes it is
 * given and answers questions from its queue.
 */
#include "ui/message_box.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace ui {

namespace {

MessageHook* g_hook = nullptr;

QMessageBox::Icon IconOf(BoxKind kind) {
    switch (kind) {
        case BoxKind::Question: return QMessageBox::Question;
        case BoxKind::Error: return QMessageBox::Critical;
        // A plain message has no icon: the fixed texts speak for themselves.
        case BoxKind::Message: break;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

void SetApplicationTitle(const QString& title) { QCoreApplication::setApplicationName(title); }

QString ApplicationTitle() { return QCoreApplication::applicationName(); }

void SetMessageHook(MessageHook* hook) { g_hook = hook; }

bool PresentBox(const ShownBox& box, QWidget* parent) {
    if (g_hook != nullptr) return g_hook->Show(box);
    const bool question = box.kind == BoxKind::Question;
    const QMessageBox::StandardButtons buttons = question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok;
    QMessageBox shown(IconOf(box.kind), box.title, box.text, buttons, parent);
    // Texts carry names read from package and settings files: a name that
    // looks like markup is still shown as it stands.
    shown.setTextFormat(Qt::PlainText);
    if (question) shown.setDefaultButton(QMessageBox::No);
    // A box with only OK never ends in Yes, so its result is false.
    return shown.exec() == QMessageBox::Yes;
}

void ShowMessage(const QString& text, QWidget* parent) {
    PresentBox({BoxKind::Message, ApplicationTitle(), text}, parent);
}

bool AskYesNo(const QString& text, QWidget* parent) {
    return PresentBox({BoxKind::Question, ApplicationTitle(), text}, parent);
}

MessageRecorder::MessageRecorder() { SetMessageHook(this); }

// Clears the hook without bringing back an earlier one, so the lifetimes of two recorders must not
// overlap.
MessageRecorder::~MessageRecorder() { SetMessageHook(nullptr); }

QStringList MessageRecorder::Texts() const {
    QStringList texts;
    for (const ShownBox& box : boxes_) texts << box.text;
    return texts;
}

bool MessageRecorder::Show(const ShownBox& box) {
    boxes_.push_back(box);
    // Runs before the queue is looked at, so the callback can still give the answer to this very
    // question with AnswerNext.
    if (onShow) onShow(box);
    // Messages and errors use up no answer: with one Yes queued, an error box followed by a
    // question still answers the question with Yes.
    if (box.kind != BoxKind::Question || answers_.empty()) return false;
    const bool answer = answers_.front();
    answers_.pop_front();
    return answer;
}

}  // namespace ui

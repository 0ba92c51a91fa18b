#include "ui/message_box.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace ui {

namespace {
MessageHook* g_hook = nullptr;
}

void SetApplicationTitle(const QString& title) { QCoreApplication::setApplicationName(title); }

QString ApplicationTitle() { return QCoreApplication::applicationName(); }

void SetMessageHook(MessageHook* hook) { g_hook = hook; }

bool PresentBox(const ShownBox& box, QWidget* parent) {
    if (g_hook != nullptr) return g_hook->Show(box);
    switch (box.kind) {
        case BoxKind::Message: {
            // A plain box: no icon, as the fixed texts speak for themselves.
            QMessageBox plain(QMessageBox::NoIcon, box.title, box.text, QMessageBox::Ok, parent);
            plain.exec();
            return false;
        }
        case BoxKind::Error:
            QMessageBox::critical(parent, box.title, box.text, QMessageBox::Ok);
            return false;
        case BoxKind::Question:
            return QMessageBox::question(parent, box.title, box.text, QMessageBox::Yes | QMessageBox::No,
                                         QMessageBox::No) == QMessageBox::Yes;
    }
    return false;
}

void ShowMessage(const QString& text, QWidget* parent) {
    PresentBox({BoxKind::Message, ApplicationTitle(), text}, parent);
}

bool AskYesNo(const QString& text, QWidget* parent) {
    return PresentBox({BoxKind::Question, ApplicationTitle(), text}, parent);
}

MessageRecorder::MessageRecorder() { SetMessageHook(this); }

MessageRecorder::~MessageRecorder() { SetMessageHook(nullptr); }

QStringList MessageRecorder::Texts() const {
    QStringList texts;
    for (const ShownBox& box : boxes_) texts << box.text;
    return texts;
}

bool MessageRecorder::Show(const ShownBox& box) {
    boxes_.push_back(box);
    if (onShow) onShow(box);
    if (box.kind != BoxKind::Question || answers_.empty()) return false;
    const bool answer = answers_.front();
    answers_.pop_front();
    return answer;
}

}  // namespace ui

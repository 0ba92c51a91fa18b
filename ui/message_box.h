#pragma once

// The plain modal boxes of both windows: the message, one OK button (or Yes
// and No for a question), the program's title as the box's title.
//
// Tests replace the real boxes through a process-wide hook: every box is
// handed to the hook instead of being shown, and the hook gives the answer.

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

class QWidget;

namespace ui {

// The program's title, set once at start; boxes carry it as their title.
void SetApplicationTitle(const QString& title);
QString ApplicationTitle();

enum class BoxKind { Message, Question, Error };

struct ShownBox {
    BoxKind kind;
    QString title;
    QString text;
};

class MessageHook {
public:
    virtual ~MessageHook() = default;
    // Takes the place of showing `box`; the result is the answer to a
    // question (true: Yes) and is not used for other boxes.
    virtual bool Show(const ShownBox& box) = 0;
};

// nullptr (the start state) shows real modal boxes again.
void SetMessageHook(MessageHook* hook);

void ShowMessage(const QString& text, QWidget* parent = nullptr);
// True when the user answers Yes.
bool AskYesNo(const QString& text, QWidget* parent = nullptr);

// Shows every box a dialog would show through the shared hook (used by the
// error box too).
bool PresentBox(const ShownBox& box, QWidget* parent);

// A hook for tests: records every box while it lives and answers questions
// from a queue of prepared answers (No when the queue is empty).
class MessageRecorder : public MessageHook {
public:
    MessageRecorder();
    ~MessageRecorder() override;
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    void AnswerNext(bool yes) { answers_.push_back(yes); }
    const std::vector<ShownBox>& boxes() const { return boxes_; }
    QStringList Texts() const;
    void Clear() { boxes_.clear(); }

    // Runs while a box would be open: lets a test look at the program at
    // that moment.
    std::function<void(const ShownBox&)> onShow;

    bool Show(const ShownBox& box) override;

private:
    std::vector<ShownBox> boxes_;
    std::deque<bool> answers_;
};

}  // namespace ui

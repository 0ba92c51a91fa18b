#pragma once

// A progress meter: a range from 0 to a maximum and a value inside it. It
// paints itself at once on every change, because an install runs inside a
// handler and the event loop waits until it is over.

#include <QFrame>

class QProgressBar;

namespace ui {

class ProgressMeter : public QFrame {
    Q_OBJECT

public:
    explicit ProgressMeter(QWidget* parent = nullptr);

    int Maximum() const;
    // A maximum below 1 leaves no range and is ignored.
    void SetMaximum(int maximum);
    int Value() const;
    // A value outside 0..Maximum() is ignored.
    void SetValue(int value);

private:
    QProgressBar* bar_;
};

}  // namespace ui

#pragma once

// The progress meter: a bar in a lowered bevel that paints itself at once on
// every change.

#include "ui/qt/qt_control.h"

#include <QFrame>

class QProgressBar;

namespace ui::qt {

class QtProgressMeter : public QtControl<QFrame, ProgressMeter> {
public:
    explicit QtProgressMeter(QWidget* parent);

protected:
    void Paint(int maximum, int value) override;

private:
    QProgressBar* bar_;
};

}  // namespace ui::qt

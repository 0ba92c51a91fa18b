/*
 * A sunken frame around a progress bar without text. The bar itself holds the maximum and the
 * value, so there is no second copy to keep in step.
 */
#include "ui/progress_meter.h"

#include <QHBoxLayout>
#include <QProgressBar>

#include <algorithm>

namespace ui {

ProgressMeter::ProgressMeter(QWidget* parent) : QFrame(parent), bar_(new QProgressBar(this)) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    bar_->setRange(0, 100);
    bar_->setValue(0);
    bar_->setTextVisible(false);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(bar_);
}

int ProgressMeter::Maximum() const { return bar_->maximum(); }

void ProgressMeter::SetMaximum(int maximum) {
    if (maximum < 1) return;
    // QProgressBar forgets its value when the range moves past it.
    const int value = std::min(bar_->value(), maximum);
    // The value was read before the range changes: at 80 of 100, a new maximum of 50 gives min(80,
    // 50) = 50, a full bar.
    bar_->setRange(0, maximum);
    bar_->setValue(value);
    repaint();
}

int ProgressMeter::Value() const { return bar_->value(); }

void ProgressMeter::SetValue(int value) {
    if (value < 0 || value > Maximum()) return;
    bar_->setValue(value);
    // repaint() draws within this call, where update() would only leave a request for the event
    // loop.
    repaint();
}

}  // namespace ui

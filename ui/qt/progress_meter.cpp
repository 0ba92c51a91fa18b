/*
 * Feeds a QProgressBar without text from the meter's maximum and value, once on construction and
 * again on each Paint.
 */
#include "ui/qt/progress_meter.h"

#include <QHBoxLayout>
#include <QProgressBar>

namespace ui::qt {

QtProgressMeter::QtProgressMeter(QWidget* parent) : QtControl(parent), bar_(new QProgressBar(this)) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    bar_->setRange(0, Maximum());
    bar_->setValue(Value());
    bar_->setTextVisible(false);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(bar_);
}

void QtProgressMeter::Paint(int maximum, int value) {
    // The range goes first: QProgressBar ignores a value outside it, so 300 of 500 would be lost
    // while the maximum was still 100.
    bar_->setRange(0, maximum);
    bar_->setValue(value);
    // The event loop waits while an install steps the meter.
    repaint();
}

}  // namespace ui::qt

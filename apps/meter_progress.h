#pragma once

// A window's progress meter as the game runs drive it.

#include "installer/progress_sink.h"
#include "ui/controls.h"

#include <cstdint>

namespace apps {

class MeterProgress : public installer::ProgressSink {
public:
    explicit MeterProgress(ui::ProgressMeter& meter) : meter_(meter) {}
    void SetMaximum(std::int32_t maximum) override { meter_.SetMaximum(maximum); }
    void Step() override { meter_.SetValue(meter_.Value() + 1); }
    void Reset() override { meter_.SetValue(0); }

private:
    ui::ProgressMeter& meter_;
};

}  // namespace apps

#pragma once

// The installer's progress meter on a terminal: a percentage redrawn in
// place on stderr, and nothing at all when stderr is not a terminal or the
// run is not worth a meter.

#include "installer/progress_sink.h"

#include <cstdint>
#include <string>

namespace cli {

// Below this much data a run that writes files is too fast for a meter to
// help.
inline constexpr std::uint64_t kMeteredBytes = 32ull << 20;

// It keeps the window meter's rules: a maximum of 0 keeps the old range,
// and a step past the maximum leaves the meter full.
class TerminalProgress : public installer::ProgressSink {
public:
    // `label` stands before the percentage, as in "Installing...". With
    // `worthShowing` false the meter shows nothing, as for a run that ends
    // too soon for it to help.
    explicit TerminalProgress(std::string label, bool worthShowing = true);
    ~TerminalProgress() override;
    TerminalProgress(const TerminalProgress&) = delete;
    TerminalProgress& operator=(const TerminalProgress&) = delete;

    void SetMaximum(std::int32_t maximum) override;
    void Step() override;
    void Reset() override;

private:
    void Draw();
    void EndLine();

    std::string label_;
    bool shown_;
    std::int32_t maximum_ = 100;
    std::int32_t value_ = 0;
    int drawn_ = -1;
};

}  // namespace cli

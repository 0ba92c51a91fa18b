#include "cli/terminal_progress.h"

#include "cli/text_output.h"
#include "platform/interrupted_run.h"
#include "platform/terminal.h"

#include <cstdio>
#include <utility>

namespace cli {

TerminalProgress::TerminalProgress(std::string label, bool worthShowing)
    : label_(std::move(label)), shown_(worthShowing && !Quiet() && platform::IsTerminal(stderr)) {}

TerminalProgress::~TerminalProgress() { EndLine(); }

void TerminalProgress::SetMaximum(std::int32_t maximum) {
    if (maximum > 0) maximum_ = maximum;
    Draw();
}

void TerminalProgress::Step() {
    if (value_ < maximum_) ++value_;
    Draw();
}

// A run resets the meter once it is through: the line shows it done, as the
// meter may stop short of its maximum (a pair that added no entry steps
// once where two were counted).
void TerminalProgress::Reset() {
    if (drawn_ >= 0) {
        value_ = maximum_;
        Draw();
    }
    value_ = 0;
    EndLine();
}

void TerminalProgress::Draw() {
    if (!shown_) return;
    int percent = static_cast<int>(100LL * value_ / maximum_);
    if (percent == drawn_) return;
    drawn_ = percent;
    std::fprintf(stderr, "\r%s %3d%%", label_.c_str(), percent);
    std::fflush(stderr);
    platform::SetStatusLineOpen(true);
}

void TerminalProgress::EndLine() {
    if (drawn_ < 0) return;
    std::fputc('\n', stderr);
    platform::SetStatusLineOpen(false);
    drawn_ = -1;
}

}  // namespace cli

#pragma once

// A window program's desktop for the start-up benchmarks: a box would wait
// for a player, and the start it ends in is no start to time, so a box ends
// the benchmark with status 3.

#include "ui/desktop.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace bench {

template <typename Desktop>
class NoBoxes : public Desktop {
public:
    using Desktop::Desktop;
    void ShowMessage(const std::string& text) override { Fail(text); }
    bool AskYesNo(const std::string& text, ui::Answer) override { return Fail(text), false; }
    void ShowError(const std::string& text) override { Fail(text); }
    void EndProgram(int status) override { std::exit(status == 0 ? 3 : status); }

private:
    static void Fail(const std::string& text) {
        std::fprintf(stderr, "the window showed a box, so its start cannot be timed: %s\n", text.c_str());
        std::exit(3);
    }
};

}  // namespace bench

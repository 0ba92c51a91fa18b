#pragma once

#include <cstdint>

namespace installer {

// The progress meter the install run drives: the window's, or gp4mod's on a
// terminal. The meter ignores a value above its maximum.
class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    virtual void SetMaximum(std::int32_t maximum) = 0;
    virtual void Step() = 0;
    virtual void Reset() = 0;
};

// For a run that shows no progress.
class NoProgress : public ProgressSink {
public:
    void SetMaximum(std::int32_t) override {}
    void Step() override {}
    void Reset() override {}
};

}  // namespace installer

#include "platform/local_time.h"

#include "tests/platform/scoped_environment.h"

#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <string>

namespace {

// The time zone of the test, whatever the machine's.
class LocalTimeTest : public testing::Test {
protected:
    void InZone(const char* zone) {
        zone_.emplace("TZ", zone);
#ifdef _WIN32
        _tzset();
#else
        tzset();
#endif
    }
    ~LocalTimeTest() override {
        zone_.reset();
#ifdef _WIN32
        _tzset();
#else
        tzset();
#endif
    }

private:
    std::optional<test_support::ScopedEnvironment> zone_;
};

TEST_F(LocalTimeTest, AKeptTimeShowsOnThisMachinesClock) {
    struct Case {
        const char* zone;
        const char* utc;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"UTC0", "2024-05-01T17:03:12Z", "2024-05-01 17:03"},
        // Two hours east of Greenwich, over midnight and the year's end.
        {"XYZ-2", "2024-05-01T17:03:59Z", "2024-05-01 19:03"},
        {"XYZ-2", "2023-12-31T23:30:00Z", "2024-01-01 01:30"},
        {"XYZ5", "2024-03-01T02:00:00Z", "2024-02-29 21:00"},
        // Not a kept time: shown as it stands by the caller.
        {"UTC0", "", std::nullopt},
        {"UTC0", "2024-05-01 17:03:12", std::nullopt},
        {"UTC0", "2024-05-01T17:03:12+02", std::nullopt},
        {"UTC0", "2024-13-01T17:03:12Z", std::nullopt},
        {"UTC0", "2024-05-01T24:03:12Z", std::nullopt},
        {"UTC0", "20x4-05-01T17:03:12Z", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.utc);
        InZone(c.zone);
        EXPECT_EQ(platform::LocalTimeOfUtc(c.utc), c.expected);
    }
}

}  // namespace

// Times the start of both Qt windows, offscreen, on a working folder of 20
// entries and on one of 1,000, in the same run: packsmith on package files,
// Gridmender on settings files without description texts, so that every one
// is loaded for the summary. Each start is a process of its own, from its
// launch until the window has been shown and painted, as a player waits for
// it; the rounds of the two sizes take turns.
//
//   window_startup [ROUNDS]

#include "bench/bench_files.h"
#include "fixtures/bytes.h"
#include "fixtures/package_file.h"
#include "fixtures/settings_file.h"
#include "installer/installer_window.h"
#include "patcher/ChoosePath.h"
#include "ui/qt/qt_desktop.h"
#include "ui/handler_guard.h"
#include "ui/qt/qt_factory.h"
#include "ui/qt/windows_font.h"

#include <QApplication>
#include <QTest>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kSmall = 20;
constexpr int kLarge = 1000;

// The program's desktop, but a box would wait for a player: the start it
// ends in is no start to time.
class NoBoxes : public ui::qt::QtDesktop {
public:
    using QtDesktop::QtDesktop;
    void ShowMessage(const std::string& text) override { Fail(text); }
    bool AskYesNo(const std::string& text) override { return Fail(text), false; }
    void ShowError(const std::string& text) override { Fail(text); }
    void EndProgram(int status) override { std::exit(status == 0 ? 3 : status); }

private:
    static void Fail(const std::string& text) {
        std::fprintf(stderr, "window_startup: the window showed a box: %s\n", text.c_str());
        std::exit(3);
    }
};

// The start of a window program, as its main runs it, up to the first paint.
template <typename Form>
int ShowWindow(int argc, char** argv) {
    QApplication application(argc, argv);
    ui::qt::SubstituteWindowsFonts();
    ui::qt::QtControlFactory factory;
    NoBoxes desktop("window_startup", [&factory] { return factory.WindowWidget(); });
    Form form(factory, desktop);
    factory.ShowWindow();
    if (!QTest::qWaitForWindowExposed(factory.WindowWidget())) return 4;
    QApplication::processEvents();
    return 0;
}

int ShowWindowIn(const std::string& program, const fs::path& folder, int argc, char** argv) {
    fs::current_path(folder);
    if (program == "packsmith") return ShowWindow<installer::Tmainform>(argc, argv);
    if (program == "Gridmender") return ShowWindow<patcher::TForm1>(argc, argv);
    throw std::invalid_argument("no window " + program);
}

std::string Numbered(int i) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d", i);
    return text;
}

void MakePackages(const fs::path& folder, int count) {
    for (int i = 0; i < count; ++i)
        fixtures::WriteFile(folder / ("pack" + Numbered(i) + ".wii"),
                            fixtures::MakePackage({"Package " + Numbered(i) + " - new liveries", "by a modder",
                                                   {{"cars.wad", {{"files\\car.tex", "cars\\car" + Numbered(i) + ".tex"}}}},
                                                   "readme.txt"}));
}

// The four layouts in turn, none with a description text.
void MakeSettings(const fs::path& folder, int count) {
    for (int i = 0; i < count; ++i) {
        const fs::path path = folder / ("team" + Numbered(i) + ".car");
        switch (i % 4) {
        case 0: fixtures::WriteFile(path, fixtures::SampleFixedSettingsFile(false)); break;
        case 1: fixtures::WriteFile(path, fixtures::SampleFixedSettingsFile(true)); break;
        case 2: fixtures::WriteFile(path, fixtures::SampleVersion3SettingsFile()); break;
        default: fixtures::WriteFile(path, fixtures::SampleVersion4SettingsFile()); break;
        }
    }
}

// Seconds from the launch of this program as `program` in `folder` until it
// has shown its window and ended.
double TimedStart(const std::string& self, const std::string& program, const fs::path& folder) {
    std::vector<std::string> arguments{self, "--show", program, folder.string()};
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot start " + self);
    int status = 0;
    waitpid(pid, &status, 0);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(program + " did not show its window in " + folder.string());
    return seconds;
}

}  // namespace

int main(int argc, char** argv) try {
    if (argc == 4 && std::string(argv[1]) == "--show") return ShowWindowIn(argv[2], argv[3], argc, argv);

    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
    const fs::path folder = fs::temp_directory_path() / ("gp4-window-startup-" + std::to_string(::getpid()));
    // No game registered: the start does not depend on this machine's Wine.
    fs::create_directories(folder / "prefix");
    setenv("WINEPREFIX", (folder / "prefix").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string self = fs::read_symlink("/proc/self/exe").string();

    struct Window {
        const char* program;
        const char* entries;
        void (*make)(const fs::path&, int);
    };
    const Window windows[] = {{"packsmith", "package files", MakePackages},
                              {"Gridmender", "settings files without description texts", MakeSettings}};
    std::printf("median of %d starts each, offscreen, from launch to the painted window:\n", rounds);
    for (const Window& window : windows) {
        const fs::path small = folder / (std::string(window.program) + "-" + std::to_string(kSmall));
        const fs::path large = folder / (std::string(window.program) + "-" + std::to_string(kLarge));
        fs::create_directories(small);
        fs::create_directories(large);
        window.make(small, kSmall);
        window.make(large, kLarge);
        std::vector<double> smallTimes, largeTimes;
        for (int round = 0; round < rounds; ++round) {
            smallTimes.push_back(TimedStart(self, window.program, small));
            largeTimes.push_back(TimedStart(self, window.program, large));
        }
        const double smallMedian = bench::Median(smallTimes), largeMedian = bench::Median(largeTimes);
        std::printf("  %-10s %4d %s: %.3f s, %4d: %.3f s, %.2fx\n", window.program, kSmall, window.entries,
                    smallMedian, kLarge, largeMedian, largeMedian / smallMedian);
    }
    fs::remove_all(folder);
    return 0;
} catch (const std::exception& e) {
    std::fprintf(stderr, "window_startup: %s\n", e.what());
    return 1;
}

// Times the start of the three Qt windows, offscreen, on 20 entries and on
// 1,000, in the same run: packsmith on a working folder of package files,
// Gridmender on one of settings files without description texts, so that
// every one is loaded for the summary, gp4manager on a game folder whose
// record holds that many runs. Each start is a process of its own, timed from
// its launch until the window's first painting is over, as a player waits
// for it. The two sizes take turns, after a round that is not counted, and
// the ratio is taken pair by pair, so that a drift of the machine's speed
// moves it little.
//
//   window_startup [ROUNDS]

#include "bench/bench_files.h"
#include "bench/no_boxes.h"
#include "bench/window_folders.h"
#include "apps/packsmith/packsmith_window.h"
#include "apps/gridmender/gridmender_window.h"
#include "apps/gp4manager/game_record.h"
#include "apps/gp4manager/manager_window.h"
#include "platform/code_page.h"
#include "ui/qt/qt_desktop.h"
#include "ui/qt/qt_factory.h"
#include "ui/qt/windows_font.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kSmall = 20;
constexpr int kLarge = 1000;

using NoBoxes = bench::NoBoxes<ui::qt::QtDesktop>;

// Ends the process once the window's first painting is over: the paint of
// the window comes first, those of its controls follow in the same pass,
// and a timer set at its start runs only when the pass has returned.
// Prints the seconds since `launched`, the steady clock's time when the
// process was started.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(Clock::time_point launched) : launched_(launched) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            QTimer::singleShot(0, [this] {
                std::printf("%.6f\n", std::chrono::duration<double>(Clock::now() - launched_).count());
                std::fflush(stdout);
                std::_Exit(0);
            });
        }
        return false;
    }

private:
    Clock::time_point launched_;
    bool seen_ = false;
};

// The start of a window program, as its main runs it: `make` makes its
// window over the factory and the desktop.
template <typename Make>
int ShowWindow(int argc, char** argv, Clock::time_point launched, const Make& make) {
    QApplication application(argc, argv);
    ui::qt::SubstituteWindowsFonts();
    ui::qt::QtControlFactory factory;
    NoBoxes desktop("window_startup", [&factory] { return factory.WindowWidget(); });
    const auto window = make(factory, desktop);
    FirstPaint painted(launched);
    factory.WindowWidget()->installEventFilter(&painted);
    factory.ShowWindow();
    // Only a safety net, should the window never paint.
    QTimer::singleShot(60000, [] { std::_Exit(4); });
    return QApplication::exec();
}

int ShowWindowIn(const std::string& program, const fs::path& folder, const std::string& launched, int argc,
                 char** argv) {
    fs::current_path(folder);
    const Clock::time_point at{Clock::duration(std::stoll(launched))};
    const fs::path here = fs::current_path();
    if (program == "packsmith")
        return ShowWindow(argc, argv, at, [&](ui::qt::QtControlFactory& factory, ui::Desktop& desktop) {
            return std::make_unique<packsmith::PacksmithWindow>(factory, desktop, here);
        });
    if (program == "Gridmender")
        return ShowWindow(argc, argv, at, [&](ui::qt::QtControlFactory& factory, ui::Desktop& desktop) {
            return std::make_unique<gridmender::GridmenderWindow>(factory, desktop, here);
        });
    if (program == "gp4manager") {
        gp4manager::RecordInGameFolder record;
        const std::string game = platform::Utf8FromPath(here / "game");
        record.ReadAhead(gp4manager::FolderOfText(here, gp4manager::NamedFolderText(here, game)));
        return ShowWindow(argc, argv, at, [&](ui::qt::QtControlFactory& factory, ui::Desktop& desktop) {
            return std::make_unique<gp4manager::ManagerWindow>(factory, desktop, here, game, record);
        });
    }
    throw std::invalid_argument("no window " + program);
}

// Seconds from the launch of this program as `program` in `folder` until
// its window has been painted, as it reports them.
double TimedStart(const std::string& self, const std::string& program, const fs::path& folder) {
    int report[2];
    if (pipe(report) != 0) throw std::runtime_error("cannot make a pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, report[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, report[0]);
    const auto launched = Clock::now();
    std::vector<std::string> arguments{self, "--show", program, folder.string(),
                                       std::to_string(launched.time_since_epoch().count())};
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(report[1]);
    if (spawned != 0) throw std::runtime_error("cannot start " + self);
    std::string text;
    char buffer[64];
    for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    close(report[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || text.empty())
        throw std::runtime_error(program + " did not show its window in " + folder.string());
    return std::stod(text);
}

}  // namespace

int main(int argc, char** argv) try {
    if (argc == 5 && std::string(argv[1]) == "--show") return ShowWindowIn(argv[2], argv[3], argv[4], argc, argv);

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
    const Window windows[] = {
        {"packsmith", "package files", bench::MakePackages},
        {"Gridmender", "settings files without description texts", bench::MakeSettings},
        {"gp4manager", "runs in the record",
         [](const fs::path& folder, int count) { bench::MakeRecordedGame(folder, count); }}};
    std::printf("median of %d starts each, offscreen, from launch to the painted window, and of the %d ratios:\n",
                rounds, rounds);
    for (const Window& window : windows) {
        const fs::path small = folder / (std::string(window.program) + "-" + std::to_string(kSmall));
        const fs::path large = folder / (std::string(window.program) + "-" + std::to_string(kLarge));
        fs::create_directories(small);
        fs::create_directories(large);
        window.make(small, kSmall);
        window.make(large, kLarge);
        TimedStart(self, window.program, small);
        TimedStart(self, window.program, large);
        std::vector<double> smallTimes, largeTimes, ratios;
        for (int round = 0; round < rounds; ++round) {
            smallTimes.push_back(TimedStart(self, window.program, small));
            largeTimes.push_back(TimedStart(self, window.program, large));
            ratios.push_back(largeTimes.back() / smallTimes.back());
        }
        std::printf("  %-10s %4d %s: %.3f s, %4d: %.3f s, %.2fx\n", window.program, kSmall, window.entries,
                    bench::Median(smallTimes), kLarge, bench::Median(largeTimes), bench::Median(ratios));
    }
    fs::remove_all(folder);
    return 0;
} catch (const std::exception& e) {
    std::fprintf(stderr, "window_startup: %s\n", e.what());
    return 1;
}

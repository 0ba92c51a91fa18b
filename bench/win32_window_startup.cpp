// Times the start of the three Win32 windows, under Wine on Linux, on 20
// entries and on 1,000, in the same run: packsmith.exe on a working folder
// of package files, Gridmender.exe on one of settings files without
// description texts, so that every one is loaded for the summary,
// gp4manager.exe on a game folder whose record holds that many runs. Each
// start is a
// process of its own, timed from its launch until the window is ready for a
// click: shown, painted, and its message loop come to a message posted the
// moment it showed, which is where a click made then waits. The two sizes
// take turns, after a round that is not counted, and the ratio is taken
// pair by pair, so that a drift of the machine's speed moves it little.
//
//   win32_window_startup [ROUNDS]

#include "apps/gp4manager/game_record.h"
#include "apps/gp4manager/manager_window.h"
#include "apps/gridmender/gridmender_window.h"
#include "apps/packsmith/packsmith_window.h"
#include "bench/bench_files.h"
#include "bench/no_boxes.h"
#include "bench/window_folders.h"
#include "platform/code_page.h"
#include "ui/win32/win32_desktop.h"
#include "ui/win32/win32_factory.h"
#include "ui/win32/win32_program.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kSmall = 20;
constexpr int kLarge = 1000;
constexpr UINT kClickMessage = WM_APP + 1;

LONGLONG Ticks() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

double SecondsOf(LONGLONG ticks) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(ticks) / static_cast<double>(frequency.QuadPart);
}

using NoBoxes = bench::NoBoxes<ui::win32::Win32Desktop>;

// The start of a window program, as its main runs it, until a message
// posted as the window showed comes out of the loop. Prints the seconds
// since `launched`, the performance counter when the process was started.
// `make` makes its window over the factory and the desktop.
template <typename Make>
int ShowWindow(LONGLONG launched, const Make& make) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ui::win32::Win32ControlFactory factory;
    NoBoxes desktop("win32_window_startup", [&factory] { return factory.WindowHandle(); });
    const auto window = make(factory, desktop);
    factory.ShowWindow();
    PostMessageW(factory.WindowHandle(), kClickMessage, 0, 0);
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.message == kClickMessage) {
            std::printf("%.6f\n", SecondsOf(Ticks() - launched));
            std::fflush(stdout);
            std::_Exit(0);
        }
        ui::win32::DispatchThreadMessage(message);
    }
    return 4;
}

// Seconds from the launch of this program as `program` in `folder` until
// its window is ready for a click, as it reports them.
double TimedStart(const std::wstring& self, const std::string& program, const fs::path& folder) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) throw std::runtime_error("cannot make a pipe");
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    const LONGLONG launched = Ticks();
    std::wstring command = L"\"" + self + L"\" --show " + platform::WideFromUtf8(program) + L" \"" +
                           folder.wstring() + L"\" " + std::to_wstring(launched);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(self.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &process))
        throw std::runtime_error("cannot start the program again");
    CloseHandle(writeEnd);
    std::string text;
    char buffer[64];
    DWORD got = 0;
    while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
    CloseHandle(readEnd);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    if (status != 0 || text.empty())
        throw std::runtime_error(program + " was not ready for a click in " + folder.string());
    return std::stod(text);
}

}  // namespace

int main(int argc, char** argv) try {
    if (argc == 5 && std::string(argv[1]) == "--show") {
        const fs::path folder = fs::u8path(argv[3]);
        const LONGLONG launched = std::stoll(argv[4]);
        const std::string program = argv[2];
        using ui::win32::Win32ControlFactory;
        if (program == "packsmith")
            return ShowWindow(launched, [&](Win32ControlFactory& factory, ui::Desktop& desktop) {
                return std::make_unique<packsmith::PacksmithWindow>(factory, desktop, folder);
            });
        if (program == "Gridmender")
            return ShowWindow(launched, [&](Win32ControlFactory& factory, ui::Desktop& desktop) {
                return std::make_unique<gridmender::GridmenderWindow>(factory, desktop, folder);
            });
        if (program == "gp4manager") {
            gp4manager::RecordInGameFolder record;
            const std::string game = platform::Utf8FromPath(folder / "game");
            record.ReadAhead(gp4manager::FolderOfText(folder, gp4manager::NamedFolderText(folder, game)));
            return ShowWindow(launched, [&](Win32ControlFactory& factory, ui::Desktop& desktop) {
                return std::make_unique<gp4manager::ManagerWindow>(factory, desktop, folder, game, record);
            });
        }
        throw std::invalid_argument(std::string("no window ") + argv[2]);
    }

    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
    const fs::path folder = fs::temp_directory_path() / ("gp4-win32-window-startup-" + std::to_string(GetCurrentProcessId()));
    // No game registered in the prefix the benchmark runs in is needed: the
    // path box keeps its design text.
    fs::create_directories(folder);
    std::vector<wchar_t> self(MAX_PATH * 8);
    GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));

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
    std::printf("median of %d starts each, from launch until ready for a click, and of the %d ratios:\n", rounds,
                rounds);
    for (const Window& window : windows) {
        const fs::path small = folder / (std::string(window.program) + "-" + std::to_string(kSmall));
        const fs::path large = folder / (std::string(window.program) + "-" + std::to_string(kLarge));
        fs::create_directories(small);
        fs::create_directories(large);
        window.make(small, kSmall);
        window.make(large, kLarge);
        TimedStart(self.data(), window.program, small);
        TimedStart(self.data(), window.program, large);
        std::vector<double> smallTimes, largeTimes, ratios;
        for (int round = 0; round < rounds; ++round) {
            smallTimes.push_back(TimedStart(self.data(), window.program, small));
            largeTimes.push_back(TimedStart(self.data(), window.program, large));
            ratios.push_back(largeTimes.back() / smallTimes.back());
        }
        std::printf("  %-10s %4d %s: %.3f s, %4d: %.3f s, %.2fx\n", window.program, kSmall, window.entries,
                    bench::Median(smallTimes), kLarge, bench::Median(largeTimes), bench::Median(ratios));
        std::fflush(stdout);
    }
    fs::remove_all(folder);
    return 0;
} catch (const std::exception& e) {
    std::fprintf(stderr, "win32_window_startup: %s\n", e.what());
    return 1;
}

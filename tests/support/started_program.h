#pragma once

// A program left running while a test interrupts it, as a user at its
// console would: a signal on Linux, the console's Ctrl-C on Windows.

#include "tests/support/temp_folder.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

enum class Interrupt {
    CtrlC,      // SIGINT; on Windows the console's Ctrl-C event
    Terminate,  // SIGTERM (not on Windows)
    HangUp,     // SIGHUP (not on Windows)
};

// The interrupts the system can send.
std::vector<Interrupt> SystemInterrupts();

std::string NameOf(Interrupt interrupt);

struct ProgramEnding {
    std::optional<Interrupt> killedBy;  // ended as a program that interrupt kills
    int status = -1;                    // the exit status otherwise
    std::string out;
    std::string err;
};

class StartedProgram {
public:
    // Starts `program` with `arguments` from `folder`, with nothing on its
    // standard input; standard output and error are caught apart from the
    // folder. `hangUpIgnored`: started with SIGHUP ignored, as nohup starts
    // a program (Linux).
    StartedProgram(const std::filesystem::path& folder, const std::string& program,
                   const std::vector<std::string>& arguments, bool hangUpIgnored = false);
    // Kills the program when it still runs.
    ~StartedProgram();
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    bool Running();
    void Send(Interrupt interrupt);
    // Waits for the program's end, at most a minute.
    ProgramEnding Wait();

private:
    TempFolder streams_;
#ifdef _WIN32
    void* process_ = nullptr;
    unsigned long processId_ = 0;
#else
    int pid_ = -1;
#endif
    std::optional<ProgramEnding> ending_;
};

}  // namespace test_support

/*
 * Starts a program with its output caught in files, interrupts it and reports how it ended. The
 * constructor launches the process, Send delivers an interrupt, and Wait blocks for the end, then
 * reads the two stream files into a ProgramEnding. That result is kept in ending_, so a second
 * Wait returns the same answer without asking the system again. On POSIX systems Running is what
 * collects the ended child and fills ending_, and Wait merely polls it; on Windows Running only
 * looks and Wait does the collecting. The destructor ends a program that nobody waited for.
 */
#include "tests/support/started_program.h"

#include "tests/support/program_streams.h"

#include <chrono>
#include <stdexcept>
#include <thread>

#ifdef _WIN32
#include "platform/code_page.h"

#include <windows.h>
#else
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace test_support {

namespace {

constexpr auto kLongestRun = std::chrono::seconds(60);

#ifdef _WIN32

// TRUE marks the event as handled, so the default handler, which would end the test process, is
// not reached.
BOOL WINAPI Survive(DWORD) { return TRUE; }

// The console's Ctrl-C reaches every process of the console. A program is
// started with a console of its own that shows no window (one would take
// the focus from the window tests running beside), and the test joins it
// only to send the event, which it survives.
void SurviveConsoleEvents() {
    // A static local registers the handler once per process, however many programs the tests
    // start.
    static const bool set = SetConsoleCtrlHandler(Survive, TRUE);
    (void)set;
}

#endif

}  // namespace

std::vector<Interrupt> SystemInterrupts() {
#ifdef _WIN32
    return {Interrupt::CtrlC};
#else
    return {Interrupt::CtrlC, Interrupt::Terminate, Interrupt::HangUp};
#endif
}

std::string NameOf(Interrupt interrupt) {
#ifdef _WIN32
    (void)interrupt;
    return "Ctrl-C";
#else
    switch (interrupt) {
    case Interrupt::CtrlC: return "SIGINT";
    case Interrupt::Terminate: return "SIGTERM";
    case Interrupt::HangUp: return "SIGHUP";
    }
    return "?";
#endif
}

#ifdef _WIN32

StartedProgram::StartedProgram(const std::filesystem::path& folder, const std::string& program,
                               const std::vector<std::string>& arguments, bool) {
    SurviveConsoleEvents();
    const std::wstring path = platform::WideFromUtf8(program);
    // Not const, because CreateProcessW may write into the command line buffer it is given.
    std::wstring commandLine = CommandLineOf(path, arguments);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = InheritedHandle("NUL", GENERIC_READ, OPEN_EXISTING);
    startup.hStdOutput = InheritedHandle(streams_ / "out", GENERIC_WRITE, CREATE_ALWAYS);
    startup.hStdError = InheritedHandle(streams_ / "err", GENERIC_WRITE, CREATE_ALWAYS);
    PROCESS_INFORMATION started{};
    const BOOL ok = CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                   folder.c_str(), &startup, &started);
    // The child has inherited its own copies, so these are closed whether or not the start worked,
    // and before the throw below.
    CloseHandle(startup.hStdInput);
    CloseHandle(startup.hStdOutput);
    CloseHandle(startup.hStdError);
    if (!ok) throw std::runtime_error("cannot start " + program);
    CloseHandle(started.hThread);
    process_ = started.hProcess;
    processId_ = started.dwProcessId;
}

StartedProgram::~StartedProgram() {
    if (!process_) return;
    // The wait after the kill matters: streams_ is destroyed after this body, and its files cannot
    // be removed while the program still holds them open.
    if (Running()) {
        TerminateProcess(process_, 1);
        WaitForSingleObject(process_, INFINITE);
    }
    CloseHandle(process_);
}

bool StartedProgram::Running() { return WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }

void StartedProgram::Send(Interrupt interrupt) {
    if (interrupt != Interrupt::CtrlC) throw std::logic_error("Windows has only the console's events");
    // A process can be attached to one console at a time, so the test leaves its own before
    // joining the program's.
    FreeConsole();
    // A program that has ended meanwhile has no console left to join.
    if (!AttachConsole(processId_)) return;
    // Group 0 addresses each process that shares the console, the test included, which is why the
    // constructor installs Survive first.
    const BOOL sent = GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
    FreeConsole();
    if (!sent) throw std::runtime_error("the console's Ctrl-C cannot be sent");
}

ProgramEnding StartedProgram::Wait() {
    if (ending_) return *ending_;
    // 60 seconds become 60000 ms. A program still running then is terminated with status 1, and
    // the unlimited wait below returns once it is really gone.
    if (WaitForSingleObject(process_, static_cast<DWORD>(kLongestRun.count() * 1000)) != WAIT_OBJECT_0)
        TerminateProcess(process_, 1);
    WaitForSingleObject(process_, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process_, &status);
    ProgramEnding ending;
    // The default Ctrl-C handler ends a process with this status. A program that handles the event
    // and exits by itself reports its own status instead.
    if (status == STATUS_CONTROL_C_EXIT)
        ending.killedBy = Interrupt::CtrlC;
    else
        ending.status = static_cast<int>(status);
    ending.out = ReadStreamText(streams_ / "out");
    ending.err = WithoutSanitizerNotes(ReadStreamText(streams_ / "err"));
    ending_ = ending;
    return ending;
}

#else

StartedProgram::StartedProgram(const std::filesystem::path& folder, const std::string& program,
                               const std::vector<std::string>& arguments, bool hangUpIgnored) {
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into the strings of words, so words must not change from here on; execv needs
    // the null pointer at the end.
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    // These texts are built before the fork, so the child only makes system calls on finished
    // strings and need not allocate.
    const std::string out = (streams_ / "out").string(), err = (streams_ / "err").string();
    const std::string where = folder.string();
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("cannot start " + program);
    if (pid_ == 0) {
        // _exit skips the exit handlers and stream buffers copied from the test process. A failure
        // in the child does not reach the constructor's caller; it shows as exit status 127 from
        // Wait.
        if (::chdir(where.c_str()) != 0) _exit(127);
        const int in = ::open("/dev/null", O_RDONLY);
        const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || o < 0 || e < 0) _exit(127);
        ::dup2(in, 0);
        ::dup2(o, 1);
        ::dup2(e, 2);
        // Ignored signals and the blocked mask survive execv. Without this reset a test run
        // started under nohup would pass its own ignored SIGHUP on to the program.
        for (int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, SIG_DFL);
        if (hangUpIgnored) std::signal(SIGHUP, SIG_IGN);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        ::execv(program.c_str(), argv.data());
        _exit(127);
    }
}

StartedProgram::~StartedProgram() {
    // Once ending_ is set the child has been collected and its process id may belong to another
    // process, so it must not be signalled.
    if (pid_ <= 0 || ending_) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
}

bool StartedProgram::Running() {
    if (ending_) return false;
    int status = 0;
    // WNOHANG returns 0 while the child runs. Otherwise the child has now been collected, which
    // works only once, so the ending has to be recorded in this same call.
    const int done = ::waitpid(pid_, &status, WNOHANG);
    if (done == 0) return true;
    ProgramEnding ending;
    // A signal outside SystemInterrupts, such as the SIGKILL from Wait, leaves killedBy empty and
    // status at -1.
    if (WIFSIGNALED(status)) {
        for (Interrupt interrupt : SystemInterrupts())
            if ((interrupt == Interrupt::CtrlC && WTERMSIG(status) == SIGINT) ||
                (interrupt == Interrupt::Terminate && WTERMSIG(status) == SIGTERM) ||
                (interrupt == Interrupt::HangUp && WTERMSIG(status) == SIGHUP))
                ending.killedBy = interrupt;
    } else if (WIFEXITED(status)) {
        ending.status = WEXITSTATUS(status);
    }
    ending.out = ReadStreamText(streams_ / "out");
    ending.err = WithoutSanitizerNotes(ReadStreamText(streams_ / "err"));
    ending_ = ending;
    return false;
}

void StartedProgram::Send(Interrupt interrupt) {
    const int signal = interrupt == Interrupt::CtrlC ? SIGINT : interrupt == Interrupt::Terminate ? SIGTERM : SIGHUP;
    ::kill(pid_, signal);
}

ProgramEnding StartedProgram::Wait() {
    const auto until = std::chrono::steady_clock::now() + kLongestRun;
    while (Running()) {
        // The loop goes on after the kill, because only a later Running call collects the child
        // and fills the ending_ returned below.
        if (std::chrono::steady_clock::now() > until) ::kill(pid_, SIGKILL);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return *ending_;
}

#endif

}  // namespace test_support

#include "platform/interrupted_run.h"

#include "platform/code_page.h"

#include <atomic>
#include <cerrno>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <pthread.h>
#include <unistd.h>
#endif

namespace platform {

struct UnfinishedFile::Node {
    std::filesystem::path::string_type path;  // native, for the system's own call
    std::string line;                         // said once it is removed
    bool removed = false;
    Node* previous = nullptr;
    Node* next = nullptr;
};

struct LockReleasedOnInterrupt::Node {
    Handle handle;
    bool clearHolder;
    void (*release)(Handle handle, bool clearHolder);
    Node* previous = nullptr;
    Node* next = nullptr;
};

namespace {

// The whole state an interrupt reads. An interrupt may come on any thread
// at any instant, so it touches the lists only once it owns `state`, and
// the run changes them only while it holds interrupts, which it cannot
// while an interrupt owns `state`.
//   state: 0 free; n > 0 interrupts held n deep; -1 an interrupt is ending the run.
std::atomic<int> state{0};
// An interrupt that came while interrupts were held, plus one (Ctrl-C is
// event 0); 0 for none.
std::atomic<long> pending{0};
std::atomic<bool> lineOpen{false};
// Set once, before any interrupt is handled.
std::string prefix;
// In the order they were made.
template <class Node>
struct List {
    Node* first = nullptr;
    Node* last = nullptr;

    void Append(Node* node) {
        node->previous = last;
        node->next = nullptr;
        (last ? last->next : first) = node;
        last = node;
    }

    void Remove(Node* node) {
        (node->previous ? node->previous->next : first) = node->next;
        (node->next ? node->next->previous : last) = node->previous;
        node->previous = node->next = nullptr;
    }
};

List<UnfinishedFile::Node> unfinishedFiles;
List<LockReleasedOnInterrupt::Node> heldLocks;

#ifdef _WIN32

using Interrupt = DWORD;

void Say(const char* text, std::size_t size) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, static_cast<DWORD>(size), &written, nullptr);
}

bool Delete(const std::wstring& path) { return DeleteFileW(path.c_str()) != 0; }

const char* NameOf(Interrupt event) {
    switch (event) {
    case CTRL_C_EVENT: return "Ctrl-C";
    case CTRL_BREAK_EVENT: return "Ctrl-Break";
    case CTRL_CLOSE_EVENT: return "the closing of its console";
    case CTRL_LOGOFF_EVENT: return "the user's logoff";
    case CTRL_SHUTDOWN_EVENT: return "the system's shutdown";
    }
    return "a console event";
}

// As a program the event ends: with the status of one ended by Ctrl-C, at
// once, so that no other thread of the run writes on.
[[noreturn]] void Die(Interrupt) {
    TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
    for (;;) Sleep(INFINITE);
}

// Another thread ends the run.
[[noreturn]] void Park() {
    for (;;) Sleep(INFINITE);
}

#else

using Interrupt = int;

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

void Say(const char* text, std::size_t size) {
    while (size > 0) {
        const ssize_t put = ::write(STDERR_FILENO, text, size);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return;
        text += put;
        size -= static_cast<std::size_t>(put);
    }
}

bool Delete(const std::string& path) { return ::unlink(path.c_str()) == 0; }

const char* NameOf(Interrupt signal) {
    switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    }
    return "a signal";
}

// As the signal's default action ends a program, so that the shell sees a
// run killed by it (a loop of a script stops at a Ctrl-C).
[[noreturn]] void Die(Interrupt signal) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    // Inside the handler the signal is blocked: raised, it waits for the
    // unblocking.
    raise(signal);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    _exit(128 + signal);
}

[[noreturn]] void Park() {
    for (;;) pause();
}

#endif

void Say(const char* text) {
    std::size_t size = 0;
    while (text[size]) ++size;
    Say(text, size);
}

void Say(const std::string& text) { Say(text.data(), text.size()); }

// Called only by the one that set `state` to -1, on any thread and inside
// a signal handler: only calls the system's async-signal-safe functions.
[[noreturn]] void EndRun(Interrupt interrupt) {
    for (UnfinishedFile::Node* file = unfinishedFiles.first; file; file = file->next) file->removed = Delete(file->path);
    for (LockReleasedOnInterrupt::Node* lock = heldLocks.first; lock; lock = lock->next)
        lock->release(lock->handle, lock->clearHolder);
    if (lineOpen.load()) Say("\n");
    Say(prefix);
    Say("interrupted by ");
    Say(NameOf(interrupt));
    Say("\n");
    for (UnfinishedFile::Node* file = unfinishedFiles.first; file; file = file->next)
        if (file->removed) Say(file->line);
    Die(interrupt);
}

#ifdef _WIN32

// On a thread of its own, which may wait: it waits for the run to let go
// of interrupts (the run ends itself then, unless this is first), and never
// returns, since the system ends the process on some events as soon as the
// handler returns.
BOOL WINAPI OnConsoleEvent(DWORD event) {
    pending.store(static_cast<long>(event) + 1);
    for (;;) {
        int free = 0;
        if (state.compare_exchange_strong(free, -1)) EndRun(event);
        if (free < 0) Park();
        Sleep(1);
    }
}

#else

extern "C" void OnSignal(int signal) {
    const int saved = errno;
    // Stored before the look at `state`: a holder that lets go after that
    // look reads it as it lets go, and ends the run.
    pending.store(signal + 1);
    int free = 0;
    if (state.compare_exchange_strong(free, -1)) EndRun(signal);
    // Held: the holder ends the run. Ending already: that thread ends it.
    errno = saved;
}

#endif

}  // namespace

void EndCleanlyOnInterrupt(std::string_view program) {
    prefix = std::string(program) + ": ";
#ifdef _WIN32
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
#else
    struct sigaction action {};
    action.sa_handler = OnSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals) sigaddset(&action.sa_mask, signal);
    for (int signal : kSignals) {
        struct sigaction before {};
        sigaction(signal, nullptr, &before);
        if (before.sa_handler == SIG_IGN) continue;
        sigaction(signal, &action, nullptr);
    }
#endif
}

InterruptsHeld::InterruptsHeld() {
    for (int now = state.load();;) {
        if (now < 0) Park();
        if (state.compare_exchange_weak(now, now + 1)) return;
    }
}

InterruptsHeld::~InterruptsHeld() {
    if (state.fetch_sub(1) != 1 || pending.load() == 0) return;
    int free = 0;
    if (state.compare_exchange_strong(free, -1)) EndRun(static_cast<Interrupt>(pending.load() - 1));
    if (free < 0) Park();
}

UnfinishedFile::UnfinishedFile() = default;

UnfinishedFile::~UnfinishedFile() { Finish(); }

// The node stays where it is in the list; only its owner changes.
UnfinishedFile::UnfinishedFile(UnfinishedFile&& other) noexcept = default;

UnfinishedFile& UnfinishedFile::operator=(UnfinishedFile&& other) noexcept {
    if (this != &other) {
        Finish();
        node_ = std::move(other.node_);
    }
    return *this;
}

void UnfinishedFile::Track(const std::filesystem::path& path) {
    // Full, as the run may change its working folder before the interrupt.
    std::error_code ec;
    auto full = std::filesystem::absolute(path, ec);
    if (ec) full = path;
    auto node = std::make_unique<Node>();
    node->path = full.native();
    node->line = prefix + "removed the unfinished file " + Utf8FromPath(full) + "\n";
    const InterruptsHeld held;
    if (node_) unfinishedFiles.Remove(node_.get());
    node_ = std::move(node);
    unfinishedFiles.Append(node_.get());
}

void UnfinishedFile::Finish() {
    if (!node_) return;
    {
        const InterruptsHeld held;
        unfinishedFiles.Remove(node_.get());
    }
    node_.reset();
}

BinaryFile CreateUnfinished(const std::filesystem::path& path, UnfinishedFile& file) {
    const InterruptsHeld held;
    BinaryFile made = BinaryFile::CreateNew(path);
    file.Track(path);
    return made;
}

LockReleasedOnInterrupt::LockReleasedOnInterrupt(Handle handle, bool clearHolder,
                                                 void (*release)(Handle handle, bool clearHolder))
    : node_(std::make_unique<Node>(Node{handle, clearHolder, release})) {
    const InterruptsHeld held;
    heldLocks.Append(node_.get());
}

LockReleasedOnInterrupt::~LockReleasedOnInterrupt() {
    if (!node_) return;
    const InterruptsHeld held;
    heldLocks.Remove(node_.get());
}

LockReleasedOnInterrupt::LockReleasedOnInterrupt(LockReleasedOnInterrupt&& other) noexcept = default;

void SetStatusLineOpen(bool open) { lineOpen.store(open); }

}  // namespace platform

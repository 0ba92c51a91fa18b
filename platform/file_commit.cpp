#include "platform/file_commit.h"

#include "platform/code_page.h"
#include "platform/file_compare.h"
#include "platform/file_error.h"
#include "platform/file_look.h"
#include "platform/file_steps.h"
#include "platform/file_system.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace platform {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kIntentHeader = "gp4tools intent 1";
constexpr std::string_view kNewEnding = ".new";
// What a file or a backup held before a change, until the change takes effect.
constexpr std::string_view kReplacedEnding = ".replaced";
constexpr std::string_view kSetAsideEnding = ".set-aside";
constexpr std::string_view kRecovering = "putting right an interrupted run";

fs::path WithEnding(const fs::path& path, std::string_view ending) {
    fs::path with = path;
    with += std::string(ending);
    return with;
}

fs::path IntentPathIn(const fs::path& folder) { return (folder.empty() ? fs::path(".") : folder) / std::string(kIntentFileName); }

fs::path DonePathIn(const fs::path& folder) { return (folder.empty() ? fs::path(".") : folder) / std::string(kDoneFileName); }

// "a", "a and b", "a, b and c".
std::string Listed(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
        text += names[i];
    }
    return text;
}

// Gives `from` the name `to`. A second name of the file `to` names is
// removed instead: a rename between two names of one file does nothing, and
// would leave `from` behind for good.
void MoveOver(const fs::path& from, const fs::path& to) {
    const FileLook source = LookAt(from);
    if (source.SameFile(LookAt(to))) {
        RemoveFile(from);
        return;
    }
    RenamePath(from, to);
}

// Moves `path` aside under a name that says it was set aside, and returns
// that name.
fs::path SetAside(const fs::path& path) {
    fs::path aside = WithEnding(path, kSetAsideEnding);
    for (int n = 2; LookAt(aside).Exists(); ++n) aside = WithEnding(path, std::string(kSetAsideEnding) + "-" + std::to_string(n));
    RenamePath(path, aside);
    return aside;
}

std::string KindOf(const FileLook& look) {
    switch (look.kind) {
    case FileLook::Kind::Folder: return "a folder";
    case FileLook::Kind::Link: return "a link";
    case FileLook::Kind::Other: return "no plain file (a pipe or a device)";
    default: return "a file";
    }
}

// A text as the intent keeps it, each byte as it is, with control
// characters and "%" as %XX so that it stays on its line.
std::string EncodeText(std::string_view bytes) {
    std::string text;
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || byte == '%') {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
            text += escaped;
        } else {
            text += c;
        }
    }
    return text;
}

std::optional<std::string> DecodeText(std::string_view text) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            bytes += text[i];
            continue;
        }
        if (i + 2 >= text.size()) return std::nullopt;
        unsigned value = 0;
        if (std::sscanf(std::string(text.substr(i + 1, 2)).c_str(), "%2x", &value) != 1) return std::nullopt;
        bytes += static_cast<char>(value);
        i += 2;
    }
    return bytes;
}

// A path as the intent keeps it: every byte of its name, in the generic
// form, so that either system reads it.
std::string EncodePath(const fs::path& path) {
    const auto bytes = path.generic_u8string();
    return EncodeText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::optional<fs::path> DecodePath(std::string_view text) {
    const auto bytes = DecodeText(text);
    if (!bytes) return std::nullopt;
    return fs::path(std::u8string(bytes->begin(), bytes->end()));
}

}  // namespace

// One file of a change, with what it and its names were when it was
// staged. The ids tell, at any later point, which of the names holds what.
struct FileCommit::Staged {
    CommitFile file;
    FileLook old;    // the target as it was; Missing for a file the change makes
    FileLook fresh;  // NAME.new, the new content
    FileLook kept;   // the second name (or copy) of the old content
    FileLook older;  // the backup as it was; Missing when there was none

    bool KeepsBackup() const { return !file.backup.empty(); }
    fs::path Fresh() const { return WithEnding(file.target, kNewEnding); }
    // Where the old content waits: BACKUP.new, from which it becomes the
    // backup, or NAME.replaced for a file that keeps none.
    fs::path Kept() const {
        return KeepsBackup() ? WithEnding(file.backup, kNewEnding) : WithEnding(file.target, kReplacedEnding);
    }
    fs::path Older() const { return WithEnding(file.backup, kReplacedEnding); }
};

namespace {

using Staged = FileCommit::Staged;

// A change as its intent gives it, with the paths of its files below the
// folder that holds its main intent.
struct Intent {
    std::string id;
    std::string what;  // the caller's own words for the change; "" for none
    fs::path primary;  // in a second intent, the folder of the main one, relative to its own
    std::vector<Staged> files;
};

std::string LookText(const FileLook& look) {
    return look.Exists() ? std::to_string(look.id) + " " + std::to_string(look.size) + " " + std::to_string(look.modified)
                         : std::string("-");
}

std::string IntentText(const Intent& intent, const fs::path& base) {
    std::string text = std::string(kIntentHeader) + "\nid " + intent.id + "\nprimary " + EncodePath(intent.primary) +
                       "\nwhat " + EncodeText(intent.what) + "\n";
    for (const Staged& f : intent.files) {
        text += "file\ntarget " + EncodePath(f.file.target.lexically_relative(base)) + "\n";
        text += "backup " + (f.KeepsBackup() ? EncodePath(f.file.backup.lexically_relative(base)) : std::string()) + "\n";
        text += "old " + LookText(f.old) + "\nnew " + LookText(f.fresh) + "\nkept " + LookText(f.kept) + "\nolder " +
                LookText(f.older) + "\n";
    }
    return text + "end\n";
}

class IntentReader {
public:
    IntentReader(const fs::path& path, const fs::path& base) : path_(path), base_(base) {}

    Intent Read() {
        const std::string text = ReadText();
        std::istringstream lines(text);
        Intent intent;
        Expect(lines, std::string(kIntentHeader));
        intent.id = Field(lines, "id");
        const auto primary = DecodePath(Field(lines, "primary"));
        if (!primary) Fail("the folder of its main intent is not a path");
        intent.primary = *primary;
        const auto what = DecodeText(Field(lines, "what"));
        if (!what) Fail("its description is not text");
        intent.what = *what;
        for (;;) {
            const std::string line = Line(lines);
            if (line == "end") break;
            if (line != "file") Fail("\"file\" or \"end\" expected");
            Staged f;
            f.file.target = PathOf(Field(lines, "target"));
            const std::string backup = Field(lines, "backup");
            if (!backup.empty()) f.file.backup = PathOf(backup);
            f.old = Look(Field(lines, "old"));
            f.fresh = Look(Field(lines, "new"));
            f.kept = Look(Field(lines, "kept"));
            f.older = Look(Field(lines, "older"));
            if (!f.fresh.Exists()) Fail("a file without its new content");
            intent.files.push_back(std::move(f));
        }
        return intent;
    }

private:
    std::string ReadText() {
        auto file = BinaryFile::OpenRead(path_);
        const std::uint64_t length = file.Length();
        // An intent names a few files; anything much longer is not one.
        if (length > (1u << 20)) Fail("it is longer than any intent");
        std::string text(static_cast<std::size_t>(length), '\0');
        file.ReadExact(text.data(), text.size());
        return text;
    }

    std::string Line(std::istream& lines) {
        std::string line;
        if (!std::getline(lines, line)) {
            number_ = 0;
            Fail("it ends early, without its \"end\" line");
        }
        ++number_;
        return line;
    }

    void Expect(std::istream& lines, const std::string& expected) {
        if (Line(lines) != expected) Fail("\"" + expected + "\" expected");
    }

    std::string Field(std::istream& lines, const std::string& key) {
        const std::string line = Line(lines);
        if (line.rfind(key + " ", 0) != 0 && line != key) Fail("\"" + key + "\" expected");
        return line.size() > key.size() ? line.substr(key.size() + 1) : std::string();
    }

    fs::path PathOf(const std::string& text) {
        const auto path = DecodePath(text);
        if (!path || path->empty() || path->is_absolute()) Fail("a file's path is not a path below the folder");
        return (base_ / *path).lexically_normal();
    }

    FileLook Look(const std::string& text) {
        FileLook look;
        if (text == "-") return look;
        unsigned long long id = 0, size = 0;
        long long modified = 0;
        char rest = 0;
        if (std::sscanf(text.c_str(), "%llu %llu %lld%c", &id, &size, &modified, &rest) != 3)
            Fail("a file's number, size and time expected");
        look.kind = FileLook::Kind::Regular;
        look.id = id;
        look.size = size;
        look.modified = modified;
        return look;
    }

    [[noreturn]] void Fail(const std::string& why) {
        throw FileError(path_, "cannot be read as the intent of an interrupted change (" +
                                   (number_ > 0 ? "line " + std::to_string(number_) + ": " : std::string()) + why +
                                   "); nothing was changed. It was not written by these tools: remove it once no "
                                   "run is going, then check the files of this folder");
    }

    fs::path path_;
    fs::path base_;
    int number_ = 0;
};

// The folders of a change's files, in the order their locks are taken: the
// first holds the main intent.
std::vector<fs::path> FoldersOf(const std::vector<Staged>& files) {
    std::vector<fs::path> folders;
    for (const Staged& f : files) {
        const fs::path folder = f.file.target.parent_path();
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
    }
    std::sort(folders.begin(), folders.end());
    return folders;
}

// What is left as it was, after a failure while `files` were staged or
// committed, with the files still to be staged; `named` is the path the
// error names.
std::string UnchangedText(const std::vector<const Staged*>& files, const std::vector<CommitFile>& coming,
                          const fs::path& named) {
    struct Named {
        fs::path target;
        bool backup;
        bool existed;
    };
    std::vector<Named> all;
    for (const Staged* f : files) all.push_back({f->file.target, f->KeepsBackup(), f->old.Exists()});
    for (const CommitFile& file : coming)
        if (std::none_of(all.begin(), all.end(), [&](const Named& n) { return n.target == file.target; }))
            all.push_back({file.target, !file.backup.empty(), true});
    if (all.size() == 1) {
        const Named& f = all.front();
        const std::string who = named == f.target ? "it" : NameOf(f.target);
        if (f.backup) return who + " and its backup are as they were";
        return who + (f.existed ? " is as it was" : " was not made");
    }
    std::string names;
    bool backups = false;
    for (const Named& f : all) {
        names += (names.empty() ? "" : ", ") + NameOf(f.target);
        backups = backups || f.backup;
    }
    return names + (backups ? " and their backups are as they were" : " are as they were");
}

// Puts one file of a change cut off before it took effect back as it was,
// by what its names hold now; doing it again does nothing more. A file at
// one of the change's names that is not what the change put there is moved
// aside, and said in `notes`.
void RollBack(const Staged& f, RecoveryNotes& notes) {
    const FileLook now = LookAt(f.file.target);
    if (now.SameUnchanged(f.fresh)) {
        if (f.old.Exists()) {
            // The old content waits under its second name, or has become the
            // backup already.
            fs::path source;
            if (LookAt(f.Kept()).SameUnchanged(f.kept)) source = f.Kept();
            else if (f.KeepsBackup() && LookAt(f.file.backup).SameUnchanged(f.kept)) source = f.file.backup;
            if (source.empty())
                throw FileError(f.file.target, "holds the new content of a change that was cut off, but what it held "
                                               "before is no longer where that change kept it; it is left as it is");
            RenamePath(source, f.file.target);
        } else {
            RemoveFile(f.file.target);
        }
    }
    const auto ours = [&](const fs::path& name, const FileLook& made, const std::string& what) {
        const FileLook look = LookAt(name);
        if (!look.Exists()) return false;
        if (look.SameUnchanged(made)) return true;
        const fs::path aside = SetAside(name);
        notes.push_back("Moved " + Utf8FromPath(name) + " aside as " + NameOf(aside) + ": it is not " + what +
                        " that an interrupted change left there.");
        return false;
    };
    if (ours(f.Fresh(), f.fresh, "the new content of " + NameOf(f.file.target))) RemoveFile(f.Fresh());
    if (f.old.Exists() && ours(f.Kept(), f.kept, "what " + NameOf(f.file.target) + " held"))
        RemoveFile(f.Kept());
    if (f.KeepsBackup() && f.older.Exists() &&
        ours(f.Older(), f.older, "the backup " + NameOf(f.file.backup) + " as it was"))
        MoveOver(f.Older(), f.file.backup);
}

}  // namespace

FileCommit::FileCommit(const FolderLocks& locks, std::vector<CommitFile> coming, CommitWatch watch)
    : locks_(locks), coming_(std::move(coming)), watch_(std::move(watch)) {}

FileCommit::~FileCommit() {
    if (!done_ && !cutOff_) RemoveStaged();
}

std::size_t FileCommit::Size() const { return files_.size(); }

void FileCommit::Step(CommitStep::Kind kind, const fs::path& path, const fs::path& to) {
    if (!watch_) return;
    try {
        watch_(CommitStep{kind, path, to});
    } catch (const std::exception&) {
        throw;
    } catch (...) {
        cutOff_ = true;
        throw;
    }
}

void FileCommit::RemoveStaged() noexcept {
    for (const Staged& f : files_) {
        try {
            if (LookAt(f.Fresh()).SameUnchanged(f.fresh)) RemoveQuietly(f.Fresh());
            if (f.old.Exists() && LookAt(f.Kept()).SameUnchanged(f.kept)) RemoveQuietly(f.Kept());
        } catch (const std::exception&) {
            // Left for the next run, which removes what a staged change leaves.
        }
    }
    files_.clear();
}

void FileCommit::Stage(const CommitFile& file, const ContentWriter& write) {
    if (done_) throw std::logic_error("FileCommit: staged after the commit");
    if (!locks_.Holds(file.target.parent_path()))
        throw std::logic_error("FileCommit: a file of a folder whose lock is not held");
    Staged s;
    s.file = file;
    std::vector<const Staged*> all;
    for (const Staged& f : files_) all.push_back(&f);
    all.push_back(&s);
    // Nothing staged is left after a failure, and the error says that every
    // file is as it was.
    const auto fail = [&](const fs::path& named, const std::string& problem) {
        FileError error(named, problem + "; " + UnchangedText(all, coming_, named));
        RemoveStaged();
        done_ = true;
        return error;
    };

    // What lies at the names before anything is made.
    fs::path refused;
    std::string refusal;
    try {
        s.old = LookAt(file.target);
        for (const Staged& f : files_)
            if (f.file.target == file.target)
                throw std::logic_error("FileCommit: one file staged twice");
        if (s.KeepsBackup() && !s.old.Exists()) throw std::logic_error("FileCommit: a backup of a file that is not there");
        if (s.KeepsBackup()) s.older = LookAt(file.backup);
        const auto replaceable = [](const FileLook& look) {
            return !look.Exists() || look.kind == FileLook::Kind::Regular || look.kind == FileLook::Kind::Link;
        };
        if (!replaceable(s.old)) {
            refused = file.target;
            refusal = "is " + KindOf(s.old) + ", not a file that can be replaced";
        } else if (!replaceable(s.older)) {
            refused = file.backup;
            refusal = "is " + KindOf(s.older) + ", so it cannot become the backup";
        } else if (s.KeepsBackup() && LookAt(s.Older()).Exists()) {
            refused = file.target;
            refusal = NameOf(s.Older()) + " is there already: an interrupted run may have left it (remove it once no "
                                          "run is going)";
        } else if (const std::string held = HeldOpenProblem(file.target); !held.empty()) {
            refused = file.target;
            refusal = held;
        } else if (const std::string held = s.KeepsBackup() ? HeldOpenProblem(file.backup) : ""; !held.empty()) {
            refused = file.backup;
            refusal = held;
        }
    } catch (const FileError& e) {
        refused = e.path();
        refusal = e.problem();
    }
    if (!refusal.empty()) throw fail(refused, refusal);

    try {
        Step(CommitStep::Kind::Write, s.Fresh());
    } catch (const FileError& e) {
        throw fail(file.target, e.path() == s.Fresh() ? e.problem() : std::string(e.what()));
    } catch (const std::exception& e) {
        throw fail(file.target, e.what());
    }
    try {
        WriteNewFile(file.target, s.Fresh(), write, UnchangedText(all, coming_, file.target));
    } catch (const std::exception&) {
        RemoveStaged();
        done_ = true;
        throw;
    }
    try {
        s.fresh = LookAt(s.Fresh());
        if (s.old.Exists()) {
            Step(CommitStep::Kind::KeepOld, file.target, s.Kept());
            try {
                LinkOrCopy(file.target, s.Kept());
            } catch (const FileError& e) {
                throw FileError(file.target, "what it holds cannot be kept as " + NameOf(s.Kept()) + " (" +
                                                 (e.path() == s.Kept() ? e.problem() : std::string(e.what())) + ")");
            }
            s.kept = LookAt(s.Kept());
        }
    } catch (const std::exception& e) {
        RemoveQuietly(s.Fresh());
        const auto* error = dynamic_cast<const FileError*>(&e);
        throw fail(error ? error->path() : file.target, error ? error->problem() : std::string(e.what()));
    }
    files_.push_back(std::move(s));
}

void CommitReceipt::Release() noexcept {
    if (!mark_.empty()) {
        RemoveQuietly(mark_);
        SyncFolder(mark_.parent_path());
        mark_.clear();
    }
    locks_.reset();
}

CommitReceipt& CommitReceipt::operator=(CommitReceipt&& other) noexcept {
    if (this != &other) {
        Release();
        mark_ = std::exchange(other.mark_, {});
        if (other.locks_) locks_.emplace(std::move(*other.locks_));
        other.locks_.reset();
    }
    return *this;
}

CommitReceipt::~CommitReceipt() { Release(); }

void FileCommit::Commit() { (void)Commit(std::string_view()); }

CommitReceipt FileCommit::Commit(std::string_view what) {
    if (done_) throw std::logic_error("FileCommit: committed twice");
    if (files_.empty()) {
        done_ = true;
        return {};
    }
    const auto step = [this](CommitStep::Kind kind, const fs::path& path, const fs::path& to) { Step(kind, path, to); };
    const std::vector<fs::path> folders = FoldersOf(files_);
    std::vector<const Staged*> all;
    for (const Staged& f : files_) all.push_back(&f);

    // Each intent names every file of the change from its own folder; the
    // first folder's is the main one, whose removal makes the change take
    // effect. The others are written first, so that a main intent is only
    // ever found with all of them.
    Intent intent;
    {
        const auto now = std::chrono::system_clock::now().time_since_epoch().count();
        char id[32];
        std::snprintf(id, sizeof id, "%llx", static_cast<unsigned long long>(now));
        intent.id = id;
    }
    intent.files = files_;
    intent.what = std::string(what);
    std::vector<fs::path> written;
    const auto undoStaged = [&](const FileError& e) {
        FileError error(e.path(), e.problem() + "; " + UnchangedText(all, coming_, e.path()));
        for (const fs::path& made : written) RemoveQuietly(made);
        RemoveStaged();
        done_ = true;
        throw error;
    };
    try {
        for (const fs::path& folder : folders) {
            step(CommitStep::Kind::SyncFolder, folder, {});
            SyncFolder(folder);
        }
        for (std::size_t i = folders.size(); i-- > 0;) {
            const fs::path path = IntentPathIn(folders[i]);
            if (LookAt(path).Exists())
                throw FileError(path, "is left from an interrupted change that was not undone");
            intent.primary = i == 0 ? fs::path(".") : folders[0].lexically_relative(folders[i]);
            const std::string text = IntentText(intent, folders[i]);
            step(CommitStep::Kind::WriteIntent, path, {});
            // Written whole under a name of its own first: an intent is
            // either there and complete, or not there.
            const fs::path fresh = WithEnding(path, kNewEnding);
            try {
                auto out = BinaryFile::CreateNew(fresh);
                out.Write(text.data(), text.size());
                out.FlushToDisk();
                out.Close();
                RenamePath(fresh, path);
            } catch (const FileError&) {
                RemoveQuietly(fresh);
                throw;
            }
            written.push_back(path);
            SyncFolder(folders[i]);
        }
    } catch (const FileError& e) {
        undoStaged(e);
    } catch (const std::exception& e) {
        undoStaged(FileError(files_.front().file.target, e.what()));
    }

    try {
        for (const Staged& f : files_) {
            if (f.KeepsBackup() && f.older.Exists()) {
                step(CommitStep::Kind::Rename, f.file.backup, f.Older());
                MoveOver(f.file.backup, f.Older());
            }
            step(CommitStep::Kind::Rename, f.Fresh(), f.file.target);
            RenamePath(f.Fresh(), f.file.target);
            if (f.KeepsBackup()) {
                step(CommitStep::Kind::Rename, f.Kept(), f.file.backup);
                MoveOver(f.Kept(), f.file.backup);
            }
        }
        for (const fs::path& folder : folders) {
            step(CommitStep::Kind::SyncFolder, folder, {});
            SyncFolder(folder);
        }
        // The change takes effect. A described one leaves its mark until
        // its user has been told.
        step(CommitStep::Kind::RemoveIntent, IntentPathIn(folders[0]), {});
        if (what.empty()) RemoveFile(IntentPathIn(folders[0]));
        else RenamePath(IntentPathIn(folders[0]), DonePathIn(folders[0]));
    } catch (const std::exception& failure) {
        done_ = true;
        const FileError* error = dynamic_cast<const FileError*>(&failure);
        const fs::path named = error ? error->path() : files_.front().file.target;
        const std::string problem = error ? error->problem() : std::string(failure.what());
        try {
            RecoveryNotes unexpected;
            for (auto f = files_.rbegin(); f != files_.rend(); ++f) RollBack(*f, unexpected);
            for (const fs::path& folder : folders) SyncFolder(folder);
            for (auto path = written.rbegin(); path != written.rend(); ++path) RemoveFile(*path);
        } catch (const std::exception& undo) {
            throw FileError(named, problem + "; the change cannot be undone now (" + undo.what() +
                                       "), so its intent stays, and the next run that changes files here puts " +
                                       Listed([&] {
                                           std::vector<std::string> names;
                                           for (const Staged& f : files_) names.push_back(NameOf(f.file.target));
                                           return names;
                                       }()) +
                                       " back as they were");
        }
        for (const fs::path& folder : folders) SyncFolder(folder);
        throw FileError(named, problem + "; " + UnchangedText(all, coming_, named));
    }
    SyncFolder(folders[0]);
    done_ = true;

    // The change has taken effect. What is left are names nobody needs; a
    // failure here leaves them for the next run, which removes them.
    try {
        for (std::size_t i = 1; i < folders.size(); ++i) {
            step(CommitStep::Kind::RemoveIntent, IntentPathIn(folders[i]), {});
            RemoveQuietly(IntentPathIn(folders[i]));
        }
        for (const Staged& f : files_) {
            if (f.KeepsBackup() && f.older.Exists()) {
                step(CommitStep::Kind::Remove, f.Older(), {});
                RemoveQuietly(f.Older());
            }
            if (!f.KeepsBackup() && f.old.Exists()) {
                step(CommitStep::Kind::Remove, f.Kept(), {});
                RemoveQuietly(f.Kept());
            }
        }
    } catch (const std::exception&) {
        // Left for the next run.
    }
    for (const fs::path& folder : folders) SyncFolder(folder);
    return what.empty() ? CommitReceipt() : CommitReceipt(DonePathIn(folders[0]));
}

RecoveryNotes RecoverCommits(FolderLocks& locks, std::vector<std::string>* finished) {
    RecoveryNotes notes;
    for (const fs::path& folder : locks.Folders()) {
        if (const fs::path done = DonePathIn(folder); LookAt(done).Exists()) {
            const Intent change = IntentReader(done, folder).Read();
            if (finished) finished->push_back(change.what);
            RemoveFile(done);
            SyncFolder(folder);
            std::vector<std::string> names;
            for (const Staged& f : change.files) names.push_back(Utf8FromPath(f.file.target));
            notes.push_back("An interrupted run had finished its change of " + Listed(names) +
                            " but was cut off before it could say so; the change stands.");
        }
        const fs::path path = IntentPathIn(folder);
        if (const fs::path fresh = WithEnding(path, kNewEnding); LookAt(fresh).Exists()) {
            RemoveFile(fresh);
            notes.push_back("Removed " + Utf8FromPath(fresh) + ", the intent of a change that was cut off before "
                            "it began; no file was changed by it.");
        }
        if (!LookAt(path).Exists()) continue;
        Intent intent = IntentReader(path, folder).Read();
        fs::path primaryFolder = folder;
        std::vector<fs::path> intents = {path};
        if (intent.primary != ".") {
            primaryFolder = (folder / intent.primary).lexically_normal();
            const fs::path primary = IntentPathIn(primaryFolder);
            locks.Add(primaryFolder, kRecovering);
            if (!LookAt(primary).Exists()) {
                // The main intent is gone: the change took effect.
                RemoveFile(path);
                SyncFolder(folder);
                notes.push_back("Removed " + Utf8FromPath(path) + ", left by an interrupted run: the change it named "
                                "had taken effect, or had not begun.");
                continue;
            }
            Intent main = IntentReader(primary, primaryFolder).Read();
            if (main.id != intent.id)
                throw FileError(path, "names a change whose main intent " + Utf8FromPath(primary) +
                                          " is another one; nothing was changed. Remove both once no run is going, "
                                          "then check the files they name");
            intent = std::move(main);
            intents = {primary};
        }
        for (const Staged& f : intent.files) locks.Add(f.file.target.parent_path(), kRecovering);
        for (const fs::path& other : FoldersOf(intent.files))
            if (other != primaryFolder) intents.insert(intents.begin(), IntentPathIn(other));

        RecoveryNotes asides;
        for (auto f = intent.files.rbegin(); f != intent.files.rend(); ++f) RollBack(*f, asides);
        for (const fs::path& other : FoldersOf(intent.files)) SyncFolder(other);
        // The main intent goes last: until then the change is undone again.
        for (std::size_t i = 0; i + 1 < intents.size(); ++i) RemoveQuietly(intents[i]);
        RemoveFile(intents.back());
        for (const fs::path& other : FoldersOf(intent.files)) SyncFolder(other);

        std::vector<std::string> names;
        bool backups = false;
        for (const Staged& f : intent.files) {
            names.push_back(Utf8FromPath(f.file.target));
            backups = backups || f.KeepsBackup();
        }
        notes.push_back("An interrupted run had begun to change " + Listed(names) +
                        " and was cut off before the change took effect; " +
                        (names.size() == 1 ? std::string(backups ? "it and its backup are" : "it is")
                                           : std::string(backups ? "they and their backups are" : "they are")) +
                        " as they were before that run.");
        notes.insert(notes.end(), asides.begin(), asides.end());
    }
    return notes;
}

RecoveryNotes RecoverLeftovers(const FolderLocks& locks, const fs::path& target, const fs::path& backup,
                               const BackupCheck& check, PathResolver& names) {
    if (!locks.Holds(target.parent_path()))
        throw std::logic_error("RecoverLeftovers: a file of a folder whose lock is not held");
    RecoveryNotes notes;
    const std::string targetName = NameOf(target);
    const auto remove = [](const fs::path& path) {
        try {
            RemoveFile(path);
        } catch (const FileError& e) {
            throw FileError(path, "is left from an interrupted run and " + e.problem() +
                                      "; remove it, then try again. Nothing was changed");
        }
    };
    const auto setAside = [&](const fs::path& path, const std::string& why) {
        fs::path aside;
        try {
            aside = SetAside(path);
        } catch (const FileError& e) {
            throw FileError(path, why + ", and it cannot be moved aside (" + e.problem() +
                                      "); move it away, then try again. Nothing was changed");
        }
        notes.push_back("Moved " + Utf8FromPath(path) + " aside as " + NameOf(aside) + ": " + why + ".");
    };
    const auto removeLink = [&](const fs::path& path) {
        remove(path);
        notes.push_back("Removed " + Utf8FromPath(path) + ", a link that stood where a new copy of " + targetName +
                        " is written; what it points to is untouched.");
    };

    const FileLook now = LookAt(target);
    const fs::path fresh = names.Beside(target, kNewEnding);
    const FileLook freshLook = LookAt(fresh);
    if (freshLook.kind == FileLook::Kind::Link) {
        removeLink(fresh);
    } else if (freshLook.kind == FileLook::Kind::Regular) {
        remove(fresh);
        notes.push_back("Removed " + Utf8FromPath(fresh) + ", left unfinished by an interrupted run; " + targetName +
                        " is as it was before that run.");
    } else if (freshLook.Exists()) {
        setAside(fresh, "it is " + KindOf(freshLook) + ", which no run of these tools leaves there");
    }

    if (!backup.empty()) {
        const std::string backupName = NameOf(backup);
        const fs::path kept = names.Beside(backup, kNewEnding);
        const FileLook keptLook = LookAt(kept);
        if (keptLook.kind == FileLook::Kind::Link) {
            removeLink(kept);
        } else if (keptLook.Exists() && keptLook.SameFile(now)) {
            remove(kept);
            notes.push_back("Removed " + Utf8FromPath(kept) + ", a second name of " + targetName +
                            " left by an interrupted run; " + targetName + " and its backup are as they were.");
        } else if (keptLook.Exists() && freshLook.Exists()) {
            // Cut off while it was copied, before anything changed.
            bool copy = false;
            if (keptLook.IsRegular() && now.IsRegular() && keptLook.size <= now.size) {
                auto a = BinaryFile::OpenRead(kept);
                auto b = BinaryFile::OpenRead(target);
                copy = EqualBytes(a, 0, b, 0, keptLook.size);
            }
            if (copy) {
                remove(kept);
                notes.push_back("Removed " + Utf8FromPath(kept) + ", a second copy of " + targetName +
                                " made by the same run.");
            } else {
                setAside(kept, "it is not a copy of " + targetName + ", as an interrupted run leaves it; the backup " +
                                   backupName + " stays as it is");
            }
        } else if (keptLook.Exists()) {
            // An earlier version of these tools left the old content here
            // between its two renames; only that becomes the backup.
            std::string problem;
            if (!keptLook.IsRegular())
                problem = "it is " + KindOf(keptLook);
            else if (keptLook.links != 1)
                problem = "it is a second name of another file";
            else if (check)
                problem = check(kept);
            if (problem.empty()) {
                try {
                    MoveOver(kept, backup);
                } catch (const FileError& e) {
                    throw FileError(kept, "holds " + targetName + " as it was before an interrupted run replaced it, "
                                          "but it cannot become its backup " + backupName + " (" + e.problem() +
                                          "); move it there, then try again. Nothing was changed");
                }
                notes.push_back("An interrupted run had already replaced " + Utf8FromPath(target) +
                                "; what it held before, left in " + NameOf(kept) + ", is now its backup " + backupName +
                                ".");
            } else {
                setAside(kept, problem + ", so it is not what " + targetName + " held before an interrupted run; the "
                                         "backup " + backupName + " stays as it is");
            }
        }
    }

    // What a change that took effect no longer needed.
    for (const auto& [left, what] : {std::pair{backup.empty() ? fs::path() : names.Beside(backup, kReplacedEnding),
                                               "the backup before last, which a finished run no longer needed"},
                                     std::pair{names.Beside(target, kReplacedEnding),
                                               "what the file held before a finished run replaced it"}}) {
        if (left.empty()) continue;
        const FileLook look = LookAt(left);
        if (look.kind == FileLook::Kind::Regular || look.kind == FileLook::Kind::Link) {
            remove(left);
            notes.push_back("Removed " + Utf8FromPath(left) + ", " + what + ".");
        } else if (look.Exists()) {
            setAside(left, "it is " + KindOf(look) + ", which no run of these tools leaves there");
        }
    }
    if (!notes.empty()) SyncFolder(target.parent_path());
    return notes;
}

fs::path BackupPathOf(const fs::path& target, PathResolver& names) { return names.Beside(target, ".bak"); }

fs::path BackupPathOf(const fs::path& target) {
    PathResolver names;
    return BackupPathOf(target, names);
}

fs::path TemporaryPathFor(const fs::path& target) { return WithEnding(target, kNewEnding); }

}  // namespace platform

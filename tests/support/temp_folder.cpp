/*
 * Gives a test its own folder on disk and reads folders back in a form that can be compared.
 * TempFolder makes the folder and removes it, ReadAll and Write move whole files, and ListFolder
 * and ReadTree take a snapshot without the lock file. The two game variants filter those snapshots
 * further through KeptByTheRecord. WorkingFolder changes the working folder of the whole process,
 * so it affects relative paths in other threads too.
 */
#include "tests/support/temp_folder.h"

#include "platform/folder_lock.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <stdexcept>

namespace test_support {

TempFolder::TempFolder() : TempFolder(std::filesystem::temp_directory_path()) {}

TempFolder::TempFolder(const std::filesystem::path& base) {
    std::random_device seed;
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = base / ("gp4-test-" + std::to_string(seed()));
        // create_directory returns false when the name is already taken, which leads to another
        // random number; other failures throw at once.
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder");
}

TempFolder::~TempFolder() {
    std::error_code ec;
    // A test may have taken rights away from the folder, and without them remove_all could not
    // empty it. Errors are dropped, as a destructor must not throw.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempFolder::Write(std::string_view name, const Bytes& bytes) const {
    auto target = path_ / std::string(name);
    fixtures::WriteFile(target, bytes);
    return target;
}

std::filesystem::path TempFolder::Write(std::string_view name, std::string_view text) const {
    return Write(name, ToBytes(text));
}

Bytes ReadAll(const std::filesystem::path& path) {
    // Opened at its end, so that tellg gives the file's size.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    // One read of the whole file: a byte at a time is slow in the sanitizer build.
    Bytes bytes(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        throw std::runtime_error("cannot read " + path.string());
    return bytes;
}

Bytes ToBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

std::vector<std::string> ListFolder(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        if (name != platform::kLockFileName) names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::map<std::string, Bytes> ReadTree(const std::filesystem::path& folder) {
    std::map<std::string, Bytes> files;
    // Keys use forward slashes on each system, as in "data/a.wad". Only regular files count, so an
    // empty folder leaves no trace in the map.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().filename() != platform::kLockFileName)
            files[entry.path().lexically_relative(folder).generic_string()] = ReadAll(entry);
    return files;
}

namespace {

// The first path part decides for the record and its store, so files at any depth below the store
// match. The .wad.orig test looks at the last part in any folder; the suffix has 9 characters, so
// "a.wad.orig" matches but a bare ".wad.orig" does not. The path must not be empty.
bool KeptByTheRecord(const std::filesystem::path& relative) {
    const std::string first = relative.begin()->string();
    const std::string name = relative.filename().string();
    return first == "gp4tools.record.json" || first == "gp4tools.store" ||
           (name.size() > 9 && name.ends_with(".wad.orig"));
}

}  // namespace

std::vector<std::string> ListGameFolder(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (std::string& name : ListFolder(folder))
        if (!KeptByTheRecord(name)) names.push_back(std::move(name));
    return names;
}

std::map<std::string, Bytes> ReadGameTree(const std::filesystem::path& folder) {
    std::map<std::string, Bytes> files;
    for (auto& [name, bytes] : ReadTree(folder))
        if (!KeptByTheRecord(std::filesystem::path(name))) files.emplace(name, std::move(bytes));
    return files;
}

// The old folder is saved before the change. If the change throws, nothing has moved and no
// destructor runs.
WorkingFolder::WorkingFolder(const std::filesystem::path& folder) : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
}

WorkingFolder::~WorkingFolder() {
    std::error_code ec;
    std::filesystem::current_path(previous_, ec);
}

}  // namespace test_support

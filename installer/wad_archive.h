#pragma once

// The game's WAD archive: a 32-bit entry count, a directory of 136-byte
// entries (128-byte name, absolute data offset, data size) and the data.
// Archives come from downloads and old installs, so every count, offset and
// size is checked against the file's length before it is used.

#include "platform/binary_file.h"
#include "platform/file_error.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace installer {

constexpr std::size_t kNameFieldSize = 128;
constexpr std::uint64_t kCountFieldSize = 4;
constexpr std::uint64_t kDirectoryEntrySize = 136;

using NameField = std::array<char, kNameFieldSize>;

// The text of a name field: the bytes before its first NUL (all of them when
// it has none).
std::string_view FieldText(std::span<const char> field);

// Copies `text` into a zero-filled field; at most 127 bytes are kept.
NameField MakeNameField(std::string_view text);

// How messages name an entry: entry 3 "cars\car.ct".
std::string EntryLabel(std::uint32_t index, std::string_view name);

// Lower-cases the letters A to Z of the name in place, up to its first NUL.
// Every other byte stays as it is, whatever the locale.
void LowerCaseName(std::span<char> name);

// A doubly linked list that opens with a head sentinel and owns its nodes.
// Node needs `std::unique_ptr<Node> next` and `Node* prev`.
template <class Node>
class SentinelList {
public:
    SentinelList() = default;
    ~SentinelList() { Clear(); }
    SentinelList(const SentinelList&) = delete;
    SentinelList& operator=(const SentinelList&) = delete;

    Node& head() { return head_; }
    const Node& head() const { return head_; }
    Node* first() const { return head_.next.get(); }
    Node& last() { return *last_; }
    bool empty() const { return !head_.next; }

    // Links `node` in at the tail.
    Node& Append(std::unique_ptr<Node> node) {
        node->prev = last_;
        last_->next = std::move(node);
        last_ = last_->next.get();
        return *last_;
    }

    // Moves every node of `other` to the tail of this list.
    void AppendAll(SentinelList& other) {
        if (other.empty()) return;
        Node* tail = other.last_;
        other.head_.next->prev = last_;
        last_->next = std::move(other.head_.next);
        last_ = tail;
        other.last_ = &other.head_;
    }

    // Frees every node from the last one back to the sentinel, which stays.
    // One node at a time, so that a long list cannot exhaust the stack.
    void Clear() {
        while (last_ != &head_) {
            Node* before = last_->prev;
            before->next.reset();
            last_ = before;
        }
    }

    template <class Value>
    class Iterator {
    public:
        explicit Iterator(Value* node) : node_(node) {}
        Value& operator*() const { return *node_; }
        Value* operator->() const { return node_; }
        Iterator& operator++() {
            node_ = node_->next.get();
            return *this;
        }
        bool operator==(const Iterator&) const = default;

    private:
        Value* node_;
    };

    // The real nodes, without the sentinel.
    Iterator<Node> begin() { return Iterator<Node>(first()); }
    Iterator<Node> end() { return Iterator<Node>(nullptr); }
    Iterator<const Node> begin() const { return Iterator<const Node>(first()); }
    Iterator<const Node> end() const { return Iterator<const Node>(nullptr); }

private:
    Node head_{};
    Node* last_ = &head_;
};

// One directory entry of an archive being rebuilt.
struct ArchiveEntry {
    NameField name{};
    // Where the data comes from when `replace` is set; a copy of the name
    // otherwise.
    NameField source{};
    std::uint32_t size = 0;
    // Position of the data in the archive the entry was read from.
    std::uint32_t offset = 0;
    std::uint8_t replace = 0;
    std::unique_ptr<ArchiveEntry> next;
    ArchiveEntry* prev = nullptr;
};

using ArchiveEntryList = SentinelList<ArchiveEntry>;

// An archive whose directory does not fit its file. The text names the
// archive and, where one is at fault, the entry.
class DamagedArchive : public platform::FileError {
public:
    using FileError::FileError;
};

// Faults of a directory, in the words of the install's check and of the
// modder's check alike.
std::string DirectoryPastEnd(std::uint32_t count, std::uint64_t length);
std::string NameWithoutNul(std::uint32_t index);
std::string DataPastEnd(std::uint32_t index, std::string_view name, std::uint32_t offset, std::uint32_t size,
                        std::uint64_t length);

// One directory entry as it is stored.
struct DirectoryRecord {
    std::span<const char, kNameFieldSize> name;  // the whole field
    std::uint32_t offset;
    std::uint32_t size;
};

// Reads `count` directory entries from the current position of `archive`, a
// block at a time, and hands each to `visit` with its index. The caller has
// checked that they lie inside the file.
void ReadDirectoryRecords(platform::BinaryFile& archive, std::uint32_t count,
                          const std::function<void(std::uint32_t index, const DirectoryRecord& record)>& visit);

// Reads the count and the directory from the start of `archive` and hands
// each entry to `visit`, when given, with its index. Returns the count. Throws
// DamagedArchive when the directory runs past the end of the file, a name
// field holds no NUL, or an entry's data passes the end.
std::uint32_t ReadCheckedDirectory(
    platform::BinaryFile& archive,
    const std::function<void(std::uint32_t index, const DirectoryRecord& record)>& visit = {});

// Reads the directory as ReadCheckedDirectory does and appends one entry per
// directory entry, names lower-cased, `replace` 0. Returns the count.
std::uint32_t ReadDirectory(platform::BinaryFile& archive, ArchiveEntryList& entries);

// Writes `entries` as a complete archive at the current position of `out`
// (normally its start): count, directory with the data packed in list
// order, then each entry's data through `writeData`, which must write
// exactly the entry's `size` bytes. Throws when the data would pass the
// 4 GiB that the offsets can address, before anything is written.
void WriteArchive(platform::BinaryFile& out, const ArchiveEntryList& entries, std::uint32_t count,
                  const std::function<void(const ArchiveEntry&)>& writeData);

}  // namespace installer

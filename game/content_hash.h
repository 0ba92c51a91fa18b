#pragma once

// What the record knows a file's bytes by: their XXH3-128 hash and their
// length. Two contents with one hash are taken for one only once their
// bytes have been compared.

#include "platform/binary_file.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace game {

struct ContentHash {
    std::uint64_t high = 0;
    std::uint64_t low = 0;

    bool operator==(const ContentHash&) const = default;
    auto operator<=>(const ContentHash&) const = default;

    // 32 lower-case hex digits, the high half first.
    std::string Hex() const;
    // Nothing for a text that is not 32 hex digits.
    static std::optional<ContentHash> FromHex(std::string_view text);
};

// A file's bytes as the record keeps them.
struct Fingerprint {
    std::uint64_t size = 0;
    ContentHash hash;
    bool operator==(const Fingerprint&) const = default;
};

// Hashes bytes handed to it piece by piece.
class ContentHasher {
public:
    ContentHasher();
    ~ContentHasher();
    // The same state: what is added to each from now on counts after what
    // was added to `other`.
    ContentHasher(const ContentHasher& other);
    ContentHasher& operator=(const ContentHasher&) = delete;

    void Add(const void* data, std::size_t size);
    // The hash of everything added so far, and how much that was.
    Fingerprint Result() const;

private:
    struct State;
    std::unique_ptr<State> state_;
    std::uint64_t size_ = 0;
};

// The fingerprint of `size` bytes of `file` from `offset`; a FileError
// ("read past the end of the file") when the file ends first.
Fingerprint FingerprintOf(platform::BinaryFile& file, std::uint64_t offset, std::uint64_t size);
// The fingerprint of the whole file at `path`.
Fingerprint FingerprintOf(const std::filesystem::path& path);

}  // namespace game

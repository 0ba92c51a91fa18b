/*
 * Feeds bytes to the xxHash library's streaming XXH3-128 state while counting them, and turns the
 * finished hash into text and back. Both FingerprintOf functions end in one loop that passes a
 * file range through a ContentHasher piece by piece. Each hasher owns its library state from
 * constructor to destructor.
 */
#include "game/content_hash.h"

#include <xxhash.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace game {

struct ContentHasher::State {
    XXH3_state_t* xxh;
};

std::string ContentHash::Hex() const {
    // 32 digits and the terminating null.
    char text[33];
    std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(high),
                  static_cast<unsigned long long>(low));
    return text;
}

std::optional<ContentHash> ContentHash::FromHex(std::string_view text) {
    if (text.size() != 32) return std::nullopt;
    ContentHash hash;
    for (std::size_t i = 0; i < 32; ++i) {
        const char c = text[i];
        unsigned digit;
        // Upper-case digits are refused, so a hash has just one accepted spelling, the one Hex
        // writes.
        if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
        else return std::nullopt;
        std::uint64_t& half = i < 16 ? hash.high : hash.low;
        // Each digit moves the earlier ones up four bits: "1f" at the end of a zero half gives 1,
        // then 0x1f.
        half = (half << 4) | digit;
    }
    return hash;
}

ContentHasher::ContentHasher() : state_(std::make_unique<State>()) {
    state_->xxh = XXH3_createState();
    if (!state_->xxh) throw std::bad_alloc();
    XXH3_128bits_reset(state_->xxh);
}

// Delegating first gives the copy a state of its own to copy into, so the two destructors free
// different states.
ContentHasher::ContentHasher(const ContentHasher& other) : ContentHasher() {
    XXH3_copyState(state_->xxh, other.state_->xxh);
    size_ = other.size_;
}

ContentHasher::~ContentHasher() { XXH3_freeState(state_->xxh); }

void ContentHasher::Add(const void* data, std::size_t size) {
    XXH3_128bits_update(state_->xxh, data, size);
    size_ += size;
}

// The digest leaves the state as it was, so Add may go on afterwards.
Fingerprint ContentHasher::Result() const {
    const XXH128_hash_t hash = XXH3_128bits_digest(state_->xxh);
    return {size_, {hash.high64, hash.low64}};
}

Fingerprint FingerprintOf(platform::BinaryFile& file, std::uint64_t offset, std::uint64_t size) {
    ContentHasher hasher;
    file.Seek(offset);
    // Small enough to stay in the cache and off the system's fresh pages.
    std::vector<unsigned char> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(size, 1 << 16)));
    // 150000 bytes go as 65536, 65536 and 18928; a size of 0 reads nothing and gives the hash of
    // no bytes.
    while (size > 0) {
        const auto piece = static_cast<std::size_t>(std::min<std::uint64_t>(size, buffer.size()));
        file.ReadExact(buffer.data(), piece);
        hasher.Add(buffer.data(), piece);
        size -= piece;
    }
    return hasher.Result();
}

Fingerprint FingerprintOf(const std::filesystem::path& path) {
    auto file = platform::BinaryFile::OpenRead(path);
    return FingerprintOf(file, 0, file.Length());
}

}  // namespace game

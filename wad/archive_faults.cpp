/*
 * Formats the texts for directory faults; the checking and throwing are left to the caller.
 */
#include "wad/archive_faults.h"

#include "platform/code_page.h"

namespace wad {

std::string EntryLabel(std::uint32_t index, std::string_view name) {
    return "entry " + std::to_string(index) + " \"" + platform::AnsiToUtf8Escaped(name) + "\"";
}

std::string DirectoryPastEnd(std::uint32_t count, std::uint64_t length) {
    return "its directory of " + std::to_string(count) + " entries runs past the end of the file (" +
           std::to_string(length) + " bytes)";
}

std::string NameWithoutNul(std::uint32_t index) {
    // Without a NUL there is no terminated name to quote, so the index alone identifies the entry.
    return "entry " + std::to_string(index) + ": its name field holds no NUL";
}

std::string DataPastEnd(std::uint32_t index, std::string_view name, std::uint32_t offset, std::uint32_t size,
                        std::uint64_t length) {
    // With offset 900, size 200 and length 1000, the text shows that 900 + 200 passes 1000.
    return EntryLabel(index, name) + ": its data (offset " + std::to_string(offset) + ", size " +
           std::to_string(size) + ") passes the end of the file (" + std::to_string(length) + " bytes)";
}

}  // namespace wad

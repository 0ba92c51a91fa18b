/*
 * Turns raw values into printable text and writes the commands' messages and JSON documents. One
 * flag for the whole process decides whether Say and Note write at all, so SetQuiet has to run
 * before the first of them. Both message handlers go through Say and so obey the flag, while
 * PrintJson writes regardless of it.
 */
#include "cli/text_output.h"

#include <cstdio>
#include <iostream>

namespace cli {

namespace {

bool quiet = false;

}  // namespace

void SetQuiet(bool on) { quiet = on; }

bool Quiet() { return quiet; }

void Say(const std::string& line) {
    if (!quiet) std::cout << line << '\n';
}

void Note(const std::string& text) {
    if (quiet) return;
    // Lines still buffered for standard output go first, so a terminal showing both streams keeps
    // them in order.
    std::cout.flush();
    std::cerr << "gp4mod: " << text << '\n';
}

void StdoutMessages::Show(const std::string& text) { Say(text); }

void StdoutMessages::ShowRecovery(const std::string& text) { Say(text); }

std::string ShownText(std::string_view utf8) {
    std::string out;
    for (char c : utf8) {
        // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and pass for a control
        // character.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            // Room for the backslash, the x, two digits and the NUL: byte 0x1B becomes \x1B.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

std::string Counted(std::uint64_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

std::string HexBytes(std::span<const std::uint8_t> bytes) {
    std::string out;
    char digits[3];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i) out += ' ';
        std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned>(bytes[i]));
        out += digits;
    }
    return out;
}

void AddJsonFlag(CLI::App& command, bool& json) {
    command.add_flag("--json", json, "print the same as one JSON document, for scripts");
}

// Game texts come converted, but a file name typed by the user may hold
// bytes that are not UTF-8; they are shown as U+FFFD instead of failing.
void PrintJson(const Json& document) {
    std::cout << document.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
}

}  // namespace cli

#pragma once

// Texts inside the game's files (package titles and names, archive entry
// names, team names, description texts) are single-byte text of the ANSI
// code page: Windows-1252 on Linux, the code page of this game's players,
// and the system's own ANSI code page on Windows. Inside the tools every
// text is UTF-8. This is the one place that converts between the two, and
// between UTF-8 and the paths of the file system.

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// How much of the start of `text` is well-formed UTF-8 (no overlong form, no
// surrogate, nothing past U+10FFFF): text.size() when all of it is.
std::size_t WellFormedUtf8Length(std::string_view text);

// The code page of game texts as messages name it ("Windows-1252").
std::string CodePageName();

// ANSI bytes as UTF-8. A byte the code page leaves free keeps its own value,
// as Windows' conversion does.
std::string AnsiToUtf8(std::string_view ansi);

// As AnsiToUtf8, with control characters written as \xNN, so that a name on
// a line of output or in a message cannot move the cursor or break the line.
// A run of "\" before an "x" or an escape is doubled, so that each text
// shows apart from every other: "a" and a control character shows as
// a\x01, "a\x01" (a backslash and "x01") as a\\x01.
std::string AnsiToUtf8Escaped(std::string_view ansi);

// A typed text that the code page cannot hold, or that is not UTF-8. The
// text names the field and the character.
class UnencodableText : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// UTF-8 text as the ANSI bytes Windows writes for it. Throws UnencodableText
// naming `field` when a character has no byte of its own in the code page
// (no look-alike is put in its place).
std::string Utf8ToAnsi(std::string_view utf8, std::string_view field);

// As Utf8ToAnsi, but nothing instead of the error.
std::optional<std::string> TryUtf8ToAnsi(std::string_view utf8);

// Bytes read as Windows-1252 on every system, whatever the system's own
// code page: for a file both systems share that keeps bytes of the game's
// texts as text. Each of the 256 bytes has a character of its own (a byte
// the code page leaves free keeps its own value), so the way back gives the
// same bytes.
std::string Windows1252ToUtf8(std::string_view bytes);
// Nothing for text that is not UTF-8 or holds a character no byte stands for.
std::optional<std::string> TryUtf8ToWindows1252(std::string_view utf8);

// A UTF-8 path text as a path of the file system; on Linux the same bytes.
std::filesystem::path PathFromUtf8(std::string_view utf8);

// A path as UTF-8 text, for messages and for composing other path texts.
// On Linux a name that is not UTF-8 was written byte for byte from a Windows
// name, and is read as ANSI; ResolveWindowsPath finds it again by those bytes.
std::string Utf8FromPath(const std::filesystem::path& path);

#ifdef _WIN32
// UTF-8 text as the wide text of the Windows API, and back.
std::wstring WideFromUtf8(std::string_view utf8);
std::string Utf8FromWide(std::wstring_view wide);
#endif

// Lower-cases ANSI text with the code page's own mapping (CharLowerBuffA on
// Windows); NUL and other non-letters pass through.
std::string LowerCaseAnsi(std::string_view ansi);

// Appends `code` (at most U+10FFFF) to `out` as UTF-8.
void AppendUtf8(std::string& out, char32_t code);

// The program's arguments as UTF-8. On Windows they are taken from the wide
// command line, since the 8-bit ones have passed through the ANSI code page.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// While it lives, a Windows console shows the UTF-8 the program writes
// (output to a file or pipe is UTF-8 in any case); the console's own code
// page comes back afterwards. Nothing on Linux.
class Utf8Console {
public:
    Utf8Console();
    ~Utf8Console();
    Utf8Console(const Utf8Console&) = delete;
    Utf8Console& operator=(const Utf8Console&) = delete;

private:
    unsigned int previous_ = 0;
};

}  // namespace platform

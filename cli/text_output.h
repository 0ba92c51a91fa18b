#pragma once

// How gp4mod shows what it read from game files: texts of the game are
// single-byte ANSI text, shown as UTF-8; listings go out as plain lines or,
// with --json, as one JSON document for scripts.

#include "platform/code_page.h"
#include "platform/message_sink.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace cli {

// Keys keep the order they are added in, so documents read like the lines.
using Json = nlohmann::ordered_json;

// Game texts as UTF-8, read as the windows read them.
using platform::AnsiToUtf8;

// A game text for a line of output: UTF-8, with control characters shown as
// \xNN so that a name cannot move the cursor or break a line.
inline std::string Shown(std::string_view text) { return platform::AnsiToUtf8Escaped(text); }

// A UTF-8 text for a line of output, with control characters shown as
// \xNN.
std::string ShownText(std::string_view utf8);

// `count` and the word for it: "1 entry", "2 entries".
std::string Counted(std::uint64_t count, std::string_view one, std::string_view many);

// Bytes as two hex digits each, one space between.
std::string HexBytes(std::span<const std::uint8_t> bytes);

// -q: a command says nothing of what it does (messages, notes, warnings,
// progress); what it was asked for (a listing, a report, data) and its
// errors still come.
void SetQuiet(bool quiet);
bool Quiet();

// A line of what the run does, for standard output; none under -q.
void Say(const std::string& line);
// A note on stderr ("gp4mod: " and the text); none under -q.
void Note(const std::string& text);

// A run's messages, one after another on standard output (none under -q).
struct StdoutMessages : platform::MessageSink {
    void Show(const std::string& text) override;
    void ShowRecovery(const std::string& text) override;
};

// Adds the --json flag of a listing subcommand.
void AddJsonFlag(CLI::App& command, bool& json);

// Writes `document` to standard output, indented, with a line end.
void PrintJson(const Json& document);

}  // namespace cli

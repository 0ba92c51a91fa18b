#pragma once

// Runs the built gp4mod as a shell would, for tests of its subcommands.

#include "tests/support/program_run.h"

#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

using Gp4modRun = ProgramRun;

// The path of the built gp4mod, as a test program starts it.
std::string Gp4modProgram();

// Runs gp4mod with `arguments` from `folder`, as RunProgram runs a program.
Gp4modRun RunGp4mod(const std::filesystem::path& folder, const std::vector<std::string>& arguments,
                    const StandardInput& input = {});

#ifndef _WIN32
// As RunGp4mod, with stderr on a terminal, which comes back as `err`.
Gp4modRun RunGp4modOnTerminal(const std::filesystem::path& folder, const std::vector<std::string>& arguments);
#endif

// `text` with each "@" replaced by the path of `folder`, for expected texts
// that name files below a test's folder. Each "/" in the path after an "@"
// (up to a space, colon, quote, bracket or line end) becomes the system's
// separator, so "@/game/cars.wad" is the path as a message spells it.
std::string AtFolder(const std::string& text, const std::filesystem::path& folder);

// As AtFolder, for a JSON document: the path's "\" written as "\\".
std::string AtFolderInJson(const std::string& text, const std::filesystem::path& folder);

// What install and apply say on stderr after changing the game in `folder`
// (as the message spells it) when it has no snapshot.
std::string NoSnapshotNote(const std::string& folder);

}  // namespace test_support

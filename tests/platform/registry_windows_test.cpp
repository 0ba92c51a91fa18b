// The registry read on Windows, with keys added the way a player adds them:
// reg.exe, in the 32-bit view (/reg:32, where the game's 32-bit installer
// writes) or in the 64-bit one.

#include "platform/code_page.h"
#include "platform/registry.h"
#include "tests/support/program_run.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

using platform::ReadMachineText;

namespace {

// A key of this test's own, so that no other test program sees it.
const std::string kKey = "SOFTWARE\\gp4tools tests\\process " + std::to_string(GetCurrentProcessId());

std::string RegProgram() {
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    return platform::Utf8FromWide(std::wstring_view(folder, length)) + "\\reg.exe";
}

struct Added {
    const char* view;                  // "/reg:32" or "/reg:64"
    std::optional<std::string> value;  // the value Directory; none: the key alone
    const char* type = "REG_SZ";
};

void Reg(std::vector<std::string> arguments) {
    const auto run = test_support::RunProgram(".", RegProgram(), arguments);
    ASSERT_EQ(run.status, 0) << run.err;
}

void Add(const Added& added) {
    std::vector<std::string> arguments{"add", "HKLM\\" + kKey, "/f", added.view};
    if (added.value) arguments.insert(arguments.end(), {"/v", "Directory", "/t", added.type, "/d", *added.value});
    Reg(arguments);
}

void RemoveFromBothViews() {
    for (const char* view : {"/reg:32", "/reg:64"})
        test_support::RunProgram(".", RegProgram(), {"delete", "HKLM\\" + kKey, "/f", view});
}

}  // namespace

TEST(ReadMachineText, LooksInThe32BitViewFirstThenInThe64BitOne) {
    struct Case {
        const char* what;
        std::vector<Added> added;
        bool keyOpened;
        std::optional<std::string> value;
    } cases[] = {
        {"the 32-bit view", {{"/reg:32", "C:\\Games\\GP4"}}, true, "C:\\Games\\GP4"},
        {"both views", {{"/reg:64", "C:\\Native"}, {"/reg:32", "C:\\Games\\GP4"}}, true, "C:\\Games\\GP4"},
        {"the 64-bit view alone", {{"/reg:64", "C:\\Native"}}, true, "C:\\Native"},
        {"the 32-bit key without the value", {{"/reg:32", std::nullopt}, {"/reg:64", "C:\\Native"}}, true,
         std::nullopt},
        {"an expandable text, unexpanded", {{"/reg:32", "%ProgramFiles%\\GP4", "REG_EXPAND_SZ"}}, true,
         "%ProgramFiles%\\GP4"},
        {"a number, which is no text", {{"/reg:32", "7", "REG_DWORD"}}, true, std::nullopt},
        {"no key", {}, false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RemoveFromBothViews();
        for (const auto& added : c.added) Add(added);
        for (const std::string& key : {kKey, "\\" + kKey}) {
            const auto read = ReadMachineText(key, "Directory");
            EXPECT_EQ(read.keyOpened, c.keyOpened) << key;
            EXPECT_EQ(read.value, c.value) << key;
        }
    }
    RemoveFromBothViews();
}

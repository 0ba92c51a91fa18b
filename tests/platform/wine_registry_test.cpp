/*
 * Checks how keys and text values are found in Wine's system.reg, at two levels. LookUpWineHive
 * gets the hive as text in memory: kHive serves the tests for finding, line ends and cut files,
 * and small hives built in place cover escapes and damage. ReadMachineText reads real files in a
 * temporary folder, which ScopedEnvironment makes known through WINEPREFIX or HOME; those tests
 * are built for platforms other than Windows.
 */
#include "platform/registry.h"
#include "platform/wine_registry.h"
#include "tests/platform/scoped_environment.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using platform::LookUpWineHive;
using platform::ReadMachineText;
using test_support::ScopedEnvironment;
using test_support::TempFolder;

namespace {

constexpr char kInstallDir[] = "Software\\Infogrames\\Grand Prix 4\\1.00\\Install Dir";

// Laid out as Wine writes a 64-bit prefix's system.reg: escapes in key and
// value texts, link keys, binary values wrapped over lines with "\".
const std::string kHive = R"(WINE REGISTRY Version 2
;; All keys relative to REGISTRY\\Machine

#arch=win64

[Hardware\\Description\\System] 1700000000
#time=1da2b3c4d5e6f70
"Component Information"=hex:00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,\
  00,00,00,00
"Identifier"="AT compatible"

[Software\\Classes\\Wow6432Node\\CLSID] 1700000000
#time=1da2b3c4d5e6f70
#link
"SymbolicLinkValue"=hex(6):5c,00,52,00,65,00,67,00,69,00,73,00,74,00,72,00,79,\
  00,5c,00,4d,00

[System\\CurrentControlSet\\Enum\\DISPLAY\\Default_Monitor\\0002] 1700000000
@=hex(ffff0007):03,00,00,00
"Fonts"=str(7):"MSGOTHIC.TTC,MS UI Gothic\0SIMSUN.TTC,SimSun\0"

[Software\\Infogrames\\Grand Prix 4\\1.00\\Install Dir] 1700000001
#time=1da2b3c4d5e6f71
@="default text"
"Directory"="C:\\Program Files\\Infogrames\\Grand Prix 4"
"Expanded"=str(2):"%ProgramFiles%\\Infogrames\\Grand Prix 4"
"Hex Text"=hex(2):43,00,3a,00,5c,00,47,00,50,00,34,00,00,00
"Number"=dword:00000100
"Binary"=hex:01,02

[Software\\Infogrames\\Grand Prix 4\\1.00\\Empty Key] 1700000002
#time=1da2b3c4d5e6f72

[Software\\Infogrames\\Grand Prix 4\\1.00\\Only Below\\Sub] 1700000003
"Directory"="C:\\below"

)"
    "[Software\\\\Mods\\\\Caf\\x00e9a \\[1\\]] 1700000004\n"
    "\"Directory\"=\"D:\\\\Jeux\\\\Caf\\x00e9 \\\"Gold\\\"\\\\\xe2\x80\x9cGP4\xe2\x80\x9d\"\n";

// An opened key without a `value` stands both for a missing value and for one that is not text,
// such as "Number" or "Binary" in kHive.
struct Found {
    bool keyOpened;
    std::optional<std::string> value;
};

// For hives that must be whole: reported damage fails the calling test here, so callers compare
// the result alone.
Found LookUp(const std::string& hive, std::string_view key, std::string_view value) {
    auto lookup = LookUpWineHive(hive, key, value);
    EXPECT_EQ(lookup.damage, "");
    return {lookup.found.keyOpened, lookup.found.value};
}

}  // namespace

// Names match whatever their case, a leading backslash on the key is passed over, and an empty
// value name reads the "@" line. "Hex Text" is UTF-16 with the low byte first: 43,00 is "C", 3a,00
// is ":", and so on to "C:\GP4", with the closing 00,00 left out. The dword, the plain binary and
// the str(7) list open the key but give no text. "Install" opens nothing, although "Install Dir"
// begins with it.
TEST(LookUpWineHive, FindsKeysAndTextValuesAsWineWritesThem) {
    struct Case {
        const char* key;
        const char* value;
        bool keyOpened;
        std::optional<std::string> text;
    } cases[] = {
        {kInstallDir, "Directory", true, "C:\\Program Files\\Infogrames\\Grand Prix 4"},
        {"SOFTWARE\\INFOGRAMES\\grand prix 4\\1.00\\install dir", "DIRECTORY", true,
         "C:\\Program Files\\Infogrames\\Grand Prix 4"},
        {"\\Software\\Infogrames\\Grand Prix 4\\1.00\\Install Dir", "Directory", true,
         "C:\\Program Files\\Infogrames\\Grand Prix 4"},
        {kInstallDir, "", true, "default text"},
        {kInstallDir, "Expanded", true, "%ProgramFiles%\\Infogrames\\Grand Prix 4"},
        {kInstallDir, "Hex Text", true, "C:\\GP4"},
        {kInstallDir, "Number", true, std::nullopt},
        {kInstallDir, "Binary", true, std::nullopt},
        {"System\\CurrentControlSet\\Enum\\DISPLAY\\Default_Monitor\\0002", "Fonts", true, std::nullopt},
        {kInstallDir, "Missing", true, std::nullopt},
        {"Software\\Infogrames\\Grand Prix 4\\1.00\\Empty Key", "Directory", true, std::nullopt},
        // A key that only has subkeys exists, but "Directory" belongs to the subkey.
        {"Software\\Infogrames\\Grand Prix 4\\1.00\\Only Below", "Directory", true, std::nullopt},
        {"Software\\Infogrames\\Grand Prix 4\\1.00\\Install", "Directory", false, std::nullopt},
        {"Software\\Infogrames\\Grand Prix 5\\1.00\\Install Dir", "Directory", false, std::nullopt},
        {"Software\\Mods\\CAF\xc3\xa9" "A [1]", "directory", true,
         "D:\\Jeux\\Caf\xc3\xa9 \"Gold\"\\\xe2\x80\x9cGP4\xe2\x80\x9d"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " / " + c.value);
        const Found found = LookUp(kHive, c.key, c.value);
        EXPECT_EQ(found.keyOpened, c.keyOpened);
        EXPECT_EQ(found.value, c.text);
    }
}

// \101 is octal for 65, "A". \x with four hex digits gives a UTF-16 unit, so \xd83d\xde00 is a
// pair: 0x10000 + (0x3D << 10) + 0x200 = U+1F600, four bytes of UTF-8. Half a pair becomes U+FFFD,
// \0 ends the text, \y just loses its backslash, and bytes already in UTF-8 pass unchanged.
TEST(LookUpWineHive, UnescapesStringsIntoUtf8) {
    struct Case {
        std::string written;  // between the quotes, as in the file
        std::string text;
    } cases[] = {
        {R"(a\\b\"c)", "a\\b\"c"},
        {R"(tab\there\nnew\rline)", "tab\there\nnew\rline"},
        {R"(\101\102C)", "ABC"},
        {R"(\x00e9t\x00e9)", "\xc3\xa9t\xc3\xa9"},
        {"\xc3\xa9t\xc3\xa9 raw", "\xc3\xa9t\xc3\xa9 raw"},
        {R"(\x20ac \xd83d\xde00)", "\xe2\x82\xac \xf0\x9f\x98\x80"},
        {R"(lone \xd83d!)", "lone \xef\xbf\xbd!"},
        {R"(cut\0after)", "cut"},
        {R"(x\yz)", "xyz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        const std::string hive = "WINE REGISTRY Version 2\n\n[K] 1\n\"V\"=\"" + c.written + "\"\n";
        EXPECT_EQ(LookUp(hive, "K", "V").value, c.text);
    }
}

// LookUp also demands that no damage is reported, so lines this test does not ask for, such as hex
// bytes continued after a "\", have to read with "\r\n" too.
TEST(LookUpWineHive, ReadsFilesWithWindowsLineEnds) {
    std::string hive;
    for (char c : kHive) {
        if (c == '\n') hive += '\r';
        hive += c;
    }
    EXPECT_EQ(LookUp(hive, kInstallDir, "Directory").value, "C:\\Program Files\\Infogrames\\Grand Prix 4");
}

// Damage counts even behind the value asked for: in the cases "NUL bytes" and "hex going on past
// the end" the "Directory" line is complete before the fault, and still no key opens.
TEST(LookUpWineHive, DamagedFilesOpenNoKey) {
    const std::string header = "WINE REGISTRY Version 2\n";
    const std::string key = "[Software\\\\Infogrames\\\\Grand Prix 4\\\\1.00\\\\Install Dir] 1\n";
    const std::string value = "\"Directory\"=\"C:\\\\GP4\"\n";
    struct Case {
        const char* what;
        std::string hive;
        const char* damage;
    } cases[] = {
        {"empty", "", "the file is empty"},
        {"another format", "REGEDIT4\n" + key + value, "line 1: no \"WINE REGISTRY Version 2\" header"},
        {"NUL bytes", header + key + value + std::string(64, '\0'), "the file holds NUL bytes"},
        {"open quote", header + key + "\"Directory\"=\"C:\\\\GP4\n", "line 3: a text without its closing quote"},
        {"open name", header + key + "\"Directory=\"x\"\n", "line 3: a value name without \"=\""},
        {"open key", header + "[Software\\\\Infogrames 1\n" + value, "line 2: a key name without its closing \"]\""},
        {"text after a value", header + key + "\"Directory\"=\"C:\\\\GP4\" junk\n" ,
         "line 3: text after a value's closing quote"},
        {"stray line", header + key + "Directory=C:\\GP4\n", "line 3: neither a key, a value nor a comment"},
        {"value without key", header + value + key, "line 2: a value before the first key"},
        {"unknown type", header + key + "\"Directory\"=qword:1\n", "line 3: a value of an unknown type"},
        {"bad type number", header + key + "\"Directory\"=hex(zz):00\n", "line 3: a value type that is not \"(number):\""},
        {"bad hex", header + key + "\"Bytes\"=hex:0g,00\n" + value, "line 3: hex bytes that are not pairs of hex digits"},
        {"hex without commas", header + key + "\"Bytes\"=hex:00 01\n" + value,
         "line 3: hex bytes that are not separated by commas"},
        {"hex going on past the end", header + key + value + "\"Bytes\"=hex:00,\\\n",
         "line 4: hex bytes go on past the end of the file"},
        {"bad dword", header + key + "\"N\"=dword:123456789\n" + value, "line 3: a dword value that is not 1 to 8 hex digits"},
        {"escape at the line end", header + key + "\"Directory\"=\"C:\\\n", "line 3: a \"\\\" at the end of the line"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto lookup = LookUpWineHive(c.hive, kInstallDir, "Directory");
        EXPECT_EQ(lookup.damage, c.damage);
        EXPECT_FALSE(lookup.found.keyOpened);
        EXPECT_FALSE(lookup.found.value);
    }
}

TEST(LookUpWineHive, EveryCutOfTheFileIsReadOrRejectedWithinItsBytes) {
    // A file cut short by a crash: each prefix either reads or is damaged,
    // and never reads past its end (the sanitized build checks that).
    for (std::size_t length = 0; length <= kHive.size(); ++length) {
        // A copy, not a view into kHive: behind a view the rest of the text would still be there,
        // and a read past the cut would go unnoticed.
        const std::string cut = kHive.substr(0, length);
        auto lookup = LookUpWineHive(cut, kInstallDir, "Directory");
        // A cut that reads well may or may not reach the key, so a fixed outcome is expected of
        // damaged cuts alone.
        if (!lookup.damage.empty()) {
            EXPECT_FALSE(lookup.found.keyOpened) << length;
        }
    }
}

// Windows has the registry itself; its reads are tested in registry_windows_test.cpp.
#ifndef _WIN32
class ReadMachineTextTest : public ::testing::Test {
protected:
    void WriteHive(std::string_view text) const { folder_.Write("prefix/system.reg", text); }
    std::string Prefix() const { return (folder_ / "prefix").string(); }

    // googletest builds a new fixture for each TEST_F, so no hive is left over from another test;
    // the test that expects system.reg to be absent depends on this.
    TempFolder folder_;
};

// The key below Wow6432Node decides if it exists, even when it is written last in the hive; the
// plain key is asked when it does not.
TEST_F(ReadMachineTextTest, LooksBelowWow6432NodeFirstThenAtThePlainKey) {
    const std::string header = "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win64\n\n";
    const std::string wow = "[Software\\\\Wow6432Node\\\\Infogrames\\\\Grand Prix 4\\\\1.00\\\\Install Dir] 1\n"
                            "\"Directory\"=\"C:\\\\Program Files (x86)\\\\GP4\"\n\n";
    const std::string plain = "[Software\\\\Infogrames\\\\Grand Prix 4\\\\1.00\\\\Install Dir] 1\n"
                              "\"Directory\"=\"C:\\\\Program Files\\\\GP4\"\n\n";
    // This key opens but lacks "Directory", so its case expects no value, although the plain key
    // in the same hive has one.
    const std::string wowWithoutValue = "[Software\\\\Wow6432Node\\\\Infogrames\\\\Grand Prix 4\\\\1.00\\\\Install Dir] 1\n\n";
    struct Case {
        const char* what;
        std::string hive;
        bool keyOpened;
        std::optional<std::string> value;
    } cases[] = {
        {"both locations", header + plain + wow, true, "C:\\Program Files (x86)\\GP4"},
        {"32-bit prefix", header + plain, true, "C:\\Program Files\\GP4"},
        {"32-bit view without the value", header + wowWithoutValue + plain, true, std::nullopt},
        {"written by hand, a native folder, no time stamp",
         "WINE REGISTRY Version 2\n[Software\\\\Infogrames\\\\Grand Prix 4\\\\1.00\\\\Install Dir]\n"
         "\"Directory\"=\"/home/me/GP4\"\n",
         true, "/home/me/GP4"},
        {"no such key", header, false, std::nullopt},
        {"damaged", header + plain + "\"Broken\n", false, std::nullopt},
    };
    // Set once for all cases: the path stays the same while each case rewrites the hive, so each
    // read must see the new text.
    ScopedEnvironment prefix("WINEPREFIX", Prefix());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteHive(c.hive);
        // A key spelled with a leading backslash must give the same answer as kGameInstallKey, the
        // step through Wow6432Node included.
        for (std::string_view key : {platform::kGameInstallKey, std::string_view("\\Software\\Infogrames\\Grand Prix 4\\1.00\\Install Dir")}) {
            auto read = ReadMachineText(key, platform::kGameInstallValue);
            EXPECT_EQ(read.keyOpened, c.keyOpened);
            EXPECT_EQ(read.value, c.value);
        }
    }
}

// What is wrong goes to the caller, who shows it where its user looks.
TEST_F(ReadMachineTextTest, ADamagedHiveIsNamedToTheCaller) {
    WriteHive("WINE REGISTRY Version 2\n[Software\\\\Infogrames\n");
    ScopedEnvironment prefix("WINEPREFIX", Prefix());
    testing::internal::CaptureStderr();
    const platform::MachineText read = ReadMachineText(platform::kGameInstallKey, platform::kGameInstallValue);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(read.keyOpened);
    // The message is made of the hive's path and the damage text as LookUpWineHive words it, line
    // number included.
    EXPECT_EQ(read.problem, (folder_ / "prefix/system.reg").string() +
                                ": damaged at line 2: a key name without its closing \"]\"; its keys are not read");
}

TEST_F(ReadMachineTextTest, WithoutAPrefixOrItsHiveNoKeyOpens) {
    {
        ScopedEnvironment prefix("WINEPREFIX", (folder_ / "no prefix").string());
        EXPECT_FALSE(ReadMachineText(platform::kGameInstallKey, platform::kGameInstallValue).keyOpened);
    }
    // Writing user.reg makes the prefix folder, so this time the folder exists and just system.reg
    // is absent.
    folder_.Write("prefix/user.reg", "WINE REGISTRY Version 2\n");
    ScopedEnvironment prefix("WINEPREFIX", Prefix());
    EXPECT_FALSE(ReadMachineText(platform::kGameInstallKey, platform::kGameInstallValue).keyOpened);
}

TEST_F(ReadMachineTextTest, WithoutWineprefixTheDefaultPrefixInHomeIsRead) {
    folder_.Write("home/.wine/system.reg",
                  "WINE REGISTRY Version 2\n[Software\\\\Infogrames\\\\Grand Prix 4\\\\1.00\\\\Install Dir] 1\n"
                  "\"Directory\"=\"C:\\\\GP4\"\n");
    // With WINEPREFIX removed and HOME pointed into the temporary folder, the result does not
    // depend on a prefix of whoever runs the test.
    ScopedEnvironment prefix("WINEPREFIX", std::nullopt);
    ScopedEnvironment home("HOME", (folder_ / "home").string());
    EXPECT_EQ(ReadMachineText(platform::kGameInstallKey, platform::kGameInstallValue).value, "C:\\GP4");
}
#endif

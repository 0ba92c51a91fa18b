// The record's JSON as its reader parses it, and the "check" of its objects:
// every record written before reads to the same values and the same check.
// The check was first the hash of the object without "check" copied into
// the JSON library's key-sorted document and dumped; these tests keep that
// definition as the reference.

#include "game/content_hash.h"
#include "game/record_check.h"
#include "game/record_document.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <string>

namespace {

std::string CheckAsFirstDefined(const std::string& text) {
    nlohmann::json sorted = nlohmann::json::parse(text);
    sorted.erase("check");
    const std::string dumped = sorted.dump();
    game::ContentHasher hasher;
    hasher.Add(dumped.data(), dumped.size());
    return hasher.Result().hash.Hex();
}

// Objects with what a record's texts and numbers can hold, and what a hand
// edit can leave.
const char* const kObjects[] = {
    // A run as the tools write it, with escapes in its texts.
    R"({"number": 3, "kind": "package", "when": "2026-12-21T10:42:14Z",
        "title": "Say \"hi\" \\ tab\there \/ bell\u0001 del\u007f", "author": "by a modder",
        "file": "pack0003.wii", "fingerprint": "0f01db6a25ee24e17427030715467b35",
        "changes": [{"file": "cars.wad", "entries": [{"entry": "cars\\car0003.tex", "was": "added",
                     "source": "car0003.tex", "stored": {"pack": "1.pack", "at": 0, "size": 2000,
                     "xxh3": "f957094bb26eda6ea0b988954b960172"}}]}],
        "check": "29d74528240189442c3bcbfdf5a59814"})",
    // Windows-1252 bytes above 0x7F, as UTF-8 and as escapes of it.
    R"({"title": "Räikkönen – 5 € • “F1” ÿ", "author": "\u00e9\u20ac\u2013", "check": "x"})",
    // Keys out of order, keys that sort by byte, keys that need escapes.
    R"({"zeta": 1, "Zeta": 2, "é": 3, "e": 4, "": 5, "a\"b": 6, "a\\b": 7, "a\nb": 8, "check": "x"})",
    // Whole numbers at the ends of their ranges, past them, and with fractions.
    R"({"most": 18446744073709551615, "signed": -9223372036854775808, "past": 18446744073709551616,
        "half": 1.5, "thousand": 1e3, "minus zero": -0, "zero": 0, "small": 1E-7, "check": "x"})",
    // Optional members left empty, and truths.
    R"({"backup": null, "changedOutside": null, "yes": true, "no": false, "check": null})",
    // A key given twice keeps its last value; a nested "check" is kept.
    R"({"title": "first", "stored": {"check": "inner", "b": [], "a": {}}, "title": "last", "check": "x"})",
    // No check at all, and nothing else.
    R"({})",
};

TEST(RecordCheck, IsWhatItWasFirstDefinedAsWhetherAnObjectIsWrittenOrRead) {
    for (const char* text : kObjects) {
        SCOPED_TRACE(text);
        const std::string expected = CheckAsFirstDefined(text);
        const game::ParsedRecord read = game::ParseRecordDocument(text);
        ASSERT_EQ(read.problem, "");
        EXPECT_EQ(game::RecordCheckOf(read.document), expected);
        EXPECT_EQ(game::RecordCheckOf(nlohmann::ordered_json::parse(text)), expected);
    }
}

// What the reader parses is what the JSON library parses: the same values,
// the same kinds of number, the last of a key given twice.
TEST(RecordDocument, HoldsWhatTheJsonLibraryReads) {
    for (const char* text : kObjects) {
        SCOPED_TRACE(text);
        const game::ParsedRecord read = game::ParseRecordDocument(text);
        ASSERT_EQ(read.problem, "");
        EXPECT_EQ(game::ToJson(read.document), nlohmann::ordered_json(nlohmann::json::parse(text)));
    }
    const game::RecordValue numbers = game::ParseRecordDocument(kObjects[3]).document;
    EXPECT_TRUE(numbers.at("most").is_number_unsigned());
    EXPECT_TRUE(numbers.at("zero").is_number_unsigned());
    EXPECT_FALSE(numbers.at("signed").is_number_unsigned());
    EXPECT_TRUE(numbers.at("signed").is_number_integer());
    EXPECT_TRUE(numbers.at("minus zero").is_number_integer());
    EXPECT_FALSE(numbers.at("past").is_number_integer());
    EXPECT_EQ(numbers.find("absent"), numbers.end());
    EXPECT_EQ(game::ParseRecordDocument(kObjects[5]).document.at("title").get<std::string>(), "last");
}

TEST(RecordDocument, TextThatIsNoRecordSaysWhy) {
    const std::string deep = std::string(65, '[') + std::string(65, ']');
    const std::string deepEnough = std::string(64, '[') + std::string(64, ']');
    struct Case {
        std::string text;
        std::string problem;
    };
    const Case cases[] = {
        {"{\"runs\": [1, 2", "it is not JSON (parse error at line 1, column 15: syntax error while parsing array - "
                            "unexpected end of input; expected ']')"},
        {"{\"a\": 1}\n{}", "it is not JSON (parse error at line 2, column 1: syntax error while parsing value - "
                          "unexpected '{'; expected end of input)"},
        {"{\"a\": \"\xff\"}", "it is not JSON (parse error at line 1, column 8: syntax error while parsing value - "
                             "invalid string: ill-formed UTF-8 byte; last read: '\"\xff')"},
        {"", "it is not JSON (parse error at line 1, column 1: syntax error while parsing value - unexpected end of "
             "input; expected '[', '{', or a literal)"},
        {deep, "its lists and objects lie more than 64 deep in each other, far deeper than a record's"},
        {deepEnough, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(game::ParseRecordDocument(c.text).problem, c.problem);
    }
}

}  // namespace

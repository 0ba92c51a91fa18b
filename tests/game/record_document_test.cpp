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

#include <iterator>
#include <string>
#include <vector>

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

// Texts at the edges of what the reader takes without the library's help.
const char* const kEdgeTexts[] = {
    "\t{\r\n\"a\" :[ ]\n,\"b\":{ } }\n",
    "[\"\\/\\b\\f\\n\\r\\t\\\"\\\\\", \"\xc3\xa4 \xe2\x82\xac \xf0\x9f\x98\x80 \xef\xbf\xbf \xf4\x8f\xbf\xbf\"]",
    "[-0, 0, -9223372036854775808, 9223372036854775808, 18446744073709551615, -9223372036854775809]",
    "[1e2, 0.5, -1.0E-2, 18446744073709551616]",
    "\xef\xbb\xbf{\"after a byte order mark\": true}",
    "[true,false,null,[[[]]],{\"\":{}}]",
    "\"a text alone\"",
    "7",
};

// What the reader parses is what the JSON library parses: the same values,
// the same kinds of number, the last of a key given twice.
TEST(RecordDocument, HoldsWhatTheJsonLibraryReads) {
    std::vector<std::string> texts(std::begin(kObjects), std::end(kObjects));
    texts.insert(texts.end(), std::begin(kEdgeTexts), std::end(kEdgeTexts));
    for (const std::string& text : texts) {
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

bool LibraryReads(const std::string& text) { return nlohmann::json::accept(text); }

// A text that is no JSON to the library that writes the record is none to
// its reader either, wherever the fault lies, and the problem says where;
// one nested too deep for a record is refused.
TEST(RecordDocument, TextThatIsNoRecordSaysWhy) {
    const std::string notJson[] = {
        "", "   ", "{\"runs\": [1, 2", "{\"a\": 1}\n{}", "{\"a\": 1,}", "[1,]", "[01]", "[-]", "[1.]", "[1e]",
        "[- 1]", "[tru]", "[nul]", "[truex]", "{\"a\" 1}", "{a: 1}", "['a']", "[\"tab\there\"]", "[\"\\x\"]",
        "[\"\\u12\"]", "[\"\\ud800\"]", "[\"open]", "[NaN]", "[Infinity]", "[1] // note", "/* note */ [1]",
        // UTF-8 the library refuses: overlong, surrogate, past U+10FFFF,
        // a lone continuation, a character cut short.
        "[\"\xc0\x80\"]", "[\"\xe0\x80\x80\"]", "[\"\xed\xa0\x80\"]", "[\"\xf4\x90\x80\x80\"]", "[\"\xf5\x80\x80\x80\"]",
        "[\"\x80\"]", "[\"\xe2\x82\"]", "[\"\xff\"]", "  \xef\xbb\xbf{}", "{}\xef\xbb\xbf",
        // Zero bytes. The library takes one after the document for the end
        // of the text; what follows it is no record all the same.
        std::string("[\"a\0b\"]", 7), std::string("[1\0]", 4), std::string("{}\0{}", 5),
    };
    for (const std::string& text : notJson) {
        SCOPED_TRACE(text);
        if (text.find('\0') == std::string::npos) {
            ASSERT_FALSE(LibraryReads(text));
        }
        EXPECT_TRUE(game::ParseRecordDocument(text).problem.starts_with("it is not JSON (parse error at line "))
            << game::ParseRecordDocument(text).problem;
    }
    const struct {
        std::string text, problem;
    } placed[] = {
        {"{\n  \"runs\": [1, 2", "line 2, column 16: Missing a comma or ']' after an array element."},
        {"{\"a\": 1}\r\n{}", "line 2, column 1: The document root must not be followed by other values."},
        {"\xef\xbb\xbf[tru]", "line 1, column 5: Invalid value."},
        {"{\"a\":\n \"\xc3\x28\"}", "line 2, column 3: Invalid UTF-8 encoding."},
        {std::string("{}\n\0{}", 6), "line 2, column 1: The document root must not be followed by other values."},
    };
    for (const auto& [text, problem] : placed)
        EXPECT_EQ(game::ParseRecordDocument(text).problem, "it is not JSON (parse error at " + problem + ")");
    for (const char* opening : {"[", "{\"a\":"}) {
        std::string deepEnough, deep;
        for (int i = 0; i < 64; ++i) deepEnough += opening;
        deepEnough += "1";
        deepEnough += std::string(64, opening[0] == '[' ? ']' : '}');
        deep = std::string(opening) + deepEnough + (opening[0] == '[' ? "]" : "}");
        SCOPED_TRACE(deep);
        EXPECT_EQ(game::ParseRecordDocument(deepEnough).problem, "");
        EXPECT_EQ(game::ParseRecordDocument(deep).problem,
                  "its lists and objects lie more than 64 deep in each other, far deeper than a record's");
    }
}

}  // namespace

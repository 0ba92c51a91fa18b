#include "game/record_document.h"

#include "platform/code_page.h"

#include <algorithm>
#include <array>

// The parser skips the record's indentation and scans its texts sixteen
// bytes at a time where the processor can.
#ifdef __SSE2__
#define RAPIDJSON_SSE2
#endif
#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

namespace game {

namespace {

// Far more than a record nests (runs, their changes, entries, stored
// contents), and little enough that walking a value never runs out of stack.
constexpr std::size_t kDeepest = 64;

// Builds the values from the parser's events: finished values, and the
// members of objects still open, wait on stacks of their own for the whole
// text, so that each list and object gets one allocation of its own size.
class Builder {
public:
    using Ch = char;

    bool Null() { return Add(RecordValue()); }
    bool Bool(bool value) { return Add(RecordValue::Boolean(value)); }
    bool Int(int value) { return Add(RecordValue::Signed(value)); }
    bool Uint(unsigned value) { return Add(RecordValue::Unsigned(value)); }
    bool Int64(std::int64_t value) { return Add(RecordValue::Signed(value)); }
    bool Uint64(std::uint64_t value) { return Add(RecordValue::Unsigned(value)); }
    bool Double(double value) { return Add(RecordValue::Fraction(value)); }
    bool RawNumber(const Ch*, rapidjson::SizeType, bool) { return false; }
    bool String(const Ch* text, rapidjson::SizeType length, bool) {
        return Add(RecordValue::Text(std::string(text, length)));
    }
    bool StartObject() { return Open(); }
    bool Key(const Ch* text, rapidjson::SizeType length, bool) {
        keys_.emplace_back(text, length);
        return true;
    }
    bool EndObject(rapidjson::SizeType) {
        const Opened opened = Close();
        members_.clear();
        for (std::size_t i = 0; opened.values + i < values_.size(); ++i)
            members_.emplace_back(std::move(keys_[opened.keys + i]), std::move(values_[opened.values + i]));
        keys_.resize(opened.keys);
        values_.resize(opened.values);
        return Add(RecordValue::Object(members_.data(), members_.data() + members_.size()));
    }
    bool StartArray() { return Open(); }
    bool EndArray(rapidjson::SizeType) {
        const Opened opened = Close();
        std::vector<RecordValue> elements(std::make_move_iterator(values_.begin() + static_cast<long>(opened.values)),
                                          std::make_move_iterator(values_.end()));
        values_.resize(opened.values);
        return Add(RecordValue::List(std::move(elements)));
    }

    bool TooDeep() const { return tooDeep_; }
    RecordValue Document() { return std::move(values_.front()); }

private:
    struct Opened {
        std::size_t values, keys;
    };

    bool Add(RecordValue value) {
        values_.push_back(std::move(value));
        return true;
    }
    bool Open() {
        if (opened_.size() == kDeepest) {
            tooDeep_ = true;
            return false;
        }
        opened_.push_back({values_.size(), keys_.size()});
        return true;
    }
    Opened Close() {
        const Opened opened = opened_.back();
        opened_.pop_back();
        return opened;
    }

    std::vector<RecordValue> values_;
    std::vector<std::string> keys_;
    std::vector<RecordValue::Member> members_;
    std::vector<Opened> opened_;
    bool tooDeep_ = false;
};

// "parse error at line 3, column 5: Missing a comma or ']' after an array
// element.": where the parser stopped in `text`, which starts at `start` (past
// a byte order mark) in the file, counted from 1 as an editor counts.
std::string ParseProblem(std::string_view text, std::size_t start, std::size_t offset, std::string_view what) {
    const std::string_view before = text.substr(0, std::min(offset, text.size()));
    const std::size_t lastEnd = before.rfind('\n');
    const std::size_t line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
    const std::size_t column = before.size() - (lastEnd == std::string_view::npos ? start : lastEnd + 1) + 1;
    return "it is not JSON (parse error at line " + std::to_string(line) + ", column " + std::to_string(column) +
           ": " + std::string(what) + ")";
}

}  // namespace

RecordValue RecordValue::Object(std::vector<Member> members) {
    return Object(members.data(), members.data() + members.size());
}

RecordValue RecordValue::Object(Member* first, Member* last) {
    // Sorted without a change of order among equal keys, then the last of
    // each key kept. A record's objects are small: their order is found by
    // an insertion sort of their places, and each member moves once.
    const auto byKey = [](const Member& a, const Member& b) { return a.first < b.first; };
    const auto count = static_cast<std::size_t>(last - first);
    std::vector<Member> members;
    members.reserve(count);
    constexpr std::size_t kSmall = 32;
    if (count <= kSmall) {
        std::array<std::uint8_t, kSmall> order;
        for (std::size_t i = 0; i < count; ++i) {
            std::size_t j = i;
            for (; j > 0 && byKey(first[i], first[order[j - 1]]); --j) order[j] = order[j - 1];
            order[j] = static_cast<std::uint8_t>(i);
        }
        for (std::size_t i = 0; i < count; ++i)
            if (i + 1 == count || first[order[i + 1]].first != first[order[i]].first)
                members.push_back(std::move(first[order[i]]));
    } else {
        std::stable_sort(first, last, byKey);
        for (Member* member = first; member != last; ++member)
            if (member + 1 == last || member[1].first != member->first) members.push_back(std::move(*member));
    }
    return Holding(std::move(members));
}

template <>
std::string RecordValue::get<std::string>() const {
    if (!is_string()) throw std::domain_error("a text is expected");
    return std::get<std::string>(value_);
}

template <>
bool RecordValue::get<bool>() const {
    if (!is_boolean()) throw std::domain_error("true or false is expected");
    return std::get<bool>(value_);
}

const std::string& RecordValue::text() const {
    static const std::string kNone;
    const auto* text = std::get_if<std::string>(&value_);
    return text ? *text : kNone;
}

const std::vector<RecordValue>& RecordValue::Elements() const {
    static const std::vector<RecordValue> kNone;
    const auto* elements = std::get_if<std::vector<RecordValue>>(&value_);
    return elements ? *elements : kNone;
}

const std::vector<RecordValue::Member>& RecordValue::Members() const {
    static const std::vector<Member> kNone;
    const auto* members = std::get_if<std::vector<Member>>(&value_);
    return members ? *members : kNone;
}

RecordValue::const_iterator RecordValue::begin() const {
    const_iterator at;
    if (is_object()) at.member_ = Members().data();
    else at.element_ = Elements().data();
    return at;
}

RecordValue::const_iterator RecordValue::end() const {
    const_iterator at;
    if (is_object()) at.member_ = Members().data() + Members().size();
    else at.element_ = Elements().data() + Elements().size();
    return at;
}

RecordValue::const_iterator RecordValue::find(std::string_view key) const {
    if (!is_object()) return end();
    const std::vector<Member>& members = Members();
    // Most objects have a few members, found quickest by their length.
    const Member* found = nullptr;
    if (members.size() <= 16) {
        for (const Member& member : members)
            if (member.first == key) {
                found = &member;
                break;
            }
    } else {
        const auto at = std::lower_bound(members.begin(), members.end(), key,
                                         [](const Member& member, std::string_view k) { return member.first < k; });
        if (at != members.end() && at->first == key) found = &*at;
    }
    if (!found) return end();
    const_iterator at;
    at.member_ = found;
    return at;
}

const RecordValue& RecordValue::at(std::string_view key) const {
    const const_iterator found = find(key);
    if (found == end()) throw std::out_of_range("no member \"" + std::string(key) + "\"");
    return *found;
}

std::string RecordValue::dump() const { return ToJson(*this).dump(); }

ParsedRecord ParseRecordDocument(std::string_view text) {
    // A byte order mark, as an editor may leave in front.
    constexpr std::string_view kByteOrderMark = "\xef\xbb\xbf";
    const std::size_t skipped = text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
    // Whether it is UTF-8 is told before the parse, at a fraction of what the
    // parser's own check costs.
    if (const std::size_t wellFormed = skipped + platform::WellFormedUtf8Length(text.substr(skipped));
        wellFormed != text.size())
        return {{}, ParseProblem(text, skipped, wellFormed, "Invalid UTF-8 encoding.")};
    // Parsed in a copy of its own, where the parser writes each text as it
    // reads it, with room past its end for the parser's sixteen-byte reads.
    std::string parsedText;
    parsedText.reserve(text.size() - skipped + 16);
    parsedText.assign(text.substr(skipped));
    rapidjson::InsituStringStream stream(parsedText.data());
    Builder builder;
    rapidjson::Reader reader;
    constexpr unsigned kFlags = rapidjson::kParseFullPrecisionFlag | rapidjson::kParseInsituFlag;
    const rapidjson::ParseResult parsed = reader.Parse<kFlags>(stream, builder);
    if (builder.TooDeep())
        return {{}, "its lists and objects lie more than " + std::to_string(kDeepest) +
                        " deep in each other, far deeper than a record's"};
    if (parsed.IsError())
        return {{}, ParseProblem(text, skipped, skipped + parsed.Offset(), rapidjson::GetParseError_En(parsed.Code()))};
    // The parser takes a zero byte for the end of the text.
    if (stream.Tell() != text.size() - skipped)
        return {{}, ParseProblem(text, skipped, skipped + stream.Tell(),
                                 rapidjson::GetParseError_En(rapidjson::kParseErrorDocumentRootNotSingular))};
    return {builder.Document(), {}};
}

nlohmann::ordered_json ToJson(const RecordValue& value) {
    switch (value.kind()) {
    case RecordValue::Kind::Null: return nullptr;
    case RecordValue::Kind::Boolean: return value.get<bool>();
    case RecordValue::Kind::Signed: return value.get<std::int64_t>();
    case RecordValue::Kind::Unsigned: return value.get<std::uint64_t>();
    case RecordValue::Kind::Fraction: return value.get<double>();
    case RecordValue::Kind::Text: return value.get<std::string>();
    case RecordValue::Kind::List: {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const RecordValue& element : value) list.push_back(ToJson(element));
        return list;
    }
    case RecordValue::Kind::Object: {
        nlohmann::ordered_json object = nlohmann::ordered_json::object();
        for (const RecordValue::Member& member : value.Members()) object[member.first] = ToJson(member.second);
        return object;
    }
    }
    return nullptr;
}

}  // namespace game

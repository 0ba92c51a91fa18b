#include "game/record_document.h"

#include <algorithm>
#include <array>
#include <climits>
#include <optional>

namespace game {

namespace {

using Library = nlohmann::json;

// Far more than a record nests (runs, their changes, entries, stored
// contents), and little enough that walking a value never runs out of stack.
constexpr std::size_t kDeepest = 64;

// Builds the values from the parser's events: finished values wait on a
// stack until the list or object around them ends.
class Builder {
public:
    bool null() { return Add(RecordValue()); }
    bool boolean(bool value) { return Add(RecordValue::Boolean(value)); }
    bool number_integer(Library::number_integer_t value) { return Add(RecordValue::Signed(value)); }
    bool number_unsigned(Library::number_unsigned_t value) { return Add(RecordValue::Unsigned(value)); }
    bool number_float(Library::number_float_t value, const Library::string_t&) {
        return Add(RecordValue::Fraction(value));
    }
    bool string(Library::string_t& value) { return Add(RecordValue::Text(value)); }
    // Never made from JSON text.
    bool binary(Library::binary_t&) { return false; }
    bool start_object(std::size_t) { return Open(); }
    bool key(Library::string_t& key) {
        keys_.push_back(key);
        return true;
    }
    bool end_object() {
        const Opened opened = opened_.back();
        opened_.pop_back();
        std::vector<RecordValue::Member> members;
        members.reserve(values_.size() - opened.values);
        for (std::size_t i = 0; opened.values + i < values_.size(); ++i)
            members.emplace_back(std::move(keys_[opened.keys + i]), std::move(values_[opened.values + i]));
        keys_.resize(opened.keys);
        values_.resize(opened.values);
        return Add(RecordValue::Object(std::move(members)));
    }
    bool start_array(std::size_t) { return Open(); }
    bool end_array() {
        const Opened opened = opened_.back();
        opened_.pop_back();
        std::vector<RecordValue> elements(std::make_move_iterator(values_.begin() + static_cast<long>(opened.values)),
                                          std::make_move_iterator(values_.end()));
        values_.resize(opened.values);
        return Add(RecordValue::List(std::move(elements)));
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
        // "[json.exception.parse_error.101] parse error at line 3, column 5: ..."
        std::string what = error.what();
        if (const auto close = what.find("] "); what.starts_with("[json.exception") && close != std::string::npos)
            what = what.substr(close + 2);
        problem_ = "it is not JSON (" + what + ")";
        return false;
    }

    ParsedRecord Result(bool parsed) {
        ParsedRecord result;
        if (parsed && values_.size() == 1) result.document = std::move(values_.front());
        else result.problem = problem_.empty() ? "it is not JSON" : problem_;
        return result;
    }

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
            problem_ = "its lists and objects lie more than " + std::to_string(kDeepest) +
                       " deep in each other, far deeper than a record's";
            return false;
        }
        opened_.push_back({values_.size(), keys_.size()});
        return true;
    }

    std::vector<RecordValue> values_;
    std::vector<std::string> keys_;
    std::vector<Opened> opened_;
    std::string problem_;
};


// The text as these tools write it, read without the library: whitespace,
// objects, lists, texts whose escapes are single characters, whole numbers
// that fit 64 bits, true, false, null. Anything else, a fault included,
// gives nothing, and the library reads the text instead: it alone says what
// is wrong with a text, and it alone reads the rarer forms. What this
// accepts is JSON, and reads to what the library reads it to.
class PlainReader {
public:
    explicit PlainReader(std::string_view text) : at_(text.data()), end_(text.data() + text.size()) {}

    std::optional<RecordValue> Document() {
        RecordValue value;
        SkipSpace();
        if (!Value(value, 0)) return std::nullopt;
        SkipSpace();
        if (at_ != end_) return std::nullopt;
        return value;
    }

private:
    void SkipSpace() {
        while (at_ != end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t')) ++at_;
    }

    bool Next(char c) {
        SkipSpace();
        if (at_ == end_ || *at_ != c) return false;
        ++at_;
        return true;
    }

    bool Value(RecordValue& value, std::size_t depth) {
        if (at_ == end_) return false;
        switch (*at_) {
        case '{': return depth < kDeepest && Object(value, depth + 1);
        case '[': return depth < kDeepest && List(value, depth + 1);
        case '"': {
            std::string text;
            if (!Text(text)) return false;
            value = RecordValue::Text(std::move(text));
            return true;
        }
        case 't': return Word("true", RecordValue::Boolean(true), value);
        case 'f': return Word("false", RecordValue::Boolean(false), value);
        case 'n': return Word("null", RecordValue(), value);
        default: return Number(value);
        }
    }

    bool Object(RecordValue& value, std::size_t depth) {
        ++at_;
        // Members wait on one stack for the whole text, so that each object
        // gets one allocation of its own size.
        const std::size_t first = members_.size();
        if (!Next('}')) {
            do {
                SkipSpace();
                std::string key;
                RecordValue member;
                if (at_ == end_ || *at_ != '"' || !Text(key) || !Next(':')) return false;
                SkipSpace();
                if (!Value(member, depth)) return false;
                members_.emplace_back(std::move(key), std::move(member));
            } while (Next(','));
            if (!Next('}')) return false;
        }
        value = RecordValue::Object(members_.data() + first, members_.data() + members_.size());
        members_.resize(first);
        return true;
    }

    bool List(RecordValue& value, std::size_t depth) {
        ++at_;
        const std::size_t first = elements_.size();
        if (!Next(']')) {
            do {
                SkipSpace();
                RecordValue element;
                if (!Value(element, depth)) return false;
                elements_.push_back(std::move(element));
            } while (Next(','));
            if (!Next(']')) return false;
        }
        value = RecordValue::List({std::make_move_iterator(elements_.begin() + static_cast<long>(first)),
                                   std::make_move_iterator(elements_.end())});
        elements_.resize(first);
        return true;
    }

    bool Word(std::string_view word, RecordValue made, RecordValue& value) {
        if (static_cast<std::size_t>(end_ - at_) < word.size() || std::string_view(at_, word.size()) != word)
            return false;
        at_ += word.size();
        value = std::move(made);
        return true;
    }

    // A whole number without fraction or exponent that fits: a sign makes
    // it signed, as the library makes it.
    bool Number(RecordValue& value) {
        const bool minus = *at_ == '-';
        if (minus) ++at_;
        if (at_ == end_ || *at_ < '0' || *at_ > '9') return false;
        if (*at_ == '0' && at_ + 1 != end_ && at_[1] >= '0' && at_[1] <= '9') return false;
        std::uint64_t number = 0;
        for (; at_ != end_ && *at_ >= '0' && *at_ <= '9'; ++at_) {
            const auto digit = static_cast<std::uint64_t>(*at_ - '0');
            if (number > (UINT64_MAX - digit) / 10) return false;
            number = number * 10 + digit;
        }
        if (at_ != end_ && (*at_ == '.' || *at_ == 'e' || *at_ == 'E')) return false;
        if (!minus) {
            value = RecordValue::Unsigned(number);
        } else {
            constexpr std::uint64_t kLeast = std::uint64_t{1} << 63;
            if (number > kLeast) return false;
            value = RecordValue::Signed(number == kLeast ? INT64_MIN : -static_cast<std::int64_t>(number));
        }
        return true;
    }

    // A text, from its opening quote. UTF-8 is taken as the library takes
    // it: no overlong form, no surrogate, nothing past U+10FFFF.
    bool Text(std::string& text) {
        ++at_;
        for (;;) {
            const char* plain = at_;
            while (at_ != end_ && *at_ != '"' && *at_ != '\\' && static_cast<unsigned char>(*at_) >= 0x20 &&
                   static_cast<unsigned char>(*at_) < 0x80)
                ++at_;
            text.append(plain, at_);
            if (at_ == end_) return false;
            const auto c = static_cast<unsigned char>(*at_);
            if (c == '"') {
                ++at_;
                return true;
            }
            if (c < 0x20) return false;
            if (c == '\\') {
                if (++at_ == end_) return false;
                switch (*at_) {
                case '"': text += '"'; break;
                case '\\': text += '\\'; break;
                case '/': text += '/'; break;
                case 'b': text += '\b'; break;
                case 'f': text += '\f'; break;
                case 'n': text += '\n'; break;
                case 'r': text += '\r'; break;
                case 't': text += '\t'; break;
                default: return false;
                }
                ++at_;
                continue;
            }
            const std::size_t length = Utf8Length();
            if (length == 0) return false;
            text.append(at_, length);
            at_ += length;
        }
    }

    // The bytes of the well-formed UTF-8 character at `at_`; 0 for none.
    std::size_t Utf8Length() const {
        const auto byte = [this](std::size_t i) {
            return at_ + i < end_ ? static_cast<unsigned char>(at_[i]) : 0u;
        };
        const auto in = [](unsigned b, unsigned low, unsigned high) { return b >= low && b <= high; };
        const unsigned first = byte(0);
        if (in(first, 0xC2, 0xDF)) return in(byte(1), 0x80, 0xBF) ? 2 : 0;
        if (in(first, 0xE0, 0xEF)) {
            const unsigned low = first == 0xE0 ? 0xA0 : 0x80, high = first == 0xED ? 0x9F : 0xBF;
            return in(byte(1), low, high) && in(byte(2), 0x80, 0xBF) ? 3 : 0;
        }
        if (in(first, 0xF0, 0xF4)) {
            const unsigned low = first == 0xF0 ? 0x90 : 0x80, high = first == 0xF4 ? 0x8F : 0xBF;
            return in(byte(1), low, high) && in(byte(2), 0x80, 0xBF) && in(byte(3), 0x80, 0xBF) ? 4 : 0;
        }
        return 0;
    }

    const char* at_;
    const char* end_;
    std::vector<RecordValue::Member> members_;
    std::vector<RecordValue> elements_;
};

}  // namespace

RecordValue RecordValue::Boolean(bool value) {
    RecordValue made;
    made.value_ = value;
    return made;
}

RecordValue RecordValue::Signed(std::int64_t value) {
    RecordValue made;
    made.value_ = value;
    return made;
}

RecordValue RecordValue::Unsigned(std::uint64_t value) {
    RecordValue made;
    made.value_ = value;
    return made;
}

RecordValue RecordValue::Fraction(double value) {
    RecordValue made;
    made.value_ = value;
    return made;
}

RecordValue RecordValue::Text(std::string value) {
    RecordValue made;
    made.value_ = std::move(value);
    return made;
}

RecordValue RecordValue::List(std::vector<RecordValue> elements) {
    RecordValue made;
    made.value_ = std::move(elements);
    return made;
}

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
    RecordValue made;
    made.value_ = std::move(members);
    return made;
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
    if (std::optional<RecordValue> plain = PlainReader(text).Document()) return {std::move(*plain), {}};
    Builder builder;
    const bool parsed = Library::sax_parse(text.data(), text.data() + text.size(), &builder);
    return builder.Result(parsed);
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

#include "game/record_document.h"

#include <algorithm>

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

}  // namespace

RecordValue RecordValue::Boolean(bool value) {
    RecordValue made;
    made.kind_ = Kind::Boolean;
    made.boolean_ = value;
    return made;
}

RecordValue RecordValue::Signed(std::int64_t value) {
    RecordValue made;
    made.kind_ = Kind::Signed;
    made.signed_ = value;
    return made;
}

RecordValue RecordValue::Unsigned(std::uint64_t value) {
    RecordValue made;
    made.kind_ = Kind::Unsigned;
    made.unsigned_ = value;
    return made;
}

RecordValue RecordValue::Fraction(double value) {
    RecordValue made;
    made.kind_ = Kind::Fraction;
    made.fraction_ = value;
    return made;
}

RecordValue RecordValue::Text(std::string value) {
    RecordValue made;
    made.kind_ = Kind::Text;
    made.text_ = std::move(value);
    return made;
}

RecordValue RecordValue::List(std::vector<RecordValue> elements) {
    RecordValue made;
    made.kind_ = Kind::List;
    made.elements_ = std::move(elements);
    return made;
}

RecordValue RecordValue::Object(std::vector<Member> members) {
    // Sorted without a change of order among equal keys (a record's objects
    // are small: an insertion sort needs no buffer), then the last of each
    // key kept.
    const auto byKey = [](const Member& a, const Member& b) { return a.first < b.first; };
    if (members.size() <= 16) {
        for (std::size_t i = 1; i < members.size(); ++i)
            for (std::size_t j = i; j > 0 && byKey(members[j], members[j - 1]); --j) std::swap(members[j], members[j - 1]);
    } else {
        std::stable_sort(members.begin(), members.end(), byKey);
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (i + 1 < members.size() && members[i + 1].first == members[i].first) continue;
        if (kept != i) members[kept] = std::move(members[i]);
        ++kept;
    }
    members.resize(kept);
    RecordValue made;
    made.kind_ = Kind::Object;
    made.members_ = std::move(members);
    return made;
}

template <>
std::string RecordValue::get<std::string>() const {
    if (kind_ != Kind::Text) throw std::domain_error("a text is expected");
    return text_;
}

template <>
bool RecordValue::get<bool>() const {
    if (kind_ != Kind::Boolean) throw std::domain_error("true or false is expected");
    return boolean_;
}

RecordValue::const_iterator RecordValue::begin() const {
    const_iterator at;
    if (is_object()) at.member_ = members_.data();
    else at.element_ = elements_.data();
    return at;
}

RecordValue::const_iterator RecordValue::end() const {
    const_iterator at;
    if (is_object()) at.member_ = members_.data() + members_.size();
    else at.element_ = elements_.data() + elements_.size();
    return at;
}

RecordValue::const_iterator RecordValue::find(std::string_view key) const {
    if (!is_object()) return end();
    const auto found = std::lower_bound(members_.begin(), members_.end(), key,
                                        [](const Member& member, std::string_view k) { return member.first < k; });
    if (found == members_.end() || found->first != key) return end();
    const_iterator at;
    at.member_ = &*found;
    return at;
}

const RecordValue& RecordValue::at(std::string_view key) const {
    const const_iterator found = find(key);
    if (found == end()) throw std::out_of_range("no member \"" + std::string(key) + "\"");
    return *found;
}

std::string RecordValue::dump() const { return ToJson(*this).dump(); }

ParsedRecord ParseRecordDocument(std::string_view text) {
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

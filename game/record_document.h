#pragma once

// The record's JSON as its reader walks it: plain values whose objects keep
// their members sorted by key. A record of a thousand runs is read every
// time a window or a command starts. The JSON library that writes it builds
// a document at several times the cost of the parse itself, and its parser
// is slow on long texts; RapidJSON's event parser builds these values
// straight from the text at a fraction of that, and the record's checks want
// its objects' keys in order anyway.
//
// The values answer the few questions the reader asks of a JSON value, with
// the library's names and meanings: a whole number without a sign is
// "unsigned", any whole number is "integer", a key given twice keeps its last
// value.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace game {

class RecordValue {
public:
    enum class Kind : std::uint8_t { Null, Boolean, Signed, Unsigned, Fraction, Text, List, Object };
    using Member = std::pair<std::string, RecordValue>;

    // Steps through a list's elements or an object's members' values.
    class const_iterator {
    public:
        const RecordValue& operator*() const { return member_ ? member_->second : *element_; }
        const RecordValue* operator->() const { return &**this; }
        const_iterator& operator++() {
            if (member_) ++member_;
            else ++element_;
            return *this;
        }
        bool operator==(const const_iterator&) const = default;

    private:
        friend class RecordValue;
        const RecordValue* element_ = nullptr;
        const Member* member_ = nullptr;
    };

    RecordValue() = default;
    static RecordValue Boolean(bool value) { return Holding(value); }
    static RecordValue Signed(std::int64_t value) { return Holding(value); }
    static RecordValue Unsigned(std::uint64_t value) { return Holding(value); }
    static RecordValue Fraction(double value) { return Holding(value); }
    static RecordValue Text(std::string value) { return Holding(std::move(value)); }
    static RecordValue List(std::vector<RecordValue> elements) { return Holding(std::move(elements)); }
    // Members in any order; a key given twice keeps its last value.
    static RecordValue Object(std::vector<Member> members);
    // The same from members that are moved out of [first, last).
    static RecordValue Object(Member* first, Member* last);

    Kind kind() const { return static_cast<Kind>(value_.index()); }
    bool is_null() const { return kind() == Kind::Null; }
    bool is_boolean() const { return kind() == Kind::Boolean; }
    bool is_object() const { return kind() == Kind::Object; }
    bool is_array() const { return kind() == Kind::List; }
    bool is_string() const { return kind() == Kind::Text; }
    bool is_number() const { return is_number_integer() || kind() == Kind::Fraction; }
    bool is_number_integer() const { return kind() == Kind::Signed || kind() == Kind::Unsigned; }
    bool is_number_unsigned() const { return kind() == Kind::Unsigned; }

    // A text's, a number's or a truth's value; std::domain_error for a
    // value of another kind.
    template <typename T>
    T get() const;

    // A text's bytes, empty for any other value.
    const std::string& text() const;
    // A list's elements or an object's members; 0 for any other value.
    std::size_t size() const { return is_object() ? Members().size() : Elements().size(); }
    bool empty() const { return size() == 0; }
    // A list's element.
    const RecordValue& operator[](std::size_t i) const { return Elements()[i]; }
    // A list's elements; none for any other value.
    const std::vector<RecordValue>& Elements() const;
    // The members of an object, sorted by key; none for any other value.
    const std::vector<Member>& Members() const;

    const_iterator begin() const;
    const_iterator end() const;
    // An object's member; end() when there is none.
    const_iterator find(std::string_view key) const;
    // An object's member; std::out_of_range when there is none.
    const RecordValue& at(std::string_view key) const;

    // The value as JSON text, compact, with every object's keys in order.
    std::string dump() const;

private:
    template <typename Value>
    static RecordValue Holding(Value value) {
        RecordValue made;
        made.value_ = std::move(value);
        return made;
    }

    // In the order of Kind.
    std::variant<std::monostate, bool, std::int64_t, std::uint64_t, double, std::string, std::vector<RecordValue>,
                 std::vector<Member>>
        value_;
};

template <>
std::string RecordValue::get<std::string>() const;
template <>
bool RecordValue::get<bool>() const;

template <typename T>
T RecordValue::get() const {
    static_assert(std::is_arithmetic_v<T>);
    switch (kind()) {
    case Kind::Signed: return static_cast<T>(std::get<std::int64_t>(value_));
    case Kind::Unsigned: return static_cast<T>(std::get<std::uint64_t>(value_));
    case Kind::Fraction: return static_cast<T>(std::get<double>(value_));
    default: throw std::domain_error("a number is expected");
    }
}

// The document of `text`, or why it is none: "it is not JSON (parse error at
// line 3, column 5: Invalid value.)", where the parser stopped. Nested deeper
// than any record is none either, so that nothing walking it runs out of
// stack.
struct ParsedRecord {
    RecordValue document;
    std::string problem;  // empty when parsed
};
ParsedRecord ParseRecordDocument(std::string_view text);

// The same value as a document of the library.
nlohmann::ordered_json ToJson(const RecordValue& value);

}  // namespace game

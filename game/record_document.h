#pragma once

// The record's JSON as its reader walks it: parsed by the JSON library's
// event parser straight into plain values, whose objects keep their members
// sorted by key. A record of a thousand runs is read every time a window or
// a command starts; a full document of the library costs several times the
// parse itself in allocations, and the record's checks want its objects'
// keys in order anyway.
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
    static RecordValue Boolean(bool value);
    static RecordValue Signed(std::int64_t value);
    static RecordValue Unsigned(std::uint64_t value);
    static RecordValue Fraction(double value);
    static RecordValue Text(std::string value);
    static RecordValue List(std::vector<RecordValue> elements);
    // Members in any order; a key given twice keeps its last value.
    static RecordValue Object(std::vector<Member> members);

    Kind kind() const { return kind_; }
    bool is_null() const { return kind_ == Kind::Null; }
    bool is_boolean() const { return kind_ == Kind::Boolean; }
    bool is_object() const { return kind_ == Kind::Object; }
    bool is_array() const { return kind_ == Kind::List; }
    bool is_string() const { return kind_ == Kind::Text; }
    bool is_number() const { return is_number_integer() || kind_ == Kind::Fraction; }
    bool is_number_integer() const { return kind_ == Kind::Signed || kind_ == Kind::Unsigned; }
    bool is_number_unsigned() const { return kind_ == Kind::Unsigned; }

    // A text's, a number's or a truth's value; std::domain_error for a
    // value of another kind.
    template <typename T>
    T get() const;

    // A text's bytes, empty for any other value.
    const std::string& text() const { return text_; }
    // A list's elements or an object's members; 0 for any other value.
    std::size_t size() const { return is_object() ? members_.size() : elements_.size(); }
    // A list's element.
    const RecordValue& operator[](std::size_t i) const { return elements_[i]; }
    // The members of an object, sorted by key.
    const std::vector<Member>& Members() const { return members_; }

    const_iterator begin() const;
    const_iterator end() const;
    // An object's member; end() when there is none.
    const_iterator find(std::string_view key) const;
    // An object's member; std::out_of_range when there is none.
    const RecordValue& at(std::string_view key) const;

    // The value as JSON text, compact, with every object's keys in order.
    std::string dump() const;

private:
    Kind kind_ = Kind::Null;
    union {
        bool boolean_;
        std::int64_t signed_;
        std::uint64_t unsigned_;
        double fraction_ = 0;
    };
    std::string text_;
    std::vector<RecordValue> elements_;
    std::vector<Member> members_;
};

template <>
std::string RecordValue::get<std::string>() const;
template <>
bool RecordValue::get<bool>() const;

template <typename T>
T RecordValue::get() const {
    static_assert(std::is_arithmetic_v<T>);
    switch (kind_) {
    case Kind::Signed: return static_cast<T>(signed_);
    case Kind::Unsigned: return static_cast<T>(unsigned_);
    case Kind::Fraction: return static_cast<T>(fraction_);
    default: throw std::domain_error("a number is expected");
    }
}

// The document of `text`, or the JSON library's own account of why it is
// none ("parse error at line 3, column 5: ..."). Nested deeper than any
// record is none either, so that nothing walking it runs out of stack.
struct ParsedRecord {
    RecordValue document;
    std::string problem;  // empty when parsed
};
ParsedRecord ParseRecordDocument(std::string_view text);

// The same value as a document of the library.
nlohmann::ordered_json ToJson(const RecordValue& value);

}  // namespace game

#include "game/record_check.h"

#include "game/content_hash.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace game {

namespace {

using Json = nlohmann::ordered_json;

// A text as the library's compact dump writes it: a quote and a backslash
// escaped by a backslash, as in every entry's name; the rare control
// characters left to the library itself.
void AppendText(std::string& out, const std::string& text) {
    const std::size_t start = out.size();
    out += '"';
    std::size_t plain = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        if (c < 0x20) {
            out.resize(start);
            out += Json(text).dump();
            return;
        }
        out.append(text, plain, i - plain);
        out += '\\';
        out += static_cast<char>(c);
        plain = i + 1;
    }
    out.append(text, plain);
    out += '"';
}

template <typename Number>
void AppendNumber(std::string& out, Number number) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    out.append(digits, end);
}

// `value` as the library's compact dump writes it once its objects keep
// their keys in order, without copying it into such a form: `skipped` is
// the one key of the outermost object that is left out.
void AppendSorted(std::string& out, const Json& value, const std::string* skipped) {
    switch (value.type()) {
    case Json::value_t::object: {
        std::vector<const Json::object_t::value_type*> members;
        members.reserve(value.size());
        for (const auto& member : value.get_ref<const Json::object_t&>())
            if (!skipped || member.first != *skipped) members.push_back(&member);
        std::sort(members.begin(), members.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
        out += '{';
        for (std::size_t i = 0; i < members.size(); ++i) {
            if (i > 0) out += ',';
            AppendText(out, members[i]->first);
            out += ':';
            AppendSorted(out, members[i]->second, nullptr);
        }
        out += '}';
        return;
    }
    case Json::value_t::array: {
        out += '[';
        bool first = true;
        for (const Json& element : value) {
            if (!first) out += ',';
            first = false;
            AppendSorted(out, element, nullptr);
        }
        out += ']';
        return;
    }
    case Json::value_t::string: return AppendText(out, value.get_ref<const std::string&>());
    case Json::value_t::number_unsigned: return AppendNumber(out, value.get<std::uint64_t>());
    case Json::value_t::number_integer: return AppendNumber(out, value.get<std::int64_t>());
    default:
        // null, true, false, and numbers with a fraction, as the library
        // writes them.
        out += value.dump();
        return;
    }
}

// The same for a value as the record is read into, whose objects keep
// their keys in order already.
void AppendSorted(std::string& out, const RecordValue& value, const std::string* skipped) {
    switch (value.kind()) {
    case RecordValue::Kind::Object: {
        out += '{';
        bool first = true;
        for (const RecordValue::Member& member : value.Members()) {
            if (skipped && member.first == *skipped) continue;
            if (!first) out += ',';
            first = false;
            AppendText(out, member.first);
            out += ':';
            AppendSorted(out, member.second, nullptr);
        }
        out += '}';
        return;
    }
    case RecordValue::Kind::List: {
        out += '[';
        bool first = true;
        for (const RecordValue& element : value) {
            if (!first) out += ',';
            first = false;
            AppendSorted(out, element, nullptr);
        }
        out += ']';
        return;
    }
    case RecordValue::Kind::Text: return AppendText(out, value.text());
    case RecordValue::Kind::Unsigned: return AppendNumber(out, value.get<std::uint64_t>());
    case RecordValue::Kind::Signed: return AppendNumber(out, value.get<std::int64_t>());
    case RecordValue::Kind::Null: out += "null"; return;
    case RecordValue::Kind::Boolean: out += value.get<bool>() ? "true" : "false"; return;
    case RecordValue::Kind::Fraction: out += Json(value.get<double>()).dump(); return;
    }
}

template <typename Value>
std::string CheckOfValue(const Value& object) {
    static const std::string kCheck = "check";
    std::string text;
    text.reserve(1024);
    AppendSorted(text, object, &kCheck);
    ContentHasher hasher;
    hasher.Add(text.data(), text.size());
    return hasher.Result().hash.Hex();
}

}  // namespace

std::string RecordCheckOf(const Json& object) { return CheckOfValue(object); }

std::string RecordCheckOf(const RecordValue& object) { return CheckOfValue(object); }

}  // namespace game

#pragma once

// The "check" every object of the record carries: the hash of the object
// without its check, written as compact JSON with its keys in order, so that
// an object changed by hand is told from one these tools wrote, whatever the
// file's spacing and order of keys.

#include "game/record_document.h"

#include <nlohmann/json.hpp>

#include <string>

namespace game {

// 32 lower-case hex digits; the same for an object as it is written and as
// it is read back.
std::string RecordCheckOf(const nlohmann::ordered_json& object);
std::string RecordCheckOf(const RecordValue& object);

}  // namespace game

#pragma once

#include "fixtures/bytes.h"

#include <gtest/gtest.h>

namespace test_support {

// Equal, or the first differing offset and the lengths.
testing::AssertionResult SameBytes(const fixtures::Bytes& expected, const fixtures::Bytes& actual);

}  // namespace test_support

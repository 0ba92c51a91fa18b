/*
 * Compares two byte buffers for a gtest assertion and, when they differ, reports unequal lengths
 * and the first offset where they part.
 */
#include "tests/support/same_bytes.h"

#include <algorithm>

namespace test_support {

testing::AssertionResult SameBytes(const fixtures::Bytes& expected, const fixtures::Bytes& actual) {
    if (expected == actual) return testing::AssertionSuccess();
    auto result = testing::AssertionFailure();
    if (expected.size() != actual.size())
        result << "length " << actual.size() << ", expected " << expected.size() << "; ";
    // The four-iterator form stops at the shorter end: {1, 2} against {1, 2, 3} gives offset 2,
    // with no pair of byte values to print.
    auto [e, a] = std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
    const auto at = static_cast<std::size_t>(e - expected.begin());
    result << "first difference at offset " << at;
    if (e != expected.end() && a != actual.end())
        result << ": " << int(*a) << ", expected " << int(*e);
    return result;
}

}  // namespace test_support

// Reading the number that a text begins with, as the C library's atoi does,
// without its overflow.
#pragma once

#include <climits>
#include <cstdint>
#include <string>

namespace korvanto {
namespace sft {

// Leading white space, an optional sign, then decimal digits up to the first
// other byte; 0 when there are none. Clamped to the int64 range.
int64_t LeadingInteger(const std::string& text);

// The int nearest to value: totals, weights and positions saturate at the
// int range instead of overflowing. Inline: every vote and weight goes
// through it.
inline int ClampToInt(int64_t value) {
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

// a + b and a - b, saturating at the int range as ClampToInt does: every
// vote and most weights are two ints, for which the processor's overflow
// flag answers without widening.
inline int SaturatingAdd(int a, int b) {
    int sum;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? INT_MAX : INT_MIN;
}

inline int SaturatingSubtract(int a, int b) {
    int difference;
    if (!__builtin_sub_overflow(a, b, &difference)) return difference;
    return b < 0 ? INT_MAX : INT_MIN;
}

}  // namespace sft
}  // namespace korvanto

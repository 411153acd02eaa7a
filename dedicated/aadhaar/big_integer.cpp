#include "dedicated/aadhaar/big_integer.h"

#include <algorithm>

namespace korvanto {
namespace sftv {

namespace {

constexpr uint32_t kGroupBase = 1000000000u;
constexpr size_t kGroupDigits = 9;

bool AllDigits(const std::string& text, size_t from) {
    return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

uint32_t GroupValue(const std::string& text, size_t from, size_t count) {
    uint32_t value = 0;
    for (size_t i = from; i < from + count; ++i) value = value * 10 + static_cast<uint32_t>(text[i] - '0');
    return value;
}

// words holds the number least significant word first.
void MultiplyAdd(std::vector<uint32_t>& words, uint32_t factor, uint32_t addend) {
    uint64_t carry = addend;
    for (auto& word : words) {
        const uint64_t product = uint64_t{word} * factor + carry;
        word = static_cast<uint32_t>(product);
        carry = product >> 32;
    }
    if (carry != 0) words.push_back(static_cast<uint32_t>(carry));
}

int LeadingZeroBits(uint32_t word) {
    int count = 0;
    for (uint32_t mask = 0x80000000u; mask != 0 && (word & mask) == 0; mask >>= 1) ++count;
    return count;
}

}  // namespace

BigInteger BigInteger::FromDecimal(const std::string& text) {
    BigInteger number;
    size_t first = 0;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        if (text[0] == '-') number.signum = -1;
        first = 1;
    }
    if (first == text.size() || !AllDigits(text, first)) {
        number.signum = 1;
        return number;
    }

    const size_t digitCount = text.size() - first;
    size_t groupLength = digitCount % kGroupDigits;
    if (groupLength == 0) groupLength = kGroupDigits;
    std::vector<uint32_t> words;  // least significant first while building
    words.reserve(digitCount / kGroupDigits + 2);
    for (size_t pos = first; pos < text.size(); pos += groupLength, groupLength = kGroupDigits)
        MultiplyAdd(words, kGroupBase, GroupValue(text, pos, groupLength));

    while (!words.empty() && words.back() == 0) words.pop_back();
    number.magnitude.assign(words.rbegin(), words.rend());
    if (number.magnitude.empty()) number.signum = 1;
    return number;
}

bool BigInteger::IsPowerOfTwo() const {
    if (magnitude.empty()) return false;
    const uint32_t top = magnitude.front();
    if ((top & (top - 1)) != 0) return false;
    return std::all_of(magnitude.begin() + 1, magnitude.end(), [](uint32_t w) { return w == 0; });
}

int64_t BigInteger::BitLength() {
    if (cachedBitLength == 0) {
        int64_t bits = 0;
        if (!magnitude.empty()) {
            bits = 32 * static_cast<int64_t>(magnitude.size()) - LeadingZeroBits(magnitude.front());
            if (signum < 0 && IsPowerOfTwo()) --bits;
        }
        cachedBitLength = bits + 1;
    }
    return cachedBitLength - 1;
}

uint32_t BigInteger::WordFromLeastSignificant(size_t index) const {
    return index < magnitude.size() ? magnitude[magnitude.size() - 1 - index] : 0;
}

std::string BigInteger::ToBytes() {
    const size_t byteCount = static_cast<size_t>(BitLength() / 8 + 1);
    std::string bytes(byteCount, '\0');
    for (size_t i = 0; i < byteCount; ++i) {
        const uint32_t word = WordFromLeastSignificant(i / 4);
        bytes[byteCount - 1 - i] = static_cast<char>((word >> (8 * (i % 4))) & 0xFF);
    }
    if (signum < 0) {
        // Two's complement: invert, then add one from the least significant byte.
        for (auto& b : bytes) b = static_cast<char>(~static_cast<unsigned char>(b));
        for (size_t i = byteCount; i-- > 0;) {
            const auto incremented = static_cast<unsigned char>(static_cast<unsigned char>(bytes[i]) + 1);
            bytes[i] = static_cast<char>(incremented);
            if (incremented != 0) break;
        }
    }
    return bytes;
}

}  // namespace sftv
}  // namespace korvanto

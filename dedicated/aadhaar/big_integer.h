// Arbitrary-size integer, just enough to turn the decimal number of a secure
// QR code back into the bytes it was made from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvanto {
namespace sftv {

class BigInteger {
public:
    // An optionally signed decimal text. Anything else (a sign alone, a sign
    // after the first byte, any other byte) gives zero.
    static BigInteger FromDecimal(const std::string& text);

    int Signum() const { return signum; }
    // Bits up to and including the highest set bit of the magnitude; for a
    // negative power of two one less, as two's complement needs.
    int64_t BitLength();
    // Big-endian two's complement in BitLength() / 8 + 1 bytes, so a positive
    // number whose bit length is a multiple of 8 starts with a 0x00 byte.
    std::string ToBytes();

private:
    bool IsPowerOfTwo() const;
    uint32_t WordFromLeastSignificant(size_t index) const;

    int signum = 1;
    // 0 until computed, else bit length + 1.
    int64_t cachedBitLength = 0;
    // Most significant word first, no leading zero word; empty for zero.
    std::vector<uint32_t> magnitude;
};

}  // namespace sftv
}  // namespace korvanto

#include "dedicated/aadhaar/big_integer.h"

#include <gtest/gtest.h>
#include <openssl/bn.h>

#include <memory>
#include <random>
#include <string>

using korvanto::sftv::BigInteger;

namespace {

std::string Hex(const std::string& bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (const char c : bytes) {
        hex += kDigits[static_cast<unsigned char>(c) >> 4];
        hex += kDigits[static_cast<unsigned char>(c) & 0x0F];
    }
    return hex;
}

// The bytes of a non-negative number with the leading zero byte that keeps
// a set top bit positive.
std::string ReferenceBytes(const std::string& decimal) {
    BIGNUM* raw = nullptr;
    BN_dec2bn(&raw, decimal.c_str());
    std::unique_ptr<BIGNUM, void (*)(BIGNUM*)> number(raw, BN_free);
    std::string bytes(static_cast<size_t>(BN_num_bytes(number.get())), '\0');
    BN_bn2bin(number.get(), reinterpret_cast<unsigned char*>(&bytes[0]));
    if (bytes.empty() || (static_cast<unsigned char>(bytes[0]) & 0x80) != 0) bytes.insert(0, 1, '\0');
    return bytes;
}

}  // namespace

TEST(BigInteger, DecimalToTwosComplementBytes) {
    struct Case {
        const char* decimal;
        const char* hex;
        int64_t bitLength;
    } cases[] = {
        {"0", "00", 0},
        {"", "00", 0},
        {"000", "00", 0},
        {"1", "01", 1},
        {"127", "7F", 7},
        // A set top bit needs a leading zero byte to stay positive.
        {"128", "0080", 8},
        {"255", "00FF", 8},
        {"256", "0100", 9},
        {"000123", "7B", 7},
        // Group boundaries of the nine-digit reading.
        {"999999999", "3B9AC9FF", 30},
        {"1000000000", "3B9ACA00", 30},
        // Word boundaries.
        {"4294967295", "00FFFFFFFF", 32},
        {"4294967296", "0100000000", 33},
        {"18446744073709551616", "010000000000000000", 65},
        {"+5", "05", 3},
        {"-1", "FF", 0},
        {"-128", "80", 7},
        {"-129", "FF7F", 8},
        {"-256", "FF00", 8},
        {"-4294967296", "FF00000000", 32},
        // Anything but one leading sign and digits is zero.
        {"+", "00", 0},
        {"-", "00", 0},
        {"--1", "00", 0},
        {"1-2", "00", 0},
        {"12a", "00", 0},
        {"-0", "00", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.decimal);
        BigInteger number = BigInteger::FromDecimal(c.decimal);
        EXPECT_EQ(number.BitLength(), c.bitLength);
        EXPECT_EQ(Hex(number.ToBytes()), c.hex);
        // The cached length answers the same.
        EXPECT_EQ(number.BitLength(), c.bitLength);
    }
}

TEST(BigInteger, AgreesWithOpensslOnLongNumbers) {
    std::mt19937 random(20261212);
    for (int i = 0; i < 300; ++i) {
        std::string decimal(1 + random() % 400, '0');
        for (auto& digit : decimal) digit = static_cast<char>('0' + random() % 10);
        SCOPED_TRACE(decimal);
        EXPECT_EQ(Hex(BigInteger::FromDecimal(decimal).ToBytes()), Hex(ReferenceBytes(decimal)));
    }
}

// Builds secure QR numbers the way the issuing side does: a payload of
// 0xFF-separated fields and binary tail, gzipped, read as one big number.
#pragma once

#include <openssl/bn.h>
#include <openssl/crypto.h>
#include <zlib.h>

#include <memory>
#include <string>
#include <vector>

namespace sftv_test {

inline std::string Pattern(size_t size, unsigned char first) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(first + i);
    return bytes;
}

struct AadhaarPayload {
    std::string indicator = "3";
    std::vector<std::string> fields = {
        "123420190101123456789", "Asha Rao", "01-01-1990", "F", "D/O Ravi Rao", "Bengaluru",
        "Near Temple", "12", "Indiranagar", "560038", "Indiranagar", "Karnataka", "100 Feet Road",
        "Bengaluru East", "Bengaluru"};
    // A photo holds 0xFF bytes; they must not count as separators.
    std::string photo = std::string("\xFF\xD8\xFF\xE0JFIF\x00\xFF\xFF", 11);
    // Whatever hashes the indicator announces, in order: e-mail, then mobile.
    std::string hashes = std::string(32, '\x11') + std::string(32, '\x22');
    std::string signature = Pattern(256, 0x80);

    std::string Bytes() const {
        std::string bytes = indicator;
        for (const auto& field : fields) bytes += '\xFF' + field;
        bytes += '\xFF';
        return bytes + photo + hashes + signature;
    }
};

inline std::string Gzip(const std::string& data) {
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, static_cast<uLong>(data.size())) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// The bytes as one unsigned big-endian number, in decimal.
inline std::string ToDecimal(const std::string& bytes) {
    std::unique_ptr<BIGNUM, void (*)(BIGNUM*)> number(
        BN_bin2bn(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()), nullptr),
        BN_free);
    char* text = BN_bn2dec(number.get());
    std::string decimal(text);
    OPENSSL_free(text);
    return decimal;
}

inline std::string QrNumber(const std::string& payloadBytes) { return ToDecimal(Gzip(payloadBytes)); }

}  // namespace sftv_test

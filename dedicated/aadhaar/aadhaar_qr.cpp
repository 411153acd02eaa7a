#include "dedicated/aadhaar/aadhaar_qr.h"

#include "common/base64.h"
#include "dedicated/aadhaar/big_integer.h"
#include "dedicated/aadhaar/gzip_inflate.h"
#include "dedicated/aadhaar/pvc_record.h"

#include <map>
#include <vector>

namespace korvanto {
namespace sftv {

namespace {

constexpr unsigned char kSeparator = 0xFF;
// Separators after the indicator and the 15 text fields; later 0xFF bytes
// belong to the photo, the hashes or the signature.
constexpr size_t kSeparatorCount = 16;
constexpr size_t kHashSize = 32;
constexpr size_t kSignatureSize = 256;

// Text fields 1 to 15, in payload order.
const char* const kFieldNames[kSeparatorCount - 1] = {
    "referenceId", "name", "dob",   "gender", "co",     "dist",    "lm",  "house",
    "loc",         "pc",   "po",    "state",  "street", "subdist", "vtc",
};

struct Span {
    size_t begin = 0;
    size_t end = 0;
};

// The binary tail after the text fields, as the indicator lays it out.
struct Tail {
    Span photo;
    bool hasEmailHash = false;
    Span emailHash;
    bool hasMobileHash = false;
    Span mobileHash;
    Span signature;
};

std::vector<size_t> FindSeparators(const std::string& data) {
    std::vector<size_t> positions;
    for (size_t i = 0; i < data.size() && positions.size() < kSeparatorCount; ++i)
        if (static_cast<unsigned char>(data[i]) == kSeparator) positions.push_back(i);
    return positions;
}

// False when the data is too short for the spans the indicator asks for.
bool LayOutTail(const std::string& indicator, size_t size, size_t photoBegin, Tail& tail) {
    if (size < kSignatureSize) return false;
    tail.signature = {size - kSignatureSize, size};
    if (indicator.size() != 1 || indicator[0] < '0' || indicator[0] > '3') return true;

    // '1' announces the e-mail hash, '2' the mobile hash, '3' both.
    const int bits = indicator[0] - '0';
    tail.hasEmailHash = (bits & 1) != 0;
    tail.hasMobileHash = (bits & 2) != 0;
    const size_t hashBytes = kHashSize * ((tail.hasEmailHash ? 1 : 0) + (tail.hasMobileHash ? 1 : 0));
    if (tail.signature.begin < hashBytes || tail.signature.begin - hashBytes < photoBegin) return false;

    size_t next = tail.signature.begin - hashBytes;
    tail.photo = {photoBegin, next};
    if (tail.hasEmailHash) {
        tail.emailHash = {next, next + kHashSize};
        next += kHashSize;
    }
    if (tail.hasMobileHash) tail.mobileHash = {next, next + kHashSize};
    return true;
}

std::string Bytes(const std::string& data, Span span) {
    return data.substr(span.begin, span.end - span.begin);
}

// False only when the encoder could not get its buffer.
bool Base64Encode(const std::string& data, Span span, std::string& text) {
    text.clear();
    if (span.end == span.begin) return true;
    CBase64 codec;
    const unsigned int length = codec.Encode(reinterpret_cast<const unsigned char*>(data.data()) + span.begin,
                                             static_cast<unsigned int>(span.end - span.begin));
    if (length == 0 || !codec.GetText()) return false;
    text.assign(codec.GetText(), length);
    return true;
}

}  // namespace

int ConvertAadhaarQr(const std::string& digits, std::string& record) {
    std::string data;
    if (!InflateGzip(BigInteger::FromDecimal(digits).ToBytes(), data)) return kAadhaarConversionFailed;

    const std::vector<size_t> separators = FindSeparators(data);
    if (separators.size() < kSeparatorCount) return kAadhaarConversionFailed;

    std::map<std::string, std::string> attributes;
    const std::string indicator = Latin1ToUtf8(data, 0, separators[0]);
    attributes["Email_mobile_present_bit_indicator_value"] = indicator;

    Tail tail;
    if (!LayOutTail(indicator, data.size(), separators.back() + 1, tail)) return kAadhaarConversionFailed;
    attributes["email"] = tail.hasEmailHash ? ToHexUpper(Bytes(data, tail.emailHash)) : "";
    attributes["m"] = tail.hasMobileHash ? ToHexUpper(Bytes(data, tail.mobileHash)) : "";
    if (!Base64Encode(data, tail.photo, attributes["i"])) return kAadhaarConversionFailed;
    if (!Base64Encode(data, tail.signature, attributes["s"])) return kAadhaarConversionFailed;

    for (size_t k = 1; k < kSeparatorCount; ++k)
        attributes[kFieldNames[k - 1]] = Latin1ToUtf8(data, separators[k - 1] + 1, separators[k]);

    record = WritePvcXml(attributes);
    return 0;
}

}  // namespace sftv
}  // namespace korvanto

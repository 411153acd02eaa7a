#include "common/base64.h"

#include <array>
#include <cstdlib>
#include <cstring>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Byte value to six-bit value. Unknown bytes are 0xFE and '=' is 0xFF; a byte
// with the high bit set decodes as the character without it. Built at compile
// time, so concurrent first decodes need no lock.
constexpr std::array<unsigned char, 256> MakeDecodeTable() {
    std::array<unsigned char, 256> table{};
    for (auto& v : table) v = 0xFE;
    for (int i = 0; i < 64; ++i) {
        const auto c = static_cast<unsigned char>(kAlphabet[i]);
        table[c] = static_cast<unsigned char>(i);
        table[c + 0x80] = static_cast<unsigned char>(i);
    }
    table['='] = 0xFF;
    table['=' + 0x80] = 0xFF;
    return table;
}

constexpr std::array<unsigned char, 256> base64DecodeTable = MakeDecodeTable();

// Size of a new buffer for n bytes: n rounded down to 4096 plus 4096, so
// always more than n; 0 when that does not fit in 32 bits.
uint64_t RoundedCapacity(uint64_t n) {
    const uint64_t size = (n & ~uint64_t{0xFFF}) + 4096;
    return size > UINT32_MAX ? 0 : size;
}

// Replaces buffer with a zeroed one for n bytes unless it is large enough.
template <class T>
void Reserve(T*& buffer, uint32_t& capacity, uint32_t& length, uint64_t n) {
    if (capacity >= n) {
        length = 0;
        return;
    }
    std::free(buffer);
    buffer = nullptr;
    capacity = 0;
    length = 0;
    const uint64_t size = RoundedCapacity(n);
    if (size == 0) return;
    buffer = static_cast<T*>(std::calloc(size, 1));
    if (buffer) capacity = static_cast<uint32_t>(size);
}

}  // namespace

CBase64::~CBase64() {
    if (!binaryBorrowed) std::free(binary);
    std::free(text);
}

void CBase64::EncodeCString(const char* s) {
    if (!s) return;
    Encode(reinterpret_cast<const unsigned char*>(s), static_cast<unsigned int>(std::strlen(s)));
}

unsigned int CBase64::Encode(const unsigned char* data, unsigned int len) {
    if (!binaryBorrowed) std::free(binary);
    binaryCapacity = 0;
    // The input is read in place for the duration of the call.
    binary = const_cast<unsigned char*>(data);
    binaryBorrowed = true;
    binaryLength = len;

    const uint64_t wanted = 2 * uint64_t{len};
    if (wanted <= UINT32_MAX) ReserveText(static_cast<unsigned int>(wanted));
    const bool haveText = wanted <= UINT32_MAX && text != nullptr;
    if (haveText) {
        Group group{};
        unsigned int i = 0;
        for (; i + 3 <= len; i += 3) {
            std::memcpy(group.data, data + i, 3);
            group.data[3] = 0;
            group.count = 3;
            EncodeGroup(&group, text + textLength);
            textLength += 4;
        }
        if (i < len) {
            const unsigned int rest = len - i;
            std::memset(group.data, 0, sizeof group.data);
            std::memcpy(group.data, data + i, rest);
            group.count = static_cast<unsigned char>(rest);
            EncodeGroup(&group, text + textLength);
            textLength += 4;
        }
        text[textLength] = '\0';
    }
    binary = nullptr;
    binaryBorrowed = false;
    binaryLength = 0;
    return haveText ? textLength : 0;
}

void CBase64::DecodeCString(const char* s) {
    if (!s) return;
    Decode(s, static_cast<unsigned int>(std::strlen(s)));
}

void CBase64::Decode(const char* input, unsigned int len) {
    SetText(input, len);
    const uint32_t n = textLength;
    ReserveBinary(len);
    if (!binary) {
        binaryLength = 0;
        return;
    }
    Group group{};
    group.count = 4;
    uint32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        for (int k = 0; k < 4; ++k) {
            unsigned char v = base64DecodeTable[static_cast<unsigned char>(text[i + k])];
            // Padding counts as zero only where padding may stand.
            if (k >= 2 && v == 0xFF) v = 0;
            group.data[k] = v;
        }
        DecodeGroup(&group, binary + binaryLength);
        binaryLength += 3;
    }
    const uint32_t rest = n - i;
    if (rest > 0) {
        std::memset(group.data, 0, sizeof group.data);
        for (uint32_t k = 0; k < rest; ++k) {
            const unsigned char v = base64DecodeTable[static_cast<unsigned char>(text[i + k])];
            group.data[k] = v == 0xFF ? 0 : v;
        }
        group.count = static_cast<unsigned char>(rest);
        DecodeGroup(&group, binary + binaryLength);
        binaryLength += rest - 1;
    }
    // Every '=' of the input shortens the result, wherever it stood.
    for (unsigned int k = 0; k < len; ++k)
        if (input[k] == '=' && binaryLength > 0) --binaryLength;
}

unsigned char* CBase64::GetBinary() { return binary; }

unsigned char* CBase64::GetBinaryAndLength(unsigned int* len) {
    if (len) *len = binaryLength;
    return binary;
}

char* CBase64::GetText() {
    if (!text) return nullptr;
    const size_t s = std::strlen(text);
    // A very large text gives back the slack of its buffer.
    if (textCapacity > s + 1 && s > 0x800000) {
        char* trimmed = static_cast<char*>(std::malloc(s + 1));
        if (trimmed) {
            std::memcpy(trimmed, text, s + 1);
            std::free(text);
            text = trimmed;
            textCapacity = static_cast<uint32_t>(s + 1);
        }
    }
    return text;
}

void CBase64::ReserveText(unsigned int n) { Reserve(text, textCapacity, textLength, n); }

void CBase64::ReserveBinary(unsigned int n) {
    if (binaryBorrowed) {
        binary = nullptr;
        binaryBorrowed = false;
    }
    Reserve(binary, binaryCapacity, binaryLength, n);
}

void CBase64::SetText(const char* src, unsigned int n) {
    ReserveText(n);
    if (!text) return;
    for (unsigned int i = 0; i < n; ++i)
        if (!IsSkippable(src[i])) text[textLength++] = src[i];
}

void CBase64::SetBinary(const unsigned char* src, unsigned int n) {
    ReserveBinary(n);
    if (!binary) return;
    if (n) std::memcpy(binary, src, n);
    binaryLength = n;
}

void CBase64::EncodeGroup(const Group* in, char* out) {
    unsigned char sextets[4];
    SplitToSextets(sextets, in->data);
    for (int i = 0; i < 4; ++i) out[i] = kAlphabet[sextets[i]];
    if (in->count == 1) out[2] = out[3] = '=';
    if (in->count == 2) out[3] = '=';
}

int CBase64::DecodeGroup(const Group* in, unsigned char* out) {
    JoinSextets(out, in->data);
    int notFF = 0;
    for (int i = 0; i < 3; ++i)
        if (out[i] != 0xFF) ++notFF;
    return notFF;
}

void CBase64::SplitToSextets(unsigned char* out4, const unsigned char* in3) {
    out4[0] = static_cast<unsigned char>(in3[0] >> 2);
    out4[1] = static_cast<unsigned char>(((in3[0] << 4) | (in3[1] >> 4)) & 63);
    out4[2] = static_cast<unsigned char>(((in3[1] << 2) | (in3[2] >> 6)) & 63);
    out4[3] = static_cast<unsigned char>(in3[2] & 63);
}

void CBase64::JoinSextets(unsigned char* out3, const unsigned char* in4) {
    out3[0] = static_cast<unsigned char>((in4[0] << 2) | ((in4[1] >> 4) & 3));
    out3[1] = static_cast<unsigned char>((in4[1] << 4) | ((in4[2] >> 2) & 15));
    out3[2] = static_cast<unsigned char>((in4[2] << 6) | (in4[3] & 63));
}

int CBase64::IsSkippable(char c) { return (c >= 7 && c <= 13) || c == ' ' ? 1 : 0; }

#include "dedicated/aadhaar/pvc_record.h"

namespace korvanto {
namespace sftv {

std::string Latin1ToUtf8(const std::string& bytes, size_t begin, size_t end) {
    std::string text;
    text.reserve(end > begin ? 2 * (end - begin) : 0);
    for (size_t i = begin; i < end && i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            text += static_cast<char>(b);
        } else {
            text += static_cast<char>(0xC0 | (b >> 6));
            text += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return text;
}

std::string ToHexUpper(const std::string& bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(2 * bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        hex += kDigits[b >> 4];
        hex += kDigits[b & 0x0F];
    }
    return hex;
}

std::string WritePvcXml(const std::map<std::string, std::string>& attributes) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PVC ";
    for (const auto& [name, value] : attributes) {
        xml += name;
        xml += "=\"";
        xml += value;
        xml += "\" ";
    }
    xml += "/>";
    return xml;
}

}  // namespace sftv
}  // namespace korvanto

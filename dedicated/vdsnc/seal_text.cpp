#include "dedicated/vdsnc/seal_text.h"

#include <algorithm>

namespace korvanto {
namespace sftv {

namespace {

const std::string kFieldSplit = "fieldsplit";

std::string SegmentOrEmpty(const std::vector<std::string>& segments, size_t index) {
    return index < segments.size() ? segments[index] : std::string();
}

// No '=' is added: the decoder takes unpadded text as it is.
std::string Base64UrlToStandard(std::string text) {
    std::replace(text.begin(), text.end(), '-', '+');
    std::replace(text.begin(), text.end(), '_', '/');
    return text;
}

}  // namespace

std::vector<std::string> SplitAtFieldSplit(const std::string& text) {
    std::vector<std::string> segments;
    size_t start = 0;
    for (;;) {
        const size_t found = text.find(kFieldSplit, start);
        if (found == std::string::npos) break;
        segments.push_back(text.substr(start, found - start));
        start = found + kFieldSplit.size();
    }
    if (start < text.size()) segments.push_back(text.substr(start));
    return segments;
}

SealParts ReadSealParts(const std::string& text) {
    const std::vector<std::string> segments = SplitAtFieldSplit(text);
    SealParts parts;
    parts.signerCertificate = Base64UrlToStandard(SegmentOrEmpty(segments, 1));
    parts.signature = Base64UrlToStandard(SegmentOrEmpty(segments, 2));
    parts.signedData = SegmentOrEmpty(segments, 3);
    return parts;
}

}  // namespace sftv
}  // namespace korvanto

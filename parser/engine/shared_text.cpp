/*
 * Builds a candidate's text from a byte string, and on assignment narrows the shared stretch
 * instead of copying when the new text lies inside it.
 */
#include "parser/engine/shared_text.h"

#include <cstring>
#include <utility>

namespace korvanto {
namespace sft {

SharedText::SharedText(std::string text) : length_(text.size()) {
    // An empty text keeps source_ null, as the three-argument constructor does.
    if (!text.empty()) source_ = std::make_shared<const std::string>(std::move(text));
}

SharedText& SharedText::operator=(std::string text) {
    if (!KeepStretchOf(text)) *this = SharedText(std::move(text));
    return *this;
}

bool SharedText::KeepStretchOf(const std::string& text) {
    if (text.empty() || text.size() > length_) return false;
    const std::string_view bytes = view();
    // Only the first occurrence of the text's first byte is tried: in "aab", "ab" starts at 0 and
    // fails the compare, so it is copied.
    const size_t at = bytes.find(text.front());
    if (at == std::string_view::npos || text.size() > length_ - at) return false;
    if (std::memcmp(bytes.data() + at, text.data(), text.size()) != 0) return false;
    offset_ += at;
    length_ = text.size();
    return true;
}

}  // namespace sft
}  // namespace korvanto

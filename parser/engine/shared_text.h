// The byte string of a candidate, shared with the text it was cut from.
#pragma once

#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>

namespace korvanto {
namespace sft {

// Separator pairing makes a number of candidates that grows with the square
// of the separator occurrences, each cut from the same text; sharing that
// text keeps a candidate at the size of its positions. The bytes are never
// changed in place: a new text replaces the stretch.
class SharedText {
public:
    SharedText() = default;
    // Implicit: candidates are built and assigned from byte strings.
    SharedText(std::string text);
    // The stretch [offset, offset + length) of source; the caller keeps it
    // inside source. Inline: every cut of a candidate makes one.
    SharedText(std::shared_ptr<const std::string> source, size_t offset, size_t length)
        : source_(length != 0 ? std::move(source) : nullptr), offset_(length != 0 ? offset : 0), length_(length) {}

    // Keeps sharing when text is the stretch of these bytes that starts at
    // the first occurrence of its first byte: a processing step that keeps
    // or trims a value then costs no copy.
    SharedText& operator=(std::string text);

    // Implicit: readers take a candidate's text as a byte string.
    operator std::string() const { return std::string(view()); }
    // Inline: candidates' texts are viewed many times a parse.
    std::string_view view() const {
        return source_ ? std::string_view(source_->data() + offset_, length_) : std::string_view();
    }
    // The stretch [offset, offset + length) of these bytes, sharing them;
    // the caller keeps it inside.
    SharedText Stretch(size_t offset, size_t length) const { return SharedText(source_, offset_ + offset, length); }
    // The same in place: no count of the shared bytes' owners changes
    // unless the stretch becomes empty.
    void Narrow(size_t offset, size_t length) {
        if (length == 0) {
            source_.reset();
            offset_ = 0;
        } else {
            offset_ += offset;
        }
        length_ = length;
    }
    // The same stretch of other bytes, at least as long: no count of owners
    // changes but the two sources'.
    void Rebase(const std::shared_ptr<const std::string>& source) { source_ = source; }
    // The bytes these are a stretch of (null when empty), and where it starts.
    const std::shared_ptr<const std::string>& source() const { return source_; }
    size_t offset() const { return offset_; }
    size_t size() const { return length_; }
    bool empty() const { return length_ == 0; }

private:
    bool KeepStretchOf(const std::string& text);

    std::shared_ptr<const std::string> source_;
    size_t offset_ = 0;
    size_t length_ = 0;
};

// Comparisons with whatever views as bytes: a std::string or a literal would
// otherwise convert both to a view and to a SharedText.
template <typename T>
using IfBytes = std::enable_if_t<std::is_convertible<const T&, std::string_view>::value, bool>;

// Stretches of one source at one place hold the same bytes without reading
// them.
inline bool operator==(const SharedText& a, const SharedText& b) {
    return (a.source() == b.source() && a.offset() == b.offset() && a.size() == b.size()) || a.view() == b.view();
}
inline bool operator!=(const SharedText& a, const SharedText& b) { return !(a == b); }
template <typename T, IfBytes<T> = true>
bool operator==(const SharedText& a, const T& b) {
    return a.view() == std::string_view(b);
}
template <typename T, IfBytes<T> = true>
bool operator==(const T& a, const SharedText& b) {
    return std::string_view(a) == b.view();
}
template <typename T, IfBytes<T> = true>
bool operator!=(const SharedText& a, const T& b) {
    return !(a == b);
}
template <typename T, IfBytes<T> = true>
bool operator!=(const T& a, const SharedText& b) {
    return !(a == b);
}
inline std::ostream& operator<<(std::ostream& out, const SharedText& text) { return out << text.view(); }

}  // namespace sft
}  // namespace korvanto

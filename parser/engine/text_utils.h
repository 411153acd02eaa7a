// Byte-string splitting, the regular expressions that code specifications
// carry, and whole-file reading. Regular expressions are read by the
// ECMAScript grammar with its meaning (bytes are characters, '$' only at the
// very end, '.' matches neither "\n" nor "\r"; see ecma_pattern.h) and
// compiled patterns are cached. A pattern that grammar refuses, or a match
// that hits the engine's limits, simply does not match.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace korvanto {
namespace sft {

// n separators give n + 1 segments, empty ones included.
std::vector<std::string> SplitByChar(const std::string& text, char separator);
// Left to right without overlap; a trailing separator adds no empty segment
// and an empty text gives an empty list. An empty separator gives the text.
std::vector<std::string> SplitByString(const std::string& text, const std::string& separator);
// Whether the pattern matches the whole text.
bool RegexFullMatch(const std::string& text, const std::string& pattern);
// Texts of successive non-empty matches; runs of backslashes in the pattern
// collapse to one first. Each search after the first starts a text of its own.
std::vector<std::string> RegexSearchAll(const std::string& text, const std::string& pattern);
// The same matches as [start, end) byte spans of the text.
std::vector<std::pair<size_t, size_t>> RegexSearchAllSpans(const std::string& text, const std::string& pattern);
// 0, or -1 when the file cannot be opened (or is 2 GiB or larger); the text
// ends at the file's first zero byte.
int ReadWholeFile(const std::string& path, std::string& out);

}  // namespace sft
}  // namespace korvanto

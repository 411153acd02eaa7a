// "ReplaceAll": replace the first occurrence of the search text, then search
// again from the beginning, until none is left. Occurrences that replacements
// create are replaced too, so a rewrite may take many more steps than the
// text has occurrences, or never end.
#pragma once

#include <cstddef>
#include <string>

namespace korvanto {
namespace sft {

// The budget of a rewrite of a text of inputSize bytes: the text may grow to
// at most this many bytes, and the replacements together may write at most
// this many.
size_t ReplaceAllBudget(size_t inputSize);

// The text after the rewrite of search (not empty) by replacement. A step
// that would cross the budget is not taken: the text from before it is the
// result. A replacement that contains the search text can never finish once
// the text holds the search text, and leaves the text unchanged.
std::string ReplaceAllWithin(const std::string& text, const std::string& search, const std::string& replacement,
                             size_t budget);

}  // namespace sft
}  // namespace korvanto

// Reads a regular expression by the ECMAScript grammar, as C++'s std::regex
// reads it with std::regex::ECMAScript, and writes a PCRE2 pattern with the
// same meaning, so that specifications keep ECMAScript's meaning while the
// matching runs on PCRE2.
//
// Texts are bytes and each byte is a character. Where libstdc++ departs from
// ECMAScript the standard's meaning is kept: "\cJ" is the control character
// 10 (libstdc++ reads the letter), "\u0141" is a character no byte equals
// (libstdc++ cuts it to "A"), ranges compare bytes without sign ("[ -\xff]"),
// and a back-reference to a group that did not take part matches the empty
// text (the matcher compiles with PCRE2_MATCH_UNSET_BACKREF). Beyond
// ECMAScript, the grammar accepts what std::regex accepts: "[[:alpha:]]",
// "[[.hyphen.]]" and "[[=a=]]" inside classes, and a quantifier on a
// quantified atom ("a**" repeats "a*"). Beyond the engine's bounds, a
// repeat count above 65,535, groups nested more than 250 deep and more than
// 250 quantifiers on one atom are refused.
#pragma once

#include <optional>
#include <string>

namespace korvanto {
namespace sft {

// The PCRE2 pattern, or nothing when the grammar refuses the pattern. The
// result holds a callout "(?C)" at its start, after every quantifier that
// can repeat more or less, and at the start of every alternative after the
// first: the points where a match attempt starts or resumes after
// backtracking, where the matcher counts its work.
std::optional<std::string> TranslateEcmaPattern(const std::string& pattern);

}  // namespace sft
}  // namespace korvanto

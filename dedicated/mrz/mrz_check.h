// Check digits of machine-readable zones (ICAO 9303): the 7-3-1 weighted sum
// over a field, and the composite texts that the composite check digits of
// TD1, TD2 and TD3 documents cover.
#pragma once

#include <string>
#include <string_view>

namespace korvanto {
namespace sftv {

// 0 when the weighted sum of the text mod 10 equals the check text's leading
// number, else -1.
int VerifyMrzCheckDigit(std::string_view text, std::string_view check);

// Composite check of line 2 of a TD2 (36-byte) or TD3 (44-byte) document;
// -1 for a line too short to hold the composite.
int VerifyTd2Composite(std::string_view line2, std::string_view check);
int VerifyTd3Composite(std::string_view line2, std::string_view check);

// The text that the TD1 composite check digit covers, taken from lines 1 and
// 2 joined without a separator; -1 when the input is shorter than 60 bytes.
int Td1CompositeText(std::string_view lines, std::string& composite);

}  // namespace sftv
}  // namespace korvanto

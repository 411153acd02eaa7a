// Vehicle identification numbers: the check digit (position 9) and the years
// that the model-year code (position 10) can stand for.
#pragma once

#include <string>
#include <string_view>

namespace korvanto {
namespace sftv {

// Result of a VIN check for a text that is not 17 bytes of '0'-'9', 'A'-'Z'.
constexpr int kVinMalformed = -20;

// 0 when the check text matches the weighted sum of the VIN mod 11 ('X' for
// 10, else the check text's leading number), -1 when not, -20 for a text that
// is no VIN.
int VerifyVinCheckDigit(std::string_view text, std::string_view check);

// The years the model-year code in the first byte of `code` stands for, up to
// `currentYear`, as "1980,2010,..." (the first year always); -1 for an empty
// text or a byte that is no model-year code.
int ModelYearsUpTo(std::string_view code, int currentYear, std::string& years);

// ModelYearsUpTo with the current year of the local calendar.
int ModelYears(std::string_view code, std::string& years);

}  // namespace sftv
}  // namespace korvanto

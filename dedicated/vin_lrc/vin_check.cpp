#include "dedicated/vin_lrc/vin_check.h"

#include "dedicated/common/leading_number.h"

#include <array>
#include <cstring>
#include <ctime>

namespace korvanto {
namespace sftv {

namespace {

using VinValueTable = std::array<int, 256>;

// Transliteration of ISO 3779: letters count as the digits of their place in
// runs of nine; I, O and Q are never used in a VIN and count 0.
constexpr VinValueTable BuildVinValueTable() {
    VinValueTable values{};
    for (int c = '0'; c <= '9'; ++c) values[c] = c - '0';
    const char* letters = "ABCDEFGHJKLMNPRSTUVWXYZ";
    const int letterValues[] = {1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 5, 7, 9, 2, 3, 4, 5, 6, 7, 8, 9};
    for (int i = 0; letters[i] != '\0'; ++i) values[static_cast<unsigned char>(letters[i])] = letterValues[i];
    return values;
}

// Ready when the library is loaded; read-only afterwards.
constexpr VinValueTable kVinValues = BuildVinValueTable();

constexpr int kVinLength = 17;
constexpr int kVinWeights[kVinLength] = {8, 7, 6, 5, 4, 3, 2, 10, 0, 9, 8, 7, 6, 5, 4, 3, 2};

// Code i stands for the years 1980 + i + 30k.
const char kModelYearCodes[] = "ABCDEFGHJKLMNPRSTVWXY123456789";
constexpr int kFirstModelYear = 1980;
constexpr int kModelYearCycle = 30;

bool IsVinAlphabet(std::string_view text) {
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))) return false;
    }
    return true;
}

int CurrentLocalYear() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r: the exports must stay re-entrant.
    if (!localtime_r(&now, &local)) return kFirstModelYear;
    return local.tm_year + 1900;
}

}  // namespace

int VerifyVinCheckDigit(std::string_view text, std::string_view check) {
    if (text.size() != kVinLength || !IsVinAlphabet(text)) return kVinMalformed;
    int sum = 0;
    for (int i = 0; i < kVinLength; ++i) sum += kVinValues[static_cast<unsigned char>(text[i])] * kVinWeights[i];
    const int remainder = sum % 11;
    if (remainder == 10) return !check.empty() && check[0] == 'X' ? 0 : -1;
    return LeadingNumber(check) == remainder ? 0 : -1;
}

int ModelYearsUpTo(std::string_view code, int currentYear, std::string& years) {
    // The zero byte ending the code table is no code.
    if (code.empty() || code[0] == '\0') return -1;
    const char* found = std::strchr(kModelYearCodes, code[0]);
    if (!found) return -1;
    const int first = kFirstModelYear + static_cast<int>(found - kModelYearCodes);
    years = std::to_string(first);
    for (int year = first + kModelYearCycle; year <= currentYear; year += kModelYearCycle) {
        years += ',';
        years += std::to_string(year);
    }
    return 0;
}

int ModelYears(std::string_view code, std::string& years) {
    return ModelYearsUpTo(code, CurrentLocalYear(), years);
}

}  // namespace sftv
}  // namespace korvanto

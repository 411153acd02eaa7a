#include "dedicated/mrz/mrz_check.h"

#include "dedicated/common/leading_number.h"

#include <cstdint>
#include <initializer_list>
#include <utility>

namespace korvanto {
namespace sftv {

namespace {

const int kWeights[3] = {7, 3, 1};

// Digits count their value, letters 10 to 35; the filler '<' and every other
// byte count 0.
int MrzValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 0;
}

// The sum of byte values times their weights 7, 3, 1 in turn, over one or
// more stretches, its last decimal digit the check digit.
class WeightedSum {
public:
    void Add(std::string_view text, size_t first, size_t count) {
        const char* bytes = text.data() + first;
        for (size_t i = 0; i < count; ++i) {
            sum_ += static_cast<uint64_t>(MrzValue(bytes[i]) * kWeights[weight_]);
            weight_ = weight_ == 2 ? 0 : weight_ + 1;
            // Reduced now and then so that no text length can overflow it.
            if (sum_ >= kReduceAt) sum_ %= 10;
        }
    }
    bool Matches(std::string_view check) const { return static_cast<int>(sum_ % 10) == LeadingNumber(check); }

private:
    static constexpr uint64_t kReduceAt = uint64_t{1} << 62;
    uint64_t sum_ = 0;
    int weight_ = 0;
};

// Byte ranges [first, last], inclusive, of the text a composite check covers.
using Ranges = std::initializer_list<std::pair<size_t, size_t>>;

std::string Concatenate(std::string_view text, Ranges ranges) {
    std::string joined;
    for (const auto& range : ranges) joined.append(text.substr(range.first, range.second - range.first + 1));
    return joined;
}

// The ranges are weighed as one text, without joining them.
int VerifyComposite(std::string_view line2, size_t minimumLength, Ranges ranges, std::string_view check) {
    if (line2.size() < minimumLength) return -1;
    WeightedSum sum;
    for (const auto& range : ranges) sum.Add(line2, range.first, range.second - range.first + 1);
    return sum.Matches(check) ? 0 : -1;
}

}  // namespace

int VerifyMrzCheckDigit(std::string_view text, std::string_view check) {
    WeightedSum sum;
    sum.Add(text, 0, text.size());
    return sum.Matches(check) ? 0 : -1;
}

int VerifyTd2Composite(std::string_view line2, std::string_view check) {
    // Document number with its check digit, birth date with its check digit,
    // expiry date with its check digit and the optional data.
    return VerifyComposite(line2, 35, {{0, 9}, {13, 19}, {21, 34}}, check);
}

int VerifyTd3Composite(std::string_view line2, std::string_view check) {
    // As TD2, with the personal number and its check digit at 28 to 42.
    return VerifyComposite(line2, 43, {{0, 9}, {13, 19}, {21, 42}}, check);
}

int Td1CompositeText(std::string_view lines, std::string& composite) {
    if (lines.size() < 60) return -1;
    // Line 1 from the document number on; line 2 birth date, expiry date and
    // optional data, each with its check digit, skipping sex and nationality.
    composite = Concatenate(lines, {{5, 29}, {30, 36}, {38, 44}, {48, 58}});
    return 0;
}

}  // namespace sftv
}  // namespace korvanto

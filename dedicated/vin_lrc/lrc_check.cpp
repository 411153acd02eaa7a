#include "dedicated/vin_lrc/lrc_check.h"

namespace korvanto {
namespace sftv {

int VerifyLrc(std::string_view text, std::string_view check) {
    unsigned char lrc = 0;
    for (char c : text) lrc ^= static_cast<unsigned char>(c);
    const unsigned char expected = check.empty() ? 0 : static_cast<unsigned char>(check[0]);
    return lrc == expected ? 0 : -1;
}

}  // namespace sftv
}  // namespace korvanto

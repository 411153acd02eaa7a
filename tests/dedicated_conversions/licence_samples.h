// Hand-built decrypted licence records: section 1 of 0xE0/0xE1-delimited
// texts, section 2 of packed nibbles.
#pragma once

#include <initializer_list>
#include <stdexcept>
#include <string>

namespace sftv_test {

const std::string E0 = "\xE0";
const std::string E1 = "\xE1";
const std::string IdEnd = "\x02";
constexpr int A = 0xA;

// Two nibbles to a byte, high nibble first.
inline std::string Nibbles(std::initializer_list<int> nibbles) {
    if (nibbles.size() % 2 != 0) throw std::logic_error("nibbles come in pairs");
    std::string bytes;
    for (auto it = nibbles.begin(); it != nibbles.end(); it += 2)
        bytes += static_cast<char>((*it << 4) | *(it + 1));
    return bytes;
}

// Codes A and B (with an empty text between), surname, initials, no
// professional permit, countries, restrictions 0 and 1, numbers.
inline std::string TypicalPersonalSection() {
    return "A" + E0 + E0 + "B" + E0 + E1 + "SMITH" + E0 + "J" + E0 + E1 + "ZA" + E0 + "ZA" + E0 + "0" +
           E0 + "1" + E1 + "12345678AB" + E0 + "8001015009087" + IdEnd;
}

// Two issue dates, restriction codes 00, no permit expiry, issue number 01,
// birth, validity from and to, gender 01, one filler nibble.
inline std::string TypicalDateSection() {
    return Nibbles({2, 0, 1, 0, 0, 1, 0, 1, 2, 0, 1, 2, 0, 3, 0, 4, A, A, 0, 0, A, 0, 1,
                    1, 9, 8, 0, 0, 1, 0, 1, 2, 0, 2, 0, 0, 1, 0, 1, 2, 0, 2, 5, 0, 1, 0, 1, 0, 1, 0});
}

const std::string kTypicalRecordJson =
    "{\"birthDate\":\"19800101\",\"driverRestrictionCodes\":\"00\",\"gender\":\"01\","
    "\"idIssuedCountry\":\"ZA\",\"idNumber\":\"8001015009087\",\"idNumberType\":\"2\",\"initials\":\"J\","
    "\"licenseIssueNumber\":\"01\",\"licenseIssuedCountry\":\"ZA\",\"licenseNumber\":\"12345678AB\","
    "\"licenseValidityFrom\":\"20200101\",\"licenseValidityTo\":\"20250101\","
    "\"professionalDrivingPermitCodes\":\"\",\"professionalDrivingPermitExpiryDate\":\"\",\"surname\":\"SMITH\","
    "\"vehicleLicense\":[{\"licenseCodeIssuedDate\":\"20100101\",\"vehicleCode\":\"A\",\"vehicleRestriction\":\"0\"},"
    "{\"licenseCodeIssuedDate\":\"20120304\",\"vehicleCode\":\"B\",\"vehicleRestriction\":\"1\"}]}\n";

}  // namespace sftv_test

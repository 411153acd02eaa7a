#include "KorvantoSifteronVestrel.h"
#include "dedicated/aadhaar/gzip_inflate.h"
#include "tests/dedicated/export_calls.h"
#include "tests/dedicated_conversions/aadhaar_payload.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <string>
#include <vector>

using namespace sftv_test;

namespace {

std::string OpensslBase64(const std::string& bytes) {
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&text[0]),
                                       reinterpret_cast<const unsigned char*>(bytes.data()),
                                       static_cast<int>(bytes.size()));
    text.resize(static_cast<size_t>(length));
    return text;
}

Converted ConvertQr(const std::string& input) { return Convert(SFTV_AADHAAR_PVC_ConvertToString, input); }

// The quoted value of one attribute of a record (values hold no quotes here).
std::string Attribute(const std::string& record, const std::string& name) {
    const std::string opening = " " + name + "=\"";
    const size_t begin = record.find(opening);
    if (begin == std::string::npos) return "<missing>";
    const size_t valueBegin = begin + opening.size();
    return record.substr(valueBegin, record.find('"', valueBegin) - valueBegin);
}

}  // namespace

TEST(AadhaarConversion, WritesTheRecordByteForByte) {
    AadhaarPayload payload;
    payload.hashes = std::string("\x01\x23\x45\x67\x89\xAB\xCD\xEF", 8);
    payload.hashes = payload.hashes + payload.hashes + payload.hashes + payload.hashes;
    const std::string mobile = "\xFE\xDC\xBA\x98\x76\x54\x32\x10";
    payload.hashes += mobile + mobile + mobile + mobile;

    const Converted converted = ConvertQr(QrNumber(payload.Bytes()));

    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PVC "
        "Email_mobile_present_bit_indicator_value=\"3\" co=\"D/O Ravi Rao\" dist=\"Bengaluru\" "
        "dob=\"01-01-1990\" email=\"0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF\" "
        "gender=\"F\" house=\"12\" i=\"" + OpensslBase64(payload.photo) + "\" lm=\"Near Temple\" "
        "loc=\"Indiranagar\" m=\"FEDCBA9876543210FEDCBA9876543210FEDCBA9876543210FEDCBA9876543210\" "
        "name=\"Asha Rao\" pc=\"560038\" po=\"Indiranagar\" referenceId=\"123420190101123456789\" "
        "s=\"" + OpensslBase64(payload.signature) + "\" state=\"Karnataka\" street=\"100 Feet Road\" "
        "subdist=\"Bengaluru East\" vtc=\"Bengaluru\" />";
    EXPECT_EQ(converted.result, 0);
    EXPECT_EQ(converted.output, expected);
    EXPECT_EQ(Attribute(converted.output, "s").size(), 344u);
}

TEST(AadhaarConversion, IndicatorDecidesHashesAndPhoto) {
    const std::string email(32, '\xAA');
    const std::string mobile(32, '\xBB');
    const std::string emailHex(64, 'A');
    const std::string mobileHex(64, 'B');
    const std::string photo = "\xFF\x01\xFF";
    struct Case {
        const char* indicator;
        std::string hashes;
        std::string email;
        std::string m;
        std::string photoBase64;
        std::string indicatorValue;
    } cases[] = {
        {"3", email + mobile, emailHex, mobileHex, "/wH/", "3"},
        {"2", mobile, "", mobileHex, "/wH/", "2"},
        {"1", email, emailHex, "", "/wH/", "1"},
        {"0", "", "", "", "/wH/", "0"},
        // Unknown indicators: whatever follows the fields up to the
        // signature is dropped.
        {"5", email + mobile, "", "", "", "5"},
        {"33", email + mobile, "", "", "", "33"},
        // Latin-1 0xE9 is two bytes in UTF-8, so no longer a one-byte indicator.
        {"\xE9", email + mobile, "", "", "", "\xC3\xA9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.indicatorValue);
        AadhaarPayload payload;
        payload.indicator = c.indicator;
        payload.photo = photo;
        payload.hashes = c.hashes;
        const Converted converted = ConvertQr(QrNumber(payload.Bytes()));
        ASSERT_EQ(converted.result, 0);
        EXPECT_EQ(converted.output.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PVC "
                                         "Email_mobile_present_bit_indicator_value=\"" + c.indicatorValue + "\" co=",
                                         0),
                  0u);
        EXPECT_EQ(Attribute(converted.output, "email"), c.email);
        EXPECT_EQ(Attribute(converted.output, "m"), c.m);
        EXPECT_EQ(Attribute(converted.output, "i"), c.photoBase64);
        EXPECT_EQ(Attribute(converted.output, "s"), OpensslBase64(payload.signature));
        EXPECT_EQ(Attribute(converted.output, "vtc"), "Bengaluru");
    }
}

TEST(AadhaarConversion, TextFieldsAreLatin1WrittenAsUtf8) {
    AadhaarPayload payload;
    payload.fields[1] = "Jos\xE9 M\xFCller";
    payload.fields[14] = "";
    const Converted converted = ConvertQr(QrNumber(payload.Bytes()));
    ASSERT_EQ(converted.result, 0);
    EXPECT_EQ(Attribute(converted.output, "name"), "Jos\xC3\xA9 M\xC3\xBCller");
    EXPECT_EQ(Attribute(converted.output, "vtc"), "");
    const std::string ending = "subdist=\"Bengaluru East\" vtc=\"\" />";
    ASSERT_GE(converted.output.size(), ending.size());
    EXPECT_EQ(converted.output.substr(converted.output.size() - ending.size()), ending);
}

TEST(AadhaarConversion, PhotoMayBeEmptyOrFullOfSeparatorBytes) {
    for (const std::string& photo : {std::string(), std::string(40, '\xFF')}) {
        AadhaarPayload payload;
        payload.photo = photo;
        const Converted converted = ConvertQr(QrNumber(payload.Bytes()));
        ASSERT_EQ(converted.result, 0);
        EXPECT_EQ(Attribute(converted.output, "i"), photo.empty() ? "" : OpensslBase64(photo));
        EXPECT_EQ(Attribute(converted.output, "email"), std::string(64, '1'));
        EXPECT_EQ(Attribute(converted.output, "referenceId"), "123420190101123456789");
    }
}

TEST(AadhaarConversion, LeadingZerosDoNotChangeTheNumber) {
    const std::string number = QrNumber(AadhaarPayload().Bytes());
    const Converted plain = ConvertQr(number);
    const Converted padded = ConvertQr("000" + number);
    ASSERT_EQ(plain.result, 0);
    EXPECT_EQ(padded.result, 0);
    EXPECT_EQ(padded.output, plain.output);
}

TEST(AadhaarConversion, TextThatIsNoNumberComesBackUnchanged) {
    const std::string inputs[] = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PVC name=\"A\" />",
        "12345a",
        "-12345",
        " 12345",
        std::string("123\0" "456", 7),
        "\xFF",
    };
    for (const auto& input : inputs) {
        const Converted converted = ConvertQr(input);
        EXPECT_EQ(converted.result, 0);
        ASSERT_TRUE(converted.hasOutput);
        EXPECT_EQ(converted.output, input);
    }
}

TEST(AadhaarConversion, MalformedPayloadsFailWithoutOutput) {
    AadhaarPayload fifteenSeparators;
    fifteenSeparators.fields.pop_back();
    fifteenSeparators.photo = "photo";

    AadhaarPayload shorterThanSignature;
    shorterThanSignature.indicator = "9";
    shorterThanSignature.photo.clear();
    shorterThanSignature.hashes.clear();
    shorterThanSignature.fields.assign(15, "");
    shorterThanSignature.signature = std::string(200, 'S');

    // Indicator 3 asks for two hashes before the signature, but the data
    // after the last separator only has room for one.
    AadhaarPayload noRoomForHashes;
    noRoomForHashes.photo.clear();
    noRoomForHashes.hashes = std::string(32, 'h');

    const std::string valid = Gzip(AadhaarPayload().Bytes());
    std::string badCrc = valid;
    badCrc[badCrc.size() - 5] = static_cast<char>(badCrc[badCrc.size() - 5] ^ 1);
    const std::string truncated = valid.substr(0, valid.size() - 4);

    struct Case {
        const char* name;
        std::string input;
    } cases[] = {
        {"empty", ""},
        {"zero", "0"},
        {"zeros", "0000"},
        {"not gzip", "12345"},
        {"bad CRC", ToDecimal(badCrc)},
        {"truncated stream", ToDecimal(truncated)},
        {"fifteen separators", QrNumber(fifteenSeparators.Bytes())},
        {"shorter than the signature", QrNumber(shorterThanSignature.Bytes())},
        {"no room for the hashes", QrNumber(noRoomForHashes.Bytes())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        char sentinel[] = "untouched";
        char* output = sentinel;
        int outputLength = 4321;
        int result = -1;
        SFTV_AADHAAR_PVC_ConvertToString(c.input.data(), static_cast<int>(c.input.size()), &output,
                                         &outputLength, &result);
        EXPECT_EQ(result, -200);
        EXPECT_EQ(output, sentinel);
        EXPECT_EQ(outputLength, 4321);
    }
}

TEST(AadhaarConversion, InflatedPayloadIsLimitedToOneMebibyte) {
    const size_t limit = korvanto::sftv::kMaxInflatedSize;
    AadhaarPayload payload;
    payload.indicator = "0";
    payload.hashes.clear();
    payload.photo.clear();
    payload.photo = std::string(limit - payload.Bytes().size(), 'p');
    ASSERT_EQ(payload.Bytes().size(), limit);
    const Converted atLimit = ConvertQr(QrNumber(payload.Bytes()));
    EXPECT_EQ(atLimit.result, 0);

    payload.photo += 'p';
    const Converted overLimit = ConvertQr(QrNumber(payload.Bytes()));
    EXPECT_EQ(overLimit.result, -200);
    EXPECT_FALSE(overLimit.hasOutput);
}

#include "KorvantoSifteronVestrel.h"
#include "dedicated/south_africa/licence_conversion.h"
#include "dedicated/south_africa/licence_decrypt.h"
#include "dedicated/common/openssl_handles.h"
#include "tests/dedicated/export_calls.h"
#include "tests/dedicated_conversions/licence_samples.h"

#include <gtest/gtest.h>
#include <openssl/encoder.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <memory>
#include <string>

using namespace korvanto::sftv;
using namespace sftv_test;

namespace {

constexpr size_t kBlock = 128;

using EncoderPtr = std::unique_ptr<OSSL_ENCODER_CTX, OpenSslDeleter<OSSL_ENCODER_CTX, OSSL_ENCODER_CTX_free>>;

// A key pair of the test's own stands in for the issuer's, whose private half
// is not ours: encrypting with the private key gives blocks that the library
// decrypts with the public key text.
class LicenceKeyTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { key.reset(EVP_RSA_gen(1024)); }
    static void TearDownTestSuite() { key.reset(); }

    static std::string PublicKeyText() {
        EncoderPtr encoder(
            OSSL_ENCODER_CTX_new_for_pkey(key.get(), EVP_PKEY_PUBLIC_KEY, "DER", "type-specific", nullptr));
        unsigned char* der = nullptr;
        size_t derLength = 0;
        if (!encoder || OSSL_ENCODER_to_data(encoder.get(), &der, &derLength) != 1) return "";
        std::string text(4 * ((derLength + 2) / 3) + 1, '\0');
        text.resize(static_cast<size_t>(
            EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&text[0]), der, static_cast<int>(derLength))));
        OPENSSL_free(der);
        return text;
    }

    // The raw RSA operation with either half of the key: private to make
    // cipher blocks, public to predict what a block decrypts to.
    static std::string RawOperation(const std::string& block, bool withPrivateKey) {
        EvpPkeyCtxPtr context(EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr));
        const int init = withPrivateKey ? EVP_PKEY_decrypt_init(context.get()) : EVP_PKEY_encrypt_init(context.get());
        EXPECT_EQ(init, 1);
        EXPECT_EQ(EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_NO_PADDING), 1);
        std::string padded = std::string(kBlock - block.size(), '\0') + block;
        std::string out(kBlock, '\0');
        size_t outLength = out.size();
        const auto* in = reinterpret_cast<const unsigned char*>(padded.data());
        auto* target = reinterpret_cast<unsigned char*>(&out[0]);
        const int done = withPrivateKey ? EVP_PKEY_decrypt(context.get(), target, &outLength, in, padded.size())
                                        : EVP_PKEY_encrypt(context.get(), target, &outLength, in, padded.size());
        EXPECT_EQ(done, 1);
        out.resize(outLength);
        return out;
    }

    // Encrypts 640 bytes of plain data as five blocks and adds a short sixth
    // block of cipher text.
    static std::string EncryptBlocks(const std::string& plain, const std::string& shortBlock) {
        std::string data;
        for (size_t offset = 0; offset < plain.size(); offset += kBlock)
            data += RawOperation(plain.substr(offset, kBlock), true);
        return data + shortBlock;
    }

    static EvpPkeyPtr key;
};

EvpPkeyPtr LicenceKeyTest::key;

// Plain blocks must lie below the modulus, whose top bit is set: they start
// below 0x80.
std::string PlainBlocks(const std::string& start) {
    std::string plain = start + std::string(5 * kBlock - start.size(), '\0');
    for (size_t i = start.size(); i < plain.size(); ++i) plain[i] = static_cast<char>(i % 0x7F);
    return plain;
}

const std::string kShortBlock(74, '\x35');

}  // namespace

TEST_F(LicenceKeyTest, DecryptsEveryBlockInOrderTheShortOneToAFullBlock) {
    ASSERT_TRUE(key);
    const std::string plain = PlainBlocks("\x01\x02\x03");
    const std::string decrypted = DecryptSaLicenceBlocks(EncryptBlocks(plain, kShortBlock), PublicKeyText());
    ASSERT_EQ(decrypted.size(), 6 * kBlock);
    EXPECT_EQ(decrypted.substr(0, 5 * kBlock), plain);
    EXPECT_EQ(decrypted.substr(5 * kBlock), RawOperation(kShortBlock, false));
}

TEST_F(LicenceKeyTest, LeavesOutBlocksThatDoNotDecrypt) {
    const std::string plain = PlainBlocks("");
    std::string data = EncryptBlocks(plain, kShortBlock);
    // Above the modulus: no RSA block.
    data.replace(kBlock, kBlock, std::string(kBlock, '\xFF'));
    const std::string decrypted = DecryptSaLicenceBlocks(data, PublicKeyText());
    ASSERT_EQ(decrypted.size(), 5 * kBlock);
    EXPECT_EQ(decrypted.substr(0, kBlock), plain.substr(0, kBlock));
    EXPECT_EQ(decrypted.substr(kBlock, 3 * kBlock), plain.substr(2 * kBlock));
}

TEST_F(LicenceKeyTest, UnreadableKeyGivesNothing) {
    const std::string data = EncryptBlocks(PlainBlocks("\x01"), kShortBlock);
    const std::string keyText = PublicKeyText();
    for (const std::string& broken : {std::string(), std::string("AAAA"), keyText.substr(0, keyText.size() / 2),
                                      std::string("%%%%") + keyText}) {
        EXPECT_EQ(DecryptSaLicenceBlocks(data, broken), "");
    }
}

TEST_F(LicenceKeyTest, ConvertsAnEncryptedBarcodeToItsRecord) {
    const std::string record = TypicalPersonalSection() + TypicalDateSection();
    const std::string plain = PlainBlocks(std::string("\x01\x02\x03\x04\x05\x02", 6) + std::string(9, '\0') + record);
    const std::string barcode = "HEADER" + EncryptBlocks(plain, kShortBlock);
    ASSERT_EQ(barcode.size(), kSaBarcodeSize);

    std::string json;
    EXPECT_EQ(ConvertSaLicenceBarcode(barcode, PublicKeyText(), json), 0);
    // The walk stops after the gender; the bytes after it are not read.
    EXPECT_EQ(json, kTypicalRecordJson);

    // The same barcode under another key decrypts to noise.
    const std::string wrongHeader = PlainBlocks(std::string(6, '\x09') + record);
    EXPECT_EQ(ConvertSaLicenceBarcode("HEADER" + EncryptBlocks(wrongHeader, kShortBlock), PublicKeyText(), json),
              -1);
    EXPECT_EQ(json, "");
}

TEST(LicenceHeader, AnyOneOfSixBytesIsEnough) {
    struct Case {
        std::string decrypted;
        bool accepted;
    } cases[] = {
        {"", false},
        {std::string(6, '\0'), false},
        {std::string(128, '\0'), false},
        {"\x01", true},
        {std::string("\x00\x02", 2), true},
        {std::string("\x00\x00\x03", 3), true},
        {std::string("\x00\x00\x00\x04", 4), true},
        {std::string("\x00\x00\x00\x00\x05", 5), true},
        {std::string("\x00\x00\x00\x00\x00\x02", 6), true},
        {std::string("\x02\x01\x04\x03\x02\x05", 6), false},
        // A match past the sixth byte does not count.
        {std::string("\x00\x00\x00\x00\x00\x00\x02", 7), false},
    };
    for (const auto& c : cases) EXPECT_EQ(HasLicenceHeader(c.decrypted), c.accepted) << c.decrypted.size();
}

TEST(LicenceBarcodeExport, AnswersOnlyWholeBarcodes) {
    for (const size_t size : {size_t{0}, size_t{6}, size_t{719}, size_t{721}}) {
        const std::string input(size, '\x80');
        char sentinel[] = "untouched";
        char* output = sentinel;
        int outputLength = 4321;
        int result = 1234;
        SFTV_SOUTH_AFRICA_DL_ConvertToString(input.data(), static_cast<int>(input.size()), &output, &outputLength,
                                             &result);
        EXPECT_EQ(result, 1234) << size;
        EXPECT_EQ(output, sentinel);
        EXPECT_EQ(outputLength, 4321);
    }
}

TEST(LicenceBarcodeExport, RefusalsComeWithAnEmptyText) {
    auto barcode = [](size_t highByteAt, unsigned char value) {
        std::string input(kSaBarcodeSize, 'A');
        if (highByteAt < input.size()) input[highByteAt] = static_cast<char>(value);
        return input;
    };
    std::string firstBlockTooLarge(kSaBarcodeSize, '\0');
    firstBlockTooLarge.replace(6, kBlock, std::string(kBlock, '\xFF'));
    struct Case {
        const char* name;
        std::string input;
        int result;
    } cases[] = {
        {"plain text", barcode(kSaBarcodeSize, 0), -300},
        {"a high byte in the unread header only", barcode(5, 0xFF), -300},
        {"one byte 0x80 is enough to decrypt", barcode(719, 0x80), -1},
        // The first block is left out and the zero blocks decrypt to zeros.
        {"decrypts to no licence header", firstBlockTooLarge, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Converted converted = Convert(SFTV_SOUTH_AFRICA_DL_ConvertToString, c.input);
        EXPECT_EQ(converted.result, c.result);
        EXPECT_TRUE(converted.hasOutput);
        EXPECT_EQ(converted.output, "");
    }
}

TEST(LicenceBarcodeExport, EmbeddedKeyIsReadable) {
    EXPECT_EQ(std::string(kSaLicenceKeyText).size(), 204u);
    // Zero and one are their own powers: the decryption must give them back.
    std::string data(2 * kBlock, '\0');
    data[2 * kBlock - 1] = '\x01';
    const std::string decrypted = DecryptSaLicenceBlocks(data, kSaLicenceKeyText);
    EXPECT_EQ(decrypted, data);
}

// Every export fed random, truncated and mutated inputs: results stay within
// each export's codes, outputs come only with success, and the sanitizer run
// sees no overflow, leak or undefined behaviour. Bounded and seeded, so a
// failure replays.
#include "export_calls.h"
#include "test_pki.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace sftv_test;

class Inputs {
public:
    explicit Inputs(unsigned seed) : random_(seed) {}

    // Random bytes, short to a few hundred, biased towards the bytes the
    // functions look at (digits, capitals, filler, the segment separator).
    std::string Random(size_t maxLength) {
        static const std::string kInteresting = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ<X -+_/=fieldsplit";
        std::string text(Below(maxLength + 1), '\0');
        for (char& c : text) {
            c = Below(2) == 0 ? kInteresting[Below(kInteresting.size())] : static_cast<char>(Below(256));
        }
        return text;
    }

    std::string Mutate(std::string text) {
        if (text.empty()) return text;
        const size_t changes = 1 + Below(4);
        for (size_t i = 0; i < changes; ++i) text[Below(text.size())] = static_cast<char>(Below(256));
        return text;
    }

    size_t Below(size_t bound) { return std::uniform_int_distribution<size_t>(0, bound - 1)(random_); }

private:
    std::mt19937 random_;
};

void ExpectCheckCodes(CheckFunction function, const std::string& text, const std::string& check,
                      const std::set<int>& allowed) {
    const int result = Check(function, text, check);
    EXPECT_TRUE(allowed.count(result)) << "result " << result << " for a text of " << text.size()
                                       << " bytes";
}

void ExpectConversionCodes(ConversionFunction function, const std::string& input) {
    const Converted converted = Convert(function, input);
    EXPECT_TRUE(converted.result == 0 || converted.result == -1) << converted.result;
    EXPECT_EQ(converted.hasOutput, converted.result == 0);
}

const std::string kTd3Line2 = "L898902C36UTO7408122F1204159ZE184226B<<<<<10";
const std::string kTd1 = "I<UTOD231458907<<<<<<<<<<<<<<<7408122F1204159UTO<<<<<<<<<<<6";
const std::string kVin = "1M8GDM9AXKP042788";

TEST(Robustness, SmallChecksAndConversionsOnRandomAndTruncatedInput) {
    Inputs inputs(20261212);
    const CheckFunction mrzChecks[] = {SFTV_MRZ_verification, SFTV_MRZ_TD2_compositeVerification,
                                       SFTV_MRZ_TD3_compositeVerification};
    for (int round = 0; round < 2000; ++round) {
        const std::string text = inputs.Random(round % 10 == 0 ? 300 : 70);
        const std::string check = inputs.Random(4);
        for (CheckFunction f : mrzChecks) ExpectCheckCodes(f, text, check, {0, -1});
        ExpectCheckCodes(SFTV_VIN_verification, text, check, {0, -1, -20});
        ExpectCheckCodes(SFTV_LRC_verification, text, check, {0, -1});
        ExpectConversionCodes(SFTV_MRZ_TD1_getFieldForCompositeCheck, text);
        ExpectConversionCodes(SFTV_VIN_getModelYear, text);
    }
    // Every prefix of well-formed input, around the lengths that matter.
    for (const std::string& valid : {kTd3Line2, kTd1, kVin}) {
        for (size_t length = 0; length <= valid.size(); ++length) {
            const std::string prefix = valid.substr(0, length);
            for (CheckFunction f : mrzChecks) ExpectCheckCodes(f, prefix, "0", {0, -1});
            ExpectCheckCodes(SFTV_VIN_verification, prefix, "X", {0, -1, -20});
            ExpectConversionCodes(SFTV_MRZ_TD1_getFieldForCompositeCheck, prefix);
            ExpectConversionCodes(SFTV_VIN_getModelYear, prefix);
        }
    }
}

TEST(Robustness, SealCheckOnTruncatedMutatedAndRandomInput) {
    const std::set<int> sealCodes = {0, -1, -100, -101, -102, -103};
    TempFolder folder;
    EvpPkeyPtr authorityKey = NewEcKey();
    EvpPkeyPtr signerKey = NewEcKey();
    X509Ptr authority = MakeCertificate("CA", authorityKey.get(), "CA", authorityKey.get());
    X509Ptr signer = MakeCertificate("Signer", signerKey.get(), "CA", authorityKey.get());
    const std::string authorityDer = DerOf(authority.get());
    const std::string authorityFile = folder.Write("authority.der", authorityDer);
    const std::string data = "DC03UTO0000000MSEALDATA";
    const std::string seal =
        SealText("seal", Base64Url(DerOf(signer.get())), Base64Url(SignRaw(signerKey.get(), data)), data);
    ASSERT_EQ(Check(SFTV_VDSNC_verification, seal, authorityFile), 0);

    Inputs inputs(1212);
    for (size_t length = 0; length < seal.size(); ++length) {
        ExpectCheckCodes(SFTV_VDSNC_verification, seal.substr(0, length), authorityFile, sealCodes);
    }
    for (int round = 0; round < 300; ++round) {
        ExpectCheckCodes(SFTV_VDSNC_verification, inputs.Mutate(seal), authorityFile, sealCodes);
        ExpectCheckCodes(SFTV_VDSNC_verification, inputs.Random(400), authorityFile, sealCodes);
    }
    // A damaged or cut authority file with the valid seal.
    for (int round = 0; round < 200; ++round) {
        const std::string damaged = round % 2 ? inputs.Mutate(authorityDer)
                                              : authorityDer.substr(0, inputs.Below(authorityDer.size()));
        const std::string path = folder.Write("damaged.der", damaged);
        ExpectCheckCodes(SFTV_VDSNC_verification, seal, path, sealCodes);
    }
    // Random check texts name no file.
    for (int round = 0; round < 200; ++round) {
        EXPECT_EQ(Check(SFTV_VDSNC_verification, seal, folder.path() + "/" + inputs.Random(20)), -1);
    }
}

}  // namespace

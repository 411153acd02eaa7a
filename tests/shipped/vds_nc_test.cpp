// Visible digital seals through the shipped VDS_NC specification, in a task
// setting whose resource folder holds the packed specification and an
// authority certificate made at test time: valid seals verify, altered ones
// keep their fields and fail their signature check.
#include "setting_support.h"

#include "test_pki.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace sftshipped {
namespace {

namespace fs = std::filesystem;
using namespace sftv_test;

// The canonical text of a proof of vaccination's data (RFC 8785: members in
// key order, no blanks): what the signer signs.
const std::string kVaccinationData =
    R"({"hdr":{"is":"UTO","t":"icao.vacc","v":1},"msg":{"pid":{"ai":"L4567890Z","dob":"1974-08-12",)"
    R"("i":"L898902C3","n":"Eriksson Anna Maria","sex":"F"},"uvci":"U32870","ve":[{"des":"XM68M6",)"
    R"("dis":"RA01.0","nam":"Comirnaty","vd":[{"adm":"General Hospital","ctr":"UTO","dvc":"2021-03-03",)"
    R"("dvn":"2021-03-24","lot":"VC35679","seq":1},{"adm":"General Hospital","ctr":"UTO","dvc":"2021-03-24",)"
    R"("lot":"VC87540","seq":2}]}]}})";

// The same data as an issuer writes it into the seal: members in the order of
// the standard's tables, blanks after colons and commas.
const std::string kVaccinationDataAsIssued =
    R"({"hdr": {"t": "icao.vacc", "v": 1, "is": "UTO"}, "msg": {"uvci": "U32870", "pid": {"n": "Eriksson Anna Maria",)"
    R"( "dob": "1974-08-12", "sex": "F", "i": "L898902C3", "ai": "L4567890Z"}, "ve": [{"des": "XM68M6",)"
    R"( "nam": "Comirnaty", "dis": "RA01.0", "vd": [{"dvc": "2021-03-03", "seq": 1, "ctr": "UTO",)"
    R"( "adm": "General Hospital", "lot": "VC35679", "dvn": "2021-03-24"}, {"dvc": "2021-03-24", "seq": 2,)"
    R"( "ctr": "UTO", "adm": "General Hospital", "lot": "VC87540"}]}]}})";

const std::string kTestResultData =
    R"({"hdr":{"is":"UTO","t":"icao.test","v":1},"msg":{"dat":{"ri":"2021-03-01T16:00:00+00:00",)"
    R"("sc":"2021-03-01T10:00:00+00:00"},"pid":{"dn":"L898902C3","dob":"1974-08-12","dt":"P",)"
    R"("n":"Eriksson Anna Maria","sex":"F"},"sp":{"cd":{"a":"1 Main Street","e":"lab@hospital.example",)"
    R"("p":"+00 123 456"},"ctr":"UTO","spn":"General Hospital"},"tr":{"m":"nasopharyngeal",)"
    R"j("r":"negative","tc":"molecular(PCR)"},"utci":"U01932"}})j";

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    return text.replace(text.find(from), from.size(), to);
}

// An authority, a signer it certified, and the resource folder of a task
// setting: the packed specification, its map file and the authority's
// certificate as "VDS_NC_CSCA.der".
class VdsNcTest : public ::testing::Test {
protected:
    EvpPkeyPtr authorityKey = NewEcKey();
    X509Ptr authority = MakeCertificate("Utopia CSCA", authorityKey.get(), "Utopia CSCA", authorityKey.get());
    EvpPkeyPtr signerKey = NewEcKey();
    X509Ptr signer = MakeCertificate("Utopia seal signer", signerKey.get(), "Utopia CSCA", authorityKey.get());
    TempFolder folder;

    void SetUp() override {
        for (const char* file : {"VDS_NC.sftres", "VDS_NC.txt"})
            fs::copy_file(fs::path(SFT_SHIPPED_RESOURCES) / file, fs::path(folder.path()) / file);
        folder.Write("VDS_NC_CSCA.der", DerOf(authority.get()));
    }

    // A seal of the data text, signed over the signed text by the signer.
    std::string Seal(const std::string& data, const std::string& signedText, X509* certificate, EVP_PKEY* key) const {
        return R"({"data": )" + data + R"(, "sig": {"alg": "ES256", "cer": ")" + Base64Url(DerOf(certificate)) +
               R"(", "sigvl": ")" + Base64Url(SignRaw(key, signedText)) + R"("}})";
    }
    std::string Seal(const std::string& data, const std::string& signedText) const {
        return Seal(data, signedText, signer.get(), signerKey.get());
    }

    Result Parse(const std::string& seal) const {
        auto instance = SettingInstance(folder.path() + "/", "VDS_NC");
        int code = 1;
        Result result = ParseTask(*instance, seal, &code);
        return ExpectCodeType(std::move(result), code, "VDS_NC");
    }
};

TEST_F(VdsNcTest, ProofOfVaccinationVerifiesAndReadsEveryMember) {
    // The signature covers the canonical text, whatever order and blanks
    // the seal carries its data in.
    for (const std::string& data : {kVaccinationDataAsIssued, kVaccinationData}) {
        Result result = Parse(Seal(data, kVaccinationData));
        ASSERT_TRUE(result);
        EXPECT_STREQ(result->GetFieldValue("SignedData"), kVaccinationData.c_str());
        EXPECT_EQ(result->GetFieldValidationStatus("SignatureValue"), kSucceeded);
        ExpectFields(*result, {
                                  {"SignatureAlgorithm", "ES256", nullptr, kNone, kNone},
                                  {"DocumentType", "Proof of vaccination", "icao.vacc", kNone, kSucceeded},
                                  {"Version", "1", nullptr, kNone, kNone},
                                  {"IssuingState", "UTO", nullptr, kSucceeded, kNone},
                                  {"CertificateIdentifier", "U32870", nullptr, kNone, kNone},
                                  {"FullName", "Eriksson Anna Maria", nullptr, kNone, kNone},
                                  {"DateOfBirth", "1974-08-12", nullptr, kSucceeded, kNone},
                                  {"Sex", "Female", "F", kNone, kSucceeded},
                                  {"DocumentNumber", "L898902C3", nullptr, kNone, kNone},
                                  {"AdditionalIdentifier", "L4567890Z", nullptr, kNone, kNone},
                                  {"ve.VaccineCode1", "XM68M6", nullptr, kNone, kNone},
                                  {"VaccineName1", "Comirnaty", nullptr, kNone, kNone},
                                  {"TargetDisease1", "RA01.0", nullptr, kNone, kNone},
                                  {"vd1.DateOfVaccination1", "2021-03-03", nullptr, kSucceeded, kNone},
                                  {"DoseNumber1", "1", nullptr, kSucceeded, kNone},
                                  {"DateOfNextDose1", "2021-03-24", nullptr, kNone, kNone},
                                  {"DateOfVaccination2", "2021-03-24", nullptr, kSucceeded, kNone},
                                  {"DoseNumber2", "2", nullptr, kSucceeded, kNone},
                                  {"CountryOfVaccination2", "UTO", nullptr, kNone, kNone},
                                  {"AdministeringCentre2", "General Hospital", nullptr, kNone, kNone},
                                  {"LotNumber2", "VC87540", nullptr, kNone, kNone},
                                  {"DateOfNextDose2", nullptr, nullptr, kNone, kNone},
                                  {"TestResult", nullptr, nullptr, kNone, kNone},
                                  {"CountryOfTest", nullptr, nullptr, kNone, kNone},
                              });
    }
}

TEST_F(VdsNcTest, ProofOfTestingVerifiesAndReadsEveryMember) {
    Result result = Parse(Seal(kTestResultData, kTestResultData));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->GetFieldValidationStatus("SignatureValue"), kSucceeded);
    ExpectFields(*result, {
                              {"DocumentType", "Proof of testing", "icao.test", kNone, kSucceeded},
                              {"CertificateIdentifier", "U01932", nullptr, kNone, kNone},
                              {"FullName", "Eriksson Anna Maria", nullptr, kNone, kNone},
                              {"DocumentCode", "P", nullptr, kNone, kNone},
                              {"DocumentNumber", "L898902C3", nullptr, kNone, kNone},
                              {"ServiceProviderName", "General Hospital", nullptr, kNone, kNone},
                              {"CountryOfTest", "UTO", nullptr, kNone, kNone},
                              {"ServiceProviderPhone", "+00 123 456", nullptr, kNone, kNone},
                              {"ServiceProviderEmail", "lab@hospital.example", nullptr, kNone, kNone},
                              {"ServiceProviderAddress", "1 Main Street", nullptr, kNone, kNone},
                              {"SpecimenCollectionTime", "2021-03-01T10:00:00+00:00", nullptr, kNone, kNone},
                              {"ReportIssuanceTime", "2021-03-01T16:00:00+00:00", nullptr, kNone, kNone},
                              {"TestType", "molecular(PCR)", nullptr, kNone, kNone},
                              {"TestResult", "negative", nullptr, kNone, kNone},
                              {"SamplingMethod", "nasopharyngeal", nullptr, kNone, kNone},
                              {"ve", nullptr, nullptr, kNone, kNone},
                              {"VaccineName1", nullptr, nullptr, kNone, kNone},
                          });
}

// The canonical text keeps characters beyond ASCII as their UTF-8 bytes,
// whether the seal carries them so or escaped.
TEST_F(VdsNcTest, AccentedNameIsSignedAsUtf8) {
    const std::string signedData = Replaced(kVaccinationData, "Eriksson Anna", "M\xC3\xBCller J\xC3\xB8rgen");
    for (const char* name : {"M\xC3\xBCller J\xC3\xB8rgen", "M\\u00fcller J\\u00f8rgen"}) {
        Result result = Parse(Seal(Replaced(kVaccinationDataAsIssued, "Eriksson Anna", name), signedData));
        ASSERT_TRUE(result) << name;
        EXPECT_EQ(result->GetFieldValidationStatus("SignatureValue"), kSucceeded) << name;
        EXPECT_STREQ(result->GetFieldValue("FullName"), "M\xC3\xBCller J\xC3\xB8rgen Maria") << name;
    }
}

TEST_F(VdsNcTest, AlteredSealsKeepTheirFieldsAndFailTheSignature) {
    EvpPkeyPtr otherAuthorityKey = NewEcKey();
    X509Ptr foreignSigner =
        MakeCertificate("Utopia seal signer", signerKey.get(), "Utopia CSCA", otherAuthorityKey.get());
    const std::string renamedData = Replaced(kVaccinationDataAsIssued, "Anna", "Anne");
    struct Case {
        const char* what;
        std::string seal;
        const char* fullName;
    } cases[] = {
        {"a member changed after signing", Seal(renamedData, kVaccinationData), "Eriksson Anne Maria"},
        {"a signature over the data as issued rather than its canonical text",
         Seal(kVaccinationDataAsIssued, kVaccinationDataAsIssued), "Eriksson Anna Maria"},
        {"a signer certified by another authority",
         Seal(kVaccinationData, kVaccinationData, foreignSigner.get(), signerKey.get()), "Eriksson Anna Maria"},
    };
    for (const Case& c : cases) {
        Result result = Parse(c.seal);
        ASSERT_TRUE(result) << c.what;
        EXPECT_EQ(result->GetFieldValidationStatus("SignatureValue"), kFailed) << c.what;
        EXPECT_STREQ(result->GetFieldValue("FullName"), c.fullName) << c.what;
        EXPECT_STREQ(result->GetFieldValue("DateOfVaccination2"), "2021-03-24") << c.what;
    }
}

// Without the authority's certificate beside the specification (as shipped)
// no seal can verify; its fields are read all the same.
TEST_F(VdsNcTest, WithoutAnAuthorityCertificateTheSignatureFails) {
    fs::remove(fs::path(folder.path()) / "VDS_NC_CSCA.der");
    Result result = Parse(Seal(kVaccinationData, kVaccinationData));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->GetFieldValidationStatus("SignatureValue"), kFailed);
    EXPECT_STREQ(result->GetFieldValue("DocumentNumber"), "L898902C3");
}

}  // namespace
}  // namespace sftshipped

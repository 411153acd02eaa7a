#include "export_calls.h"
#include "test_pki.h"

#include <openssl/err.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace sftv_test;

// One authority, a signer it certified, and the certificates that must fail:
// a signer certified by another authority and a signer with an RSA key.
class SealTest : public testing::Test {
protected:
    struct Pki {
        TempFolder folder;
        EvpPkeyPtr authorityKey = NewEcKey();
        EvpPkeyPtr otherAuthorityKey = NewEcKey();
        EvpPkeyPtr signerKey = NewEcKey();
        EvpPkeyPtr rsaKey = NewRsaKey();
        X509Ptr authority = MakeCertificate("Seal CA", authorityKey.get(), "Seal CA", authorityKey.get());
        X509Ptr otherAuthority =
            MakeCertificate("Other CA", otherAuthorityKey.get(), "Other CA", otherAuthorityKey.get());
        X509Ptr signer = MakeCertificate("Seal signer", signerKey.get(), "Seal CA", authorityKey.get());
        X509Ptr foreignSigner =
            MakeCertificate("Seal signer", signerKey.get(), "Seal CA", otherAuthorityKey.get());
        X509Ptr rsaSigner = MakeCertificate("RSA signer", rsaKey.get(), "Seal CA", authorityKey.get());
        std::string authorityFile = folder.Write("authority.der", DerOf(authority.get()));
        std::string pemAuthorityFile = folder.Write("authority.pem", PemOf(authority.get()));
        std::string garbageAuthorityFile = folder.Write("garbage.der", "not a certificate");
        std::string emptyAuthorityFile = folder.Write("empty.der", "");
    };

    static void SetUpTestSuite() { pki_ = std::make_unique<Pki>(); }
    static void TearDownTestSuite() { pki_.reset(); }

    // A seal over `data`, signed by the signer key, naming `signer`.
    static std::string Seal(X509* signer, const std::string& data, const std::string& ownText = "seal") {
        return SealText(ownText, Base64Url(DerOf(signer)), Base64Url(SignRaw(pki_->signerKey.get(), data)),
                        data);
    }

    static int Verify(const std::string& text, const std::string& path) {
        return Check(SFTV_VDSNC_verification, text, path);
    }

    static std::unique_ptr<Pki> pki_;
};

std::unique_ptr<SealTest::Pki> SealTest::pki_;

const std::string kData = "DC03UTO0000000MSEALDATA";

TEST_F(SealTest, ValidSealPassesWhateverItsOwnText) {
    for (const std::string& ownText : {std::string(), std::string("seal"), std::string("\0x", 2)}) {
        EXPECT_EQ(Verify(Seal(pki_->signer.get(), kData, ownText), pki_->authorityFile), 0);
    }
}

TEST_F(SealTest, SignedDataIsTakenWholeWithZeroBytes) {
    const std::string data("a\0b\0\xff", 5);
    EXPECT_EQ(Verify(Seal(pki_->signer.get(), data), pki_->authorityFile), 0);
}

TEST_F(SealTest, PartsAfterTheDataAndAMissingFinalSeparatorDoNotMatter) {
    std::string seal = Seal(pki_->signer.get(), kData);
    EXPECT_EQ(Verify(seal + "extrafieldsplit", pki_->authorityFile), 0);
    seal.resize(seal.size() - std::string("fieldsplit").size());
    EXPECT_EQ(Verify(seal, pki_->authorityFile), 0);
}

TEST_F(SealTest, StandardBase64DecodesLikeBase64Url) {
    const std::string seal = SealText("seal", Base64(DerOf(pki_->signer.get())),
                                      Base64(SignRaw(pki_->signerKey.get(), kData)), kData);
    EXPECT_EQ(Verify(seal, pki_->authorityFile), 0);
}

TEST_F(SealTest, OddSignatureByteIsIgnored) {
    // 65 bytes split 32/32; the 65th is not part of r or s.
    const std::string signature = SignRaw(pki_->signerKey.get(), kData);
    const std::string signer = Base64Url(DerOf(pki_->signer.get()));
    EXPECT_EQ(Verify(SealText("", signer, Base64Url(signature + "Z"), kData), pki_->authorityFile), 0);
    // Two extra bytes shift the halves: r and s change and the check fails.
    EXPECT_EQ(Verify(SealText("", signer, Base64Url(signature + "ZZ"), kData), pki_->authorityFile), -1);
}

TEST_F(SealTest, EachFaultHasItsCode) {
    const std::string signer = Base64Url(DerOf(pki_->signer.get()));
    const std::string signature = Base64Url(SignRaw(pki_->signerKey.get(), kData));
    std::string changedData = kData;
    changedData[5] ^= 1;
    std::string changedSignature = SignRaw(pki_->signerKey.get(), kData);
    changedSignature[40] ^= 1;
    const std::string missingFile = pki_->folder.path() + "/missing.der";
    // A pipe nobody writes to would block a reader for good.
    const std::string pipe = pki_->folder.path() + "/authority.pipe";
    ASSERT_TRUE(::mkfifo(pipe.c_str(), 0600) == 0 || errno == EEXIST);

    struct Case {
        const char* name;
        std::string text;
        std::string path;
        int expected;
    } cases[] = {
        {"one changed data byte", SealText("", signer, signature, changedData), pki_->authorityFile, -1},
        {"one changed signature byte", SealText("", signer, Base64Url(changedSignature), kData),
         pki_->authorityFile, -1},
        {"signature of other data", SealText("", signer, Base64Url(SignRaw(pki_->signerKey.get(), "x")), kData),
         pki_->authorityFile, -1},
        {"signature too short", SealText("", signer, "AA", kData), pki_->authorityFile, -1},
        {"missing file", Seal(pki_->signer.get(), kData), missingFile, -1},
        {"empty path", Seal(pki_->signer.get(), kData), "", -1},
        {"folder as path", Seal(pki_->signer.get(), kData), pki_->folder.path(), -1},
        {"pipe as path", Seal(pki_->signer.get(), kData), pipe, -1},
        {"endless device as path", Seal(pki_->signer.get(), kData), "/dev/zero", -1},
        {"missing file before a bad text", "", missingFile, -1},
        {"no signed data", "seal" "fieldsplit" + signer + "fieldsplit" + signature + "fieldsplit",
         pki_->authorityFile, -100},
        {"empty signer", SealText("", "", signature, kData), pki_->authorityFile, -100},
        {"empty signature", SealText("", signer, "", kData), pki_->authorityFile, -100},
        {"empty data", SealText("", signer, signature, ""), pki_->authorityFile, -100},
        {"empty text", "", pki_->authorityFile, -100},
        {"no separators", "seal", pki_->authorityFile, -100},
        {"missing part before a PEM authority", SealText("", "", signature, kData), pki_->pemAuthorityFile,
         -100},
        {"PEM authority", Seal(pki_->signer.get(), kData), pki_->pemAuthorityFile, -101},
        {"garbage authority", Seal(pki_->signer.get(), kData), pki_->garbageAuthorityFile, -101},
        {"empty authority file", Seal(pki_->signer.get(), kData), pki_->emptyAuthorityFile, -101},
        {"signer not a certificate", SealText("", Base64Url("garbage"), signature, kData),
         pki_->authorityFile, -102},
        {"signer text with a zero byte first", SealText("", std::string("\0", 1) + signer, signature, kData),
         pki_->authorityFile, -102},
        {"bad signer before a PEM authority", SealText("", Base64Url("garbage"), signature, kData),
         pki_->pemAuthorityFile, -102},
        {"signer from another authority", Seal(pki_->foreignSigner.get(), kData), pki_->authorityFile, -103},
        {"authority's own certificate as signer", Seal(pki_->otherAuthority.get(), kData),
         pki_->authorityFile, -103},
        {"RSA signer", Seal(pki_->rsaSigner.get(), kData), pki_->authorityFile, -102},
    };
    for (const Case& c : cases) EXPECT_EQ(Verify(c.text, c.path), c.expected) << c.name;
}

TEST_F(SealTest, PathEndsAtItsFirstZeroByte) {
    const std::string path = pki_->authorityFile + std::string("\0ignored", 8);
    EXPECT_EQ(Verify(Seal(pki_->signer.get(), kData), path), 0);
}

TEST_F(SealTest, AuthorityFileIsReadOnEveryCall) {
    const std::string seal = Seal(pki_->signer.get(), kData);
    const std::string path = pki_->folder.Write("changing.der", DerOf(pki_->authority.get()));
    EXPECT_EQ(Verify(seal, path), 0);
    pki_->folder.Write("changing.der", DerOf(pki_->otherAuthority.get()));
    EXPECT_EQ(Verify(seal, path), -103);
}

TEST_F(SealTest, KeepsTheCallersErrorQueueAsItWas) {
    ERR_clear_error();
    EXPECT_EQ(Verify(Seal(pki_->signer.get(), kData), pki_->garbageAuthorityFile), -101);
    EXPECT_EQ(ERR_peek_error(), 0UL);
    // An error the caller had queued survives the check.
    ERR_raise(ERR_LIB_USER, 42);
    const unsigned long callers = ERR_peek_last_error();
    EXPECT_EQ(Verify(Seal(pki_->signer.get(), kData), pki_->garbageAuthorityFile), -101);
    EXPECT_EQ(ERR_peek_last_error(), callers);
    ERR_clear_error();
}

TEST_F(SealTest, ChecksOnManyThreadsAgree) {
    const std::string valid = Seal(pki_->signer.get(), kData);
    const std::string foreign = Seal(pki_->foreignSigner.get(), kData);
    std::vector<int> failures(6, 0);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < failures.size(); ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 40; ++i) {
                if (Verify(valid, pki_->authorityFile) != 0 || Verify(foreign, pki_->authorityFile) != -103 ||
                    Verify(valid, pki_->pemAuthorityFile) != -101) {
                    ++failures[t];
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int f : failures) EXPECT_EQ(f, 0);
}

}  // namespace

#include "parser/settings/resource_decryption.h"
#include "resource_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <ostream>

using korvanto::sft::DecodeResource;
using namespace sfttest;

namespace {

std::string Repeat(char c, size_t n) { return std::string(n, c); }

struct BlockCase {
    const char* label;
    std::vector<std::string> chunks;
    size_t lineLength;
};
void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.label; }

class DecodeBlocks : public ::testing::TestWithParam<BlockCase> {};

TEST_P(DecodeBlocks, GivesTheChunksInOrder) {
    const BlockCase& c = GetParam();
    std::string expected;
    for (const std::string& chunk : c.chunks) expected += chunk;
    EXPECT_EQ(DecodeResource(Base64(SignChunks(c.chunks), c.lineLength), BuildKeyPem()), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeBlocks,
    ::testing::Values(BlockCase{"OneChunk", {"{\"CodeType\":\"A\"}"}, 0},
                      // Chunks of any size up to k - 11, not only full ones.
                      BlockCase{"MixedSizes", {Repeat('a', 117), "b", Repeat('c', 60), Repeat('d', 117)}, 0},
                      BlockCase{"LinesOf64", {Repeat('x', 117), Repeat('y', 117), "z"}, 64},
                      BlockCase{"LinesOf76", {Repeat('x', 117), Repeat('y', 117), "z"}, 76},
                      // An empty chunk adds nothing and the blocks after it still count.
                      BlockCase{"EmptyChunkInTheMiddle", {"first", "", "last"}, 0},
                      BlockCase{"BinaryBytes", {std::string("\0\x01\xff\x7f", 4)}, 0}),
    [](const ::testing::TestParamInfo<BlockCase>& info) { return info.param.label; });

TEST(DecodeResource, ADamagedBlockEndsThePlaintext) {
    std::string blocks = SignChunks({"one", "two", "three", "four"});
    blocks[2 * kBlockSize + 5] ^= 0x40;
    EXPECT_EQ(DecodeResource(Base64(blocks, 64), BuildKeyPem()), "onetwo");
}

TEST(DecodeResource, ExtraBytesAfterTheLastWholeBlockAreDropped) {
    const std::string blocks = SignChunks({"alpha", "beta"}) + "tail";
    EXPECT_EQ(DecodeResource(Base64(blocks, 0), BuildKeyPem()), "alphabeta");
}

TEST(DecodeResource, PackerOutputDecryptsToTheInput) {
    // Longer than one chunk, so the packer cuts it.
    const std::string json = "{\"CodeType\":\"Packed\",\"Fields\":[" + std::string(400, ' ') + "{\"FieldName\":\"A\"}]}";
    EXPECT_EQ(DecodeResource(PackWithTool(json), BuildKeyPem()), json);
}

TEST(DecodeResource, EmptyOrNonBase64ContentGivesNothing) {
    EXPECT_EQ(DecodeResource("", BuildKeyPem()), "");
    EXPECT_EQ(DecodeResource("\n \r\t", BuildKeyPem()), "");
    EXPECT_EQ(DecodeResource("this is not an encrypted specification", BuildKeyPem()), "");
}

TEST(DecodeResource, KeysOfAnotherKindGiveNothing) {
    const std::string content = Base64(SignChunks({"secret"}), 64);
    std::ifstream in(SFT_PRIVATE_KEY_FILE);
    const std::string privatePem((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string keys[] = {
        "",
        "not a key",
        // The same key's private PEM is not an "RSA PUBLIC KEY".
        privatePem,
        // The right body under a label of another kind.
        "-----BEGIN PUBLIC KEY-----" + std::string(BuildKeyPem()).substr(30, 192) + "-----END PUBLIC KEY-----",
    };
    for (const std::string& key : keys) EXPECT_EQ(DecodeResource(content, key.c_str()), "") << key;
    EXPECT_EQ(DecodeResource(content, nullptr), "");
    EXPECT_EQ(DecodeResource(content, BuildKeyPem()), "secret");
}

TEST(DecodeResource, TheBuiltInKeyHasItsFixedForm) {
    const std::string pem = BuildKeyPem();
    EXPECT_EQ(pem.size(), 250u);
    EXPECT_EQ(pem.rfind("-----BEGIN RSA PUBLIC KEY-----\n", 0), 0u);
    EXPECT_EQ(pem.substr(pem.size() - 28), "-----END RSA PUBLIC KEY-----");
    EXPECT_EQ(std::count(pem.begin(), pem.end(), '\n'), 4);
}

}  // namespace

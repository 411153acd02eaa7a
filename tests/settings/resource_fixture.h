// Resources made on the fly for the tests: a temporary folder, ".sftres"
// content packed by sftres-pack with the build's key, and hand-made RSA
// blocks for the decryption cases that the packer never produces.
#pragma once

#include <string>
#include <vector>

namespace sfttest {

// The name of the test dedicated library (tests/testlib).
constexpr char kTestLibrary[] = "SftTestDedicated";

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    // path() + "/" + relative
    std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

private:
    std::string path_;
};

void WriteFile(const std::string& path, const std::string& content);
// Creates the folders on the way.
void WriteFileMakingFolders(const std::string& path, const std::string& content);

// ".sftres" content of the text, made by sftres-pack with the build's key.
std::string PackWithTool(const std::string& json);
// Packs the text into the file at path with sftres-pack, making its folders.
void PackInto(const std::string& path, const std::string& json);

// The private-key operation on each chunk (PKCS#1 v1.5, type 1): raw blocks.
std::string SignChunks(const std::vector<std::string>& chunks);
// Base64 of bytes, with a line feed after every lineLength characters (0: none).
std::string Base64(const std::string& bytes, size_t lineLength);

// The build's public key text and the modulus size in bytes.
const char* BuildKeyPem();
constexpr size_t kBlockSize = 128;

// A minimal valid specification of that code type.
std::string SimpleSpecification(const std::string& codeType);

// Whether the loader has a library of that file name (last component) loaded.
bool IsLibraryLoaded(const std::string& fileName);

}  // namespace sfttest

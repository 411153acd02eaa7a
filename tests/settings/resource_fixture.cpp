#include "resource_fixture.h"

#include "parser/api/process_state.h"

#include <link.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

namespace sfttest {

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "sft-settings-XXXXXX").string();
    if (!mkdtemp(&pattern[0])) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // Restore permissions a test may have taken away, then remove everything.
    for (auto it = fs::recursive_directory_iterator(path_, fs::directory_options::skip_permission_denied, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
    }
    fs::remove_all(path_, ignored);
}

void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out) throw std::runtime_error("cannot write " + path);
}

void WriteFileMakingFolders(const std::string& path, const std::string& content) {
    fs::create_directories(fs::path(path).parent_path());
    WriteFile(path, content);
}

static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void PackInto(const std::string& path, const std::string& json) {
    TempDir scratch;
    const std::string input = scratch / "spec.json";
    WriteFile(input, json);
    fs::create_directories(fs::path(path).parent_path());
    // --raw: the tests pack texts that are not specifications too.
    const std::string command = std::string("'") + SFT_PACKER + "' --raw '" + SFT_PRIVATE_KEY_FILE + "' '" + input +
                                "' '" + path + "'";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("sftres-pack failed: " + command);
}

std::string PackWithTool(const std::string& json) {
    TempDir scratch;
    PackInto(scratch / "out.sftres", json);
    return ReadFile(scratch / "out.sftres");
}

std::string SignChunks(const std::vector<std::string>& chunks) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(SFT_PRIVATE_KEY_FILE, "rb"), &std::fclose);
    if (!file) throw std::runtime_error("no private key");
    std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY*)> key(PEM_read_PrivateKey(file.get(), nullptr, nullptr, nullptr),
                                                       &EVP_PKEY_free);
    std::unique_ptr<EVP_PKEY_CTX, void (*)(EVP_PKEY_CTX*)> ctx(EVP_PKEY_CTX_new(key.get(), nullptr),
                                                               &EVP_PKEY_CTX_free);
    if (!key || !ctx || EVP_PKEY_sign_init(ctx.get()) <= 0 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) <= 0) {
        throw std::runtime_error("no signing context");
    }
    std::string blocks;
    for (const std::string& chunk : chunks) {
        std::string block(kBlockSize, '\0');
        size_t length = block.size();
        if (EVP_PKEY_sign(ctx.get(), reinterpret_cast<unsigned char*>(&block[0]), &length,
                          reinterpret_cast<const unsigned char*>(chunk.data()), chunk.size()) <= 0) {
            throw std::runtime_error("signing failed");
        }
        blocks += block.substr(0, length);
    }
    return blocks;
}

std::string Base64(const std::string& bytes, size_t lineLength) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 2]);
        text += alphabet[(v >> 18) & 63];
        text += alphabet[(v >> 12) & 63];
        text += i + 1 < bytes.size() ? alphabet[(v >> 6) & 63] : '=';
        text += i + 2 < bytes.size() ? alphabet[v & 63] : '=';
    }
    if (lineLength == 0) return text;
    std::string lines;
    for (size_t i = 0; i < text.size(); i += lineLength) lines += text.substr(i, lineLength) + "\n";
    return lines;
}

const char* BuildKeyPem() { return korvanto::sft::resourceKeyPem.c_str(); }

std::string SimpleSpecification(const std::string& codeType) {
    return "{\"CodeType\":\"" + codeType + "\",\"Fields\":[{\"FieldName\":\"All\"}]}";
}

bool IsLibraryLoaded(const std::string& fileName) {
    struct Search {
        std::string name;
        bool found;
    } search{fileName, false};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            const std::string path = info->dlpi_name ? info->dlpi_name : "";
            const size_t slash = path.rfind('/');
            if (path.substr(slash == std::string::npos ? 0 : slash + 1) == s->name) s->found = true;
            return 0;
        },
        &search);
    return search.found;
}

}  // namespace sfttest

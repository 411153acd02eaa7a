// The keys "sftres-pack --check" knows are the keys the library's readers
// of specifications read: a key added to a reader must be added to the
// checker's list, and the list names no key that nothing reads.
#include "tools/sftres_pack/spec_schema.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>

namespace {

// The sources that read specification JSON.
const char* const kReaders[] = {
    "parser/spec/code_template_base.cpp", "parser/spec/field_declarations.cpp", "parser/engine/validation.cpp",
    "parser/engine/processing_steps.cpp",
};

// Quoted words in upper camel case: the keys and the values they compare.
std::set<std::string> ReaderTexts() {
    std::set<std::string> texts;
    const std::regex quotedWord("\"([A-Z][A-Za-z]+)\"");
    for (const char* reader : kReaders) {
        std::ifstream file(std::string(SFT_SOURCE_DIR) + "/" + reader);
        EXPECT_TRUE(file) << reader;
        const std::string source((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        for (std::sregex_iterator it(source.begin(), source.end(), quotedWord), end; it != end; ++it)
            texts.insert((*it)[1]);
    }
    return texts;
}

TEST(SpecSchema, KnowsExactlyTheKeysTheReadersRead) {
    const std::set<std::string> readerTexts = ReaderTexts();
    std::set<std::string> keys, known;
    for (const sftres_pack::LevelSchema& level : sftres_pack::SpecificationSchema()) {
        for (const sftres_pack::KeySchema& key : level.keys) {
            keys.insert(key.key);
            known.insert(key.key);
            known.insert(key.values.begin(), key.values.end());
        }
    }
    for (const std::string& text : readerTexts) EXPECT_TRUE(known.count(text)) << text << " is read but not checked";
    for (const std::string& key : keys) EXPECT_TRUE(readerTexts.count(key)) << key << " is checked but not read";
}

// The authoring guide's reference lists every key.
TEST(SpecSchema, TheGuidesReferenceListsEveryKey) {
    std::ifstream file(std::string(SFT_SOURCE_DIR) + "/docs/authoring.md");
    const std::string guide((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const size_t reference = guide.find("## Reference: every key");
    ASSERT_NE(reference, std::string::npos);
    for (const sftres_pack::LevelSchema& level : sftres_pack::SpecificationSchema())
        for (const sftres_pack::KeySchema& key : level.keys)
            EXPECT_NE(guide.find("| \"" + std::string(key.key) + "\" |", reference), std::string::npos) << key.key;
}

TEST(SpecSchema, EveryLevelAKeyNamesExists) {
    for (const sftres_pack::LevelSchema& level : sftres_pack::SpecificationSchema())
        for (const sftres_pack::KeySchema& key : level.keys)
            if (key.level) {
                EXPECT_NE(sftres_pack::FindLevel(key.level), nullptr) << key.key;
            }
}

}  // namespace

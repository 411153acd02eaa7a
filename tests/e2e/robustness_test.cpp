// Hostile and damaged input against the shipped TD3 specification: every
// parse returns and leaves nothing behind (the sanitizer
// run checks leaks and memory errors).
#include "e2e_support.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace sfte2e {
namespace {

constexpr size_t kMiB = 1024 * 1024;

const std::string kSpecimen =
    "P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<\nL898902C36UTO7408122F1204159ZE184226B<<<<<10\n";

std::string RandomBytes(std::mt19937& random, size_t length) {
    std::string text(length, '\0');
    for (char& byte : text) byte = static_cast<char>(random() & 0xFF);
    return text;
}

std::string RandomOf(std::mt19937& random, const std::string& alphabet, size_t length) {
    std::string text(length, '\0');
    for (char& byte : text) byte = alphabet[random() % alphabet.size()];
    return text;
}

std::string Repeated(const std::string& unit, size_t length) {
    std::string text;
    text.reserve(length + unit.size());
    while (text.size() < length) text += unit;
    text.resize(length);
    return text;
}

// An object's opening followed by distinct members up to about length bytes.
std::string ManyMembers(const std::string& opening, size_t length) {
    std::string text = opening;
    for (int i = 0; text.size() < length; ++i) text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":1";
    return text;
}

class RobustnessTest : public ::testing::Test {
protected:
    // A result, when there is one, must be readable through its whole
    // interface. A parse that runs away meets the test's CTest timeout.
    void ParseAndCheck(const std::string& text, const std::string& what, const char* task = "mrz") {
        int code = 1;
        Result result = Parse(*instance, text, task, &code);
        if (result) {
            EXPECT_EQ(code, 0) << what;
            EXPECT_NE(result->GetJsonString(), nullptr) << what;
            result->GetFieldValue("DocumentNumber");
        } else {
            EXPECT_LE(code, 0) << what;
        }
    }

    std::unique_ptr<CSifteron> instance = MakeInstance();
    std::mt19937 random{20261212};
};

TEST_F(RobustnessTest, RandomBytesAndRandomZones) {
    const std::string mrzAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789<";
    for (int i = 0; i < 200; ++i) ParseAndCheck(RandomBytes(random, random() % 400 + 1), "random bytes");
    // Zones of MRZ characters pass the pre-processing and run the whole
    // engine with check digits that mostly fail.
    for (int i = 0; i < 100; ++i) {
        ParseAndCheck("P" + RandomOf(random, mrzAlphabet, 43) + "\n" + RandomOf(random, mrzAlphabet, 44), "random zone");
    }
    // Damaged specimens: a few bytes replaced by anything.
    for (int i = 0; i < 100; ++i) {
        std::string text = kSpecimen;
        for (int k = 0; k < 3; ++k) text[random() % text.size()] = static_cast<char>(random() & 0xFF);
        ParseAndCheck(text, "damaged specimen");
    }
}

TEST_F(RobustnessTest, RandomStructuredTexts) {
    // Bytes that JSON records and XML attributes are made of, so that many
    // texts parse partly or wholly.
    const std::string jsonAlphabet = "{}[]:,\"lic\"no\"cat\"c\"exp 1.5-e\\u00tru";
    const std::string xmlAlphabet = "<>/= \"ndobgenderpc1._";
    for (int i = 0; i < 300; ++i) {
        ParseAndCheck(RandomOf(random, jsonAlphabet, random() % 120 + 1), "random JSON-like text", "json");
        ParseAndCheck(RandomOf(random, xmlAlphabet, random() % 120 + 1), "random XML-like text", "xml");
    }
    // Records that parse, with members and items of every type in the places
    // the specification reads.
    const char* const values[] = {"1", "-7", "2.5", "true", "null", "\"s\"", "[]", "{}", "[1,{}]", "[{}]",
                                  "{\"c\":1}", "[{\"c\":[{\"c\":\"B\"}]}]", "\"a.b\""};
    for (const char* lic : values) {
        for (const char* cat : values) {
            const std::string record = std::string("{\"lic\":") + lic + ",\"cat\":" + cat + ",\"x.y\":" + cat + "}";
            ParseAndCheck(record, record, "json");
        }
    }
}

TEST_F(RobustnessTest, EveryTruncationOfTheSpecimen) {
    for (size_t length = 1; length <= kSpecimen.size(); ++length) {
        ParseAndCheck(kSpecimen.substr(0, length), "first " + std::to_string(length) + " bytes");
        ParseAndCheck(kSpecimen.substr(kSpecimen.size() - length), "last " + std::to_string(length) + " bytes");
    }
}

TEST_F(RobustnessTest, OneMebibyteTexts) {
    const std::string mrzAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789<";
    const std::pair<std::string, std::string> texts[] = {
        {"random bytes", RandomBytes(random, kMiB)},
        {"random MRZ characters", RandomOf(random, mrzAlphabet, kMiB)},
        {"fillers", std::string(kMiB, '<')},
        {"repeated specimens", Repeated(kSpecimen, kMiB)},
        {"specimen, then fillers", kSpecimen + std::string(kMiB - kSpecimen.size(), '<')},
        {"high bytes", std::string(kMiB, '\xFF')},
        {"zero bytes", std::string(kMiB, '\0')},
    };
    for (const auto& text : texts) ParseAndCheck(text.second, text.first);
}

// The structured-content paths read the whole text before any field is
// located: XML attributes by a scan, JSON records by the reader.
TEST_F(RobustnessTest, OneMebibyteStructuredTexts) {
    std::string attributes;
    for (int i = 0; attributes.size() < kMiB; ++i) attributes += " n" + std::to_string(i) + "=\"v\"";
    const std::pair<std::string, std::string> xmlTexts[] = {
        {"one word", std::string(kMiB, 'n')},
        {"one word and a value", std::string(kMiB, 'n') + "=\"x\""},
        {"distinct attributes", attributes},
        {"equal attributes", Repeated(" n=\"v\"", kMiB)},
        {"an unclosed value", " n=\"" + std::string(kMiB, 'v')},
    };
    for (const auto& text : xmlTexts) ParseAndCheck(text.second, text.first, "xml");

    const std::pair<std::string, std::string> jsonTexts[] = {
        {"nested arrays", std::string(kMiB, '[')},
        {"a long string", "{\"lic\":{\"no\":\"" + std::string(kMiB, 'x') + "\"}}"},
        {"many members", "{" + Repeated("\"k\":1,", kMiB) + "\"k\":1}"},
        {"many members below a field without children", ManyMembers("{\"lic\":{\"no\":{", kMiB) + "}}}"},
        // Each level's text holds the long string: kept for every level, the
        // texts would take the string's size 900 times.
        {"deep nesting around a long string",
         Repeated("{\"lic\":", 900 * 7) + "\"" + std::string(kMiB, 'x') + "\"" + std::string(900, '}')},
        {"random bytes", RandomBytes(random, kMiB)},
    };
    for (const auto& text : jsonTexts) ParseAndCheck(text.second, text.first, "json");
}

TEST(ResultLifetimeTest, ResultsOutliveTheirInstance) {
    std::vector<Result> results;
    for (int i = 0; i < 2; ++i) {
        std::unique_ptr<CSifteron> instance = MakeInstance();
        int code = 1;
        results.push_back(Parse(*instance, kSpecimen, "mrz", &code));
        ASSERT_TRUE(results.back()) << code;
    }
    for (const Result& result : results) {
        EXPECT_STREQ(result->GetFieldValue("DocumentNumber"), "L898902C3");
        EXPECT_EQ(result->GetFieldValidationStatus("Composite"), 1);
        EXPECT_NE(std::string(result->GetJsonString()).find("\"MRZ_TD3\""), std::string::npos);
    }
}

}  // namespace
}  // namespace sfte2e

/*
 * Tests how CCodeTemplateBase loads a specification from JSON text: the error code and message for
 * each kind of bad input, the keys it keeps, map-file reading and parsing into named tables,
 * code-feature pattern analysis, and the counting of references to the dedicated library through
 * the shared registry. Parameterised suites use each case's label both as the test name and,
 * through PrintTo, in failure output. The library tests depend on the registry starting each test
 * with no references to the test library.
 */
#include "common/arch_suffix.h"
#include "parser/engine/dedicated_registry.h"
#include "parser/engine/records.h"
#include "parser/spec/code_template_base.h"
#include "resource_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

using namespace korvanto::sft;
using namespace sfttest;

namespace {

// Shared by every case where "Fields" is absent, empty or a string.
const char kFieldsMissing[] = "Json key \"Fields\" is missing in specification";

struct SpecCase {
    const char* label;
    const char* text;
    int code;
    const char* message;  // expected message on failure
};
// Lets googletest print a case by its label rather than as raw bytes.
void PrintTo(const SpecCase& c, std::ostream* os) { *os << c.label; }

class LoadSpecificationCases : public ::testing::TestWithParam<SpecCase> {};

// The message starts as "untouched", so a successful load must leave it unwritten, and a failing
// one must replace it.
TEST_P(LoadSpecificationCases, GivesTheCodeAndMessage) {
    const SpecCase& c = GetParam();
    CCodeTemplateBase tpl;
    std::string message = "untouched";
    EXPECT_EQ(LoadSpecification(tpl, c.text, message), c.code);
    EXPECT_EQ(message, c.code == 0 ? "untouched" : c.message);
}

// Parse failures give -10030, a root that is not an object gives -10031, and a missing code type
// or empty fields give -10032. A numeric CodeType counts as missing, but an empty string is
// accepted. Comments and trailing text are tolerated. A DedicatedLibrary or MapFile that is not a
// string is ignored rather than rejected.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadSpecificationCases,
    ::testing::Values(
        SpecCase{"NotJson", "{\"CodeType\":", -10030, "Json parse failed while getting specification info."},
        SpecCase{"EmptyText", "", -10030, "Json parse failed while getting specification info."},
        SpecCase{"ArrayRoot", "[1]", -10031, "Json type for specification info is invalid."},
        SpecCase{"StringRoot", "\"x\"", -10031, "Json type for specification info is invalid."},
        SpecCase{"EmptyObject", "{}", -10032, "No code type in specification"},
        SpecCase{"NumericCodeType", "{\"CodeType\":1,\"Fields\":[{}]}", -10032, "No code type in specification"},
        SpecCase{"OnlyCodeType", "{\"CodeType\":\"A\"}", -10032, kFieldsMissing},
        SpecCase{"EmptyFieldsArray", "{\"CodeType\":\"A\",\"Fields\":[]}", -10032, kFieldsMissing},
        SpecCase{"EmptyFieldsObject", "{\"CodeType\":\"A\",\"Fields\":{}}", -10032, kFieldsMissing},
        SpecCase{"StringFields", "{\"CodeType\":\"A\",\"Fields\":\"x\"}", -10032, kFieldsMissing},
        SpecCase{"MissingLibrary", "{\"CodeType\":\"A\",\"DedicatedLibrary\":\"NoSuchLibrary\",\"Fields\":[{}]}",
                 -90002, "Load dedicated library failed."},
        SpecCase{"MissingMapFile", "{\"CodeType\":\"A\",\"MapFile\":\"no_such_map\",\"Fields\":[{}]}", -10005,
                 "Map file is not exist."},
        SpecCase{"Comments", "// line\n{/* block */\"CodeType\":\"A\",\"Fields\":[{}]} trailing text", 0, ""},
        SpecCase{"EmptyCodeType", "{\"CodeType\":\"\",\"Fields\":{\"A\":{}}}", 0, ""},
        SpecCase{"IgnoredTypes", "{\"CodeType\":\"A\",\"DedicatedLibrary\":3,\"MapFile\":true,\"Fields\":[{}]}", 0,
                 ""}),
    [](const ::testing::TestParamInfo<SpecCase>& info) { return info.param.label; });

// 100000 nested brackets must come back as the ordinary parse failure rather than exhausting the
// stack.
TEST(LoadSpecification, DeepNestingIsRefusedNotACrash) {
    CCodeTemplateBase tpl;
    std::string message;
    EXPECT_EQ(LoadSpecification(tpl, std::string(100000, '[') + std::string(100000, ']'), message), -10030);
    EXPECT_EQ(message, "Json parse failed while getting specification info.");
}

// Fields given as an object with two keys count as two fields. PreProcess and CodeFeaturePattern
// are kept in preProcess for later readers, and the pattern is also stored as a string.
TEST(LoadSpecification, KeepsTheKeysForTheReaders) {
    CCodeTemplateBase tpl;
    std::string message;
    ASSERT_EQ(LoadSpecification(tpl,
                                R"({"CodeType":"MRZ","Fields":{"b":{},"a":{}},"PreProcess":[{"FunctionName":"f"}],
                                    "CodeFeaturePattern":"^(.{30}){1,3}$","Other":1})",
                                message),
              0);
    EXPECT_EQ(tpl.codeType, "MRZ");
    EXPECT_EQ(tpl.fields.size(), 2u);
    EXPECT_EQ(tpl.codeFeaturePattern, "^(.{30}){1,3}$");
    EXPECT_EQ(tpl.preProcess["PreProcess"][0]["FunctionName"].asString(), "f");
    EXPECT_EQ(tpl.preProcess["CodeFeaturePattern"].asString(), "^(.{30}){1,3}$");
    EXPECT_FALSE(tpl.holdsLibrary);
    EXPECT_TRUE(tpl.mapTables.empty());
}

// A numeric pattern leaves codeFeaturePattern empty but is still kept in preProcess, and an absent
// PreProcess key is not added.
TEST(LoadSpecification, NonStringFeaturePatternIsKeptOnlyForPreProcessing) {
    CCodeTemplateBase tpl;
    std::string message;
    ASSERT_EQ(LoadSpecification(tpl, R"({"CodeType":"A","Fields":[{}],"CodeFeaturePattern":5})", message), 0);
    EXPECT_EQ(tpl.codeFeaturePattern, "");
    EXPECT_EQ(tpl.preProcess["CodeFeaturePattern"].asInt(), 5);
    EXPECT_FALSE(tpl.preProcess.isMember("PreProcess"));
}

// The map file is named without extension and found as "codes.txt" under resourceFolder, which
// needs its trailing slash. Carriage returns are dropped from the entries, and an empty file
// yields no tables.
TEST(LoadSpecification, ReadsTheMapFileFromTheResourceFolder) {
    TempDir dir;
    WriteFile(dir / "codes.txt", "MapTableName:Sex\r\nM Male\r\nF Female");
    WriteFile(dir / "empty.txt", "");
    CCodeTemplateBase tpl;
    tpl.resourceFolder = dir.path() + "/";
    std::string message;
    ASSERT_EQ(LoadSpecification(tpl, R"({"CodeType":"A","MapFile":"codes","Fields":[{}]})", message), 0);
    EXPECT_EQ(tpl.mapFile, "codes");
    EXPECT_EQ(tpl.mapTables.at("Sex"), (std::vector<std::string>{"M Male", "F Female"}));

    CCodeTemplateBase empty;
    empty.resourceFolder = dir.path() + "/";
    ASSERT_EQ(LoadSpecification(empty, R"({"CodeType":"A","MapFile":"empty","Fields":[{}]})", message), 0);
    EXPECT_TRUE(empty.mapTables.empty());
}

// --- Map tables -----------------------------------------------------------

using Tables = std::map<std::string, std::vector<std::string>>;

struct MapCase {
    const char* label;
    std::string text;
    Tables tables;
};
void PrintTo(const MapCase& c, std::ostream* os) { *os << c.label; }

class MapFileCases : public ::testing::TestWithParam<MapCase> {};

// A fresh template per case, so the tables come only from this text.
TEST_P(MapFileCases, BuildsTheTables) {
    CCodeTemplateBase tpl;
    ParseMapFile(tpl, GetParam().text);
    EXPECT_EQ(tpl.mapTables, GetParam().tables);
}

// Each "MapTableName:" starts a table whose name loses spaces but keeps tabs, and a trailing line
// feed adds an empty entry. A repeated name keeps the first table. A block holding only its name
// line is dropped. Text before the first marker forms a table named by its first line without
// spaces, unless that text is a single line. The marker is case sensitive and may appear in the
// middle of a line.
INSTANTIATE_TEST_SUITE_P(
    Cases, MapFileCases,
    ::testing::Values(
        MapCase{"OneTable", "MapTableName:Sex\nM Male\nF Female", {{"Sex", {"M Male", "F Female"}}}},
        MapCase{"TrailingLineFeedAddsEmptyEntry", "MapTableName:Sex\nM Male\nF Female\n",
                {{"Sex", {"M Male", "F Female", ""}}}},
        MapCase{"CarriageReturnsRemoved", "MapTableName:Sex\r\nM Male\r\nF Female", {{"Sex", {"M Male", "F Female"}}}},
        MapCase{"BlanksRemovedFromName", "MapTableName: A B\tC\n1,3-5 x y", {{"AB\tC", {"1,3-5 x y"}}}},
        MapCase{"FirstOfTwoNamesWins", "MapTableName:T\n1 one\nMapTableName:T\n1 uno", {{"T", {"1 one", ""}}}},
        MapCase{"OneLineBlockDropped", "MapTableName:A\nx\nMapTableName:B", {{"A", {"x", ""}}}},
        MapCase{"NameAndLineFeedGiveOneEmptyEntry", "MapTableName:B\n", {{"B", {""}}}},
        MapCase{"MarkerInsideALine", "MapTableName:A\nk vMapTableName:B\nq r", {{"A", {"k v"}}, {"B", {"q r"}}}},
        MapCase{"TextBeforeFirstMarker", "Head line\nentry\nMapTableName:A\nx", {{"Headline", {"entry", ""}}, {"A", {"x"}}}},
        MapCase{"OneLineBeforeFirstMarkerDropped", "HeadMapTableName:A\nx", {{"A", {"x"}}}},
        MapCase{"MarkerIsCaseSensitive", "maptablename:A\nx", {{"maptablename:A", {"x"}}}}),
    [](const ::testing::TestParamInfo<MapCase>& info) { return info.param.label; });

// Parsing empty text keeps the existing tables, while any other text replaces all of them.
TEST(ParseMapFile, EmptyTextKeepsTablesAndOtherTextReplacesThem) {
    CCodeTemplateBase tpl;
    ParseMapFile(tpl, "MapTableName:A\nx");
    ParseMapFile(tpl, "");
    EXPECT_EQ(tpl.mapTables, (Tables{{"A", {"x"}}}));
    ParseMapFile(tpl, "MapTableName:B\ny");
    EXPECT_EQ(tpl.mapTables, (Tables{{"B", {"y"}}}));
}

// --- Code-feature pattern ---------------------------------------------------

struct PatternCase {
    const char* label;
    const char* pattern;
    bool applies;
    int unit, min, max;
};
void PrintTo(const PatternCase& c, std::ostream* os) { *os << c.label; }

class FeaturePatternCases : public ::testing::TestWithParam<PatternCase> {};

// Outputs start at -7, so the else branch can detect a write made without an analysis.
TEST_P(FeaturePatternCases, GivesTheUnitAnalysis) {
    const PatternCase& c = GetParam();
    CCodeTemplateBase tpl;
    tpl.codeFeaturePattern = c.pattern;
    int unit = -7, min = -7, max = -7;
    ASSERT_EQ(AnalyseCodeFeaturePattern(tpl, unit, min, max), c.applies);
    if (c.applies) {
        EXPECT_EQ(unit, c.unit);
        EXPECT_EQ(min, c.min);
        EXPECT_EQ(max, c.max);
    } else {
        EXPECT_EQ(unit, -7) << "outputs are written only for an analysis";
    }
}

// A pattern is analysed only if it has the form ^(...){1,n}$ or ^(...){1,}$. unit is the last {n}
// count inside the group, and an open repetition gives max 0. A minimum other than 1, a fixed
// count, a missing "$", an empty count or an empty pattern is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, FeaturePatternCases,
    ::testing::Values(PatternCase{"LinesOf30", "^([A-Z0-9<]{30}){1,3}$", true, 30, 1, 3},
                      PatternCase{"OpenRepetition", "^([A-Z<]{44}){1,}$", true, 44, 1, 0},
                      PatternCase{"LastUnitCountCounts", "^(A{2}[0-9]{9}){1,2}$", true, 9, 1, 2},
                      PatternCase{"StartsAtTwo", "^([A-Z]{30}){2,3}$", false, 0, 0, 0},
                      PatternCase{"SingleRepetition", "^([A-Z]{30}){3}$", false, 0, 0, 0},
                      PatternCase{"NoEndAnchor", "^([A-Z]{30}){1,3}", false, 0, 0, 0},
                      PatternCase{"EmptyUnitCount", "^([A-Z]{}){1,3}$", false, 0, 0, 0},
                      PatternCase{"Empty", "", false, 0, 0, 0}),
    [](const ::testing::TestParamInfo<PatternCase>& info) { return info.param.label; });

// --- The dedicated-library reference ------------------------------------------

std::string LibrarySpecification(const std::string& rest = ",\"Fields\":[{}]") {
    // Builds a specification naming the test library; rest replaces the default fields part so
    // that failures can be provoked after the library is loaded.
    return std::string("{\"CodeType\":\"A\",\"DedicatedLibrary\":\"") + kTestLibrary + "\"" + rest + "}";
}

// Two loads of the same library give it a reference count of 2. A CCodeTemplate copy made for one
// parse keeps the library name but holds no reference. The shared object stays loaded until the
// last template is destroyed.
TEST(TemplateLibraryReference, TwoTemplatesShareOneLoadAndTheLastOneUnloads) {
    DedicatedLibraryRegistry& registry = GetDedicatedLibraryRegistry();
    ASSERT_EQ(registry.ReferenceCount(kTestLibrary), 0);
    std::string message;
    auto first = std::make_unique<CCodeTemplateBase>();
    auto second = std::make_unique<CCodeTemplateBase>();
    ASSERT_EQ(LoadSpecification(*first, LibrarySpecification(), message), 0);
    ASSERT_EQ(LoadSpecification(*second, LibrarySpecification(), message), 0);
    EXPECT_TRUE(first->holdsLibrary);
    EXPECT_EQ(registry.ReferenceCount(kTestLibrary), 2);

    {
        // A per-parse template of it gives nothing back.
        CCodeTemplate perParse(*first);
        EXPECT_FALSE(perParse.holdsLibrary);
        EXPECT_EQ(perParse.specification.dedicatedLibrary, kTestLibrary);
    }
    first.reset();
    EXPECT_EQ(registry.ReferenceCount(kTestLibrary), 1);
    EXPECT_TRUE(IsLibraryLoaded("SftTestDedicated" SFT_ARCH_SUFFIX ".so"));
    second.reset();
    EXPECT_EQ(registry.ReferenceCount(kTestLibrary), 0);
    EXPECT_FALSE(IsLibraryLoaded("SftTestDedicated" SFT_ARCH_SUFFIX ".so"));
}

// Loading fails after the library is taken, once for missing fields and once for a missing map
// file. The template is expected to keep its reference until it is destroyed, and the library must
// be unloaded at the end.
TEST(TemplateLibraryReference, AFailureAfterTheLoadGivesTheReferenceBack) {
    DedicatedLibraryRegistry& registry = GetDedicatedLibraryRegistry();
    const std::string failing[] = {
        LibrarySpecification(""),                                     // no "Fields"
        LibrarySpecification(",\"MapFile\":\"absent\",\"Fields\":[{}]"),  // no map file
    };
    for (const std::string& text : failing) {
        auto tpl = std::make_unique<CCodeTemplateBase>();
        std::string message;
        EXPECT_NE(LoadSpecification(*tpl, text, message), 0);
        EXPECT_EQ(registry.ReferenceCount(kTestLibrary), 1) << text;
        tpl.reset();
        EXPECT_EQ(registry.ReferenceCount(kTestLibrary), 0) << text;
    }
    EXPECT_FALSE(IsLibraryLoaded("SftTestDedicated" SFT_ARCH_SUFFIX ".so"));
}

// A missing library gives -90002, keeps the requested name without holding it, and leaves the
// registry with no entry for that name and the earlier holder's count unchanged.
TEST(TemplateLibraryReference, AMissingLibraryLeavesTheRegistryAsItWas) {
    DedicatedLibraryRegistry& registry = GetDedicatedLibraryRegistry();
    CCodeTemplateBase holder;
    std::string message;
    ASSERT_EQ(LoadSpecification(holder, LibrarySpecification(), message), 0);
    {
        CCodeTemplateBase missing;
        EXPECT_EQ(LoadSpecification(missing, R"({"CodeType":"A","DedicatedLibrary":"NoSuchLib","Fields":[{}]})",
                                    message),
                  -90002);
        EXPECT_EQ(message, "Load dedicated library failed.");
        EXPECT_FALSE(missing.holdsLibrary);
        EXPECT_EQ(missing.dedicatedLibrary, "NoSuchLib");
    }
    EXPECT_EQ(registry.ReferenceCount("NoSuchLib"), 0);
    EXPECT_EQ(registry.ReferenceCount(kTestLibrary), 1);
}

}  // namespace

// Parses of the shipped TD3 specification's specimen through the exported
// entry points: reference counts, results that outlive their instance, and
// field access through the item and the record functions.
#include "KorvantoSifteron.h"
#include "KorvantoSifteronResult.h"
#include "parser/result/parsed_result_inner.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

using korvanto::basic_structures::CCapturedResultItem;
using korvanto::basic_structures::KTRItemBase;
using korvanto::sft::CParsedResultItem;
using korvanto::sft::CSifteronEx;

std::string Specimen() {
    std::ifstream file(std::string(SFT_SAMPLES_DIR) + "/mrz_td3.txt", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

const unsigned char* Bytes(const std::string& text) { return reinterpret_cast<const unsigned char*>(text.data()); }

KTRItemBase* RecordOf(CParsedResultItem* item) {
    return dynamic_cast<KTRItemBase*>(static_cast<CCapturedResultItem*>(item));
}

TEST(ParseApi, EntryPointsDifferOnlyInTheReferenceTaken) {
    const std::string text = Specimen();
    ASSERT_FALSE(text.empty());
    auto instance = std::make_unique<CSifteronEx>();
    int code = 1;

    CParsedResultItem* retained = instance->Parse(Bytes(text), static_cast<int>(text.size()), nullptr, &code);
    ASSERT_NE(retained, nullptr);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(RecordOf(retained)->referenceCount(), 1) << "Parse takes one reference for the caller";

    code = 1;
    CParsedResultItem* inner = instance->parseInner(Bytes(text), static_cast<int>(text.size()), "", &code);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(RecordOf(inner)->referenceCount(), 0) << "parseInner takes none";

    code = 1;
    auto* record = static_cast<KTRItemBase*>(SFT_Parse(instance.get(), Bytes(text), static_cast<int>(text.size()),
                                                       nullptr, &code));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(record->referenceCount(), 0);
    auto* item = dynamic_cast<CParsedResultItem*>(record->GetCapturedItem());
    ASSERT_NE(item, nullptr) << "SFT_Parse hands out the item's core record";
    EXPECT_EQ(item->GetType(), 32);

    for (CParsedResultItem* result : {retained, inner, item}) {
        EXPECT_STREQ(result->GetCodeType(), "MRZ_TD3");
        EXPECT_STREQ(result->GetJsonString(), retained->GetJsonString());
    }
    retained->Release();
    inner->Release();
    record->release();
}

// Through the process-wide default setting, and through a task setting of
// the instance's own, whose loaded specification dies with the instance: a
// result's tree must then read nothing that the specification kept.
class ResultsOutliveTheirInstance : public ::testing::TestWithParam<const char*> {};

TEST_P(ResultsOutliveTheirInstance, AndStayWhole) {
    const std::string text = Specimen();
    void* handle = SFT_CreateInstance();
    const char* task = GetParam();
    if (task != nullptr) {
        const std::string settings = std::string("{\"SifteronTaskSettingOptions\":[{\"Name\":\"") + task +
                                     "\",\"CodeSpecifications\":[\"MRZ_TD3\"]}]}";
        ASSERT_EQ(SFT_InitSettings(handle, settings.c_str(), nullptr, 0), 0);
    }
    int code = 1;
    auto* record = static_cast<KTRItemBase*>(SFT_Parse(handle, Bytes(text), static_cast<int>(text.size()), task,
                                                       &code));
    SFT_DestroyInstance(handle);
    ASSERT_NE(record, nullptr) << code;
    auto* item = dynamic_cast<CParsedResultItem*>(record->GetCapturedItem());
    ASSERT_NE(item, nullptr);
    EXPECT_STREQ(item->GetFieldValue("DocumentNumber"), "L898902C3");
    EXPECT_EQ(item->GetFieldValidationStatus("documentnumber"), 1);

    // A clone made afterwards is as whole as its source and lives on alone.
    CCapturedResultItem* clone = item->Clone();
    const std::string json = item->GetJsonString();
    record->release();
    const auto* copy = dynamic_cast<const CParsedResultItem*>(clone);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetJsonString(), json);
    const void* cloneRecord[3] = {nullptr, nullptr, copy};
    EXPECT_STREQ(SFT_PRI_GetFieldValue(cloneRecord, "FULLCODESTRING"), copy->GetFieldValue("fullCodeString"));
    EXPECT_STREQ(SFT_PRI_GetFieldRawValue(cloneRecord, "DocumentNumber"), "L898902C3");
    EXPECT_EQ(SFT_PRI_GetFieldValidationStatus(cloneRecord, "DocumentNumber"), 1);
    EXPECT_EQ(SFT_PRI_GetFieldMappingStatus(cloneRecord, "DocumentNumber"), 0);
    clone->Release();
}

INSTANTIATE_TEST_SUITE_P(ParseApi, ResultsOutliveTheirInstance, ::testing::Values(nullptr, "mrz"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param ? "TaskSetting" : "DefaultSetting");
                         });

}  // namespace

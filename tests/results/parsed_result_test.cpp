#include "parser/result/parsed_result_inner.h"

#include "parser/result/parsed_result_imp.h"
#include "parser/result/result_json.h"
#include "tests/results/result_tree.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace korvanto {
namespace sft {
namespace {

using basic_structures::CCapturedResultItem;
using basic_structures::KTRItemBase;
using basic_structures::ResultImpBase;
using namespace result_testing;

// fullCodeString
//   Outer
//     Deep            (second "Deep" below Other must not be reached by "outer.deep")
//       Inner
//   list (item array)
//     list-1: code=A1   list-2: name=N2, code=B2
//   Other
//     Deep -> Target
ResultPtr MakeSampleResult() {
    auto root = MakeRoot("WHOLE TEXT");
    FieldNode* outer = Add(*root, "Outer", "OUT");
    FieldNode* deep = Add(*outer, "Deep", "DEEP");
    FieldNode* inner = Add(*deep, "Inner", "inner value");
    inner->rawValue = "inner raw";
    inner->mappingStatus = 2;
    FieldNode* list = Add(*root, "list", "[]");
    list->isItemArray = true;
    Add(*Add(*list, "list-1", ""), "code", "A1");
    FieldNode* second = Add(*list, "list-2", "");
    Add(*second, "name", "N2");
    Add(*second, "code", "B2");
    FieldNode* other = Add(*root, "Other", "OTHER");
    Add(*Add(*other, "Deep", "DEEP2"), "Target", "T");
    FieldNode* empty = AddEmpty(*root, "Empty");
    empty->mappingStatus = 1;
    SetRuleStatuses(*empty, {2});
    return MakeResult(std::move(root), "SAMPLE");
}

TEST(ParsedResult, FieldPathsAreResolvedWithoutRegardToCase) {
    ResultPtr result = MakeSampleResult();
    struct Case {
        const char* path;
        const char* value;  // null: none
        const char* rawValue;
    } cases[] = {
        {"FULLCODESTRING", "WHOLE TEXT", "WHOLE TEXT"},
        {"fullcodestring.outer", "OUT", "OUT"},
        {"deep.INNER", "inner value", "inner raw"},
        {"Outer.Deep.Inner", "inner value", "inner raw"},
        {"Other.Deep.Target", "T", "T"},
        {"deep.target", nullptr, nullptr},  // the first "Deep" has no child "Target"
        {"list.name", "N2", "N2"},           // searched in each item in turn
        {"list.code", "A1", "A1"},           // the first item's match is taken
        {"Outer.", "OUT", "OUT"},            // a trailing dot adds no name
        {"Empty", nullptr, nullptr},
        {"Nowhere", nullptr, nullptr},
        {"", nullptr, nullptr},
        {nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path ? c.path : "(null)");
        const char* value = result->GetFieldValue(c.path);
        const char* rawValue = result->GetFieldRawValue(c.path);
        if (c.value) {
            ASSERT_NE(value, nullptr);
            EXPECT_STREQ(value, c.value);
            ASSERT_NE(rawValue, nullptr);
            EXPECT_STREQ(rawValue, c.rawValue);
        } else {
            EXPECT_EQ(value, nullptr);
            EXPECT_EQ(rawValue, nullptr);
        }
    }
}

TEST(ParsedResult, StatusesOfFieldsWithAndWithoutValue) {
    ResultPtr result = MakeSampleResult();
    EXPECT_EQ(result->GetFieldMappingStatus("deep.inner"), 2);
    EXPECT_EQ(result->GetFieldMappingStatus("Empty"), 1) << "a field without value still answers";
    EXPECT_EQ(result->GetFieldValidationStatus("Empty"), 2);
    EXPECT_EQ(result->GetFieldMappingStatus("Nowhere"), 0);
    EXPECT_EQ(result->GetFieldValidationStatus("Nowhere"), 0);
    EXPECT_EQ(result->GetFieldMappingStatus(""), 0);
    EXPECT_EQ(result->GetFieldValidationStatus(nullptr), 0);
}

TEST(ParsedResult, ValidationStatusSummarisesTheRules) {
    struct Case {
        std::initializer_list<int> rules;
        int expected;
    } cases[] = {{{}, 0}, {{0}, 1}, {{0, 0}, 1}, {{0, 1}, 1}, {{1, 2}, 2}, {{2, 0}, 2}};
    for (const Case& c : cases) {
        auto root = MakeRoot("X");
        SetRuleStatuses(*Add(*root, "F", "X"), c.rules);
        EXPECT_EQ(MakeResult(std::move(root))->GetFieldValidationStatus("f"), c.expected);
    }
}

// Hosts call the result interfaces by their place in the virtual table, the
// destructor first. In the Itanium C++ ABI a pointer to a virtual member
// function holds 1 + the byte offset of its entry, and a virtual destructor
// takes two entries (complete and deleting object).
template <typename Member>
size_t TableEntryOf(Member member) {
    static_assert(sizeof(Member) == 2 * sizeof(uintptr_t), "a pointer to a member function and an adjustment");
    uintptr_t raw[2];
    std::memcpy(raw, &member, sizeof raw);
    return (raw[0] - 1) / sizeof(void*);
}

TEST(ParsedResult, DestructorsComeFirstInTheVirtualTables) {
    // Slots 1 to 7 of the item follow the destructor's two entries.
    EXPECT_EQ(TableEntryOf(&CCapturedResultItem::GetType), 2u);
    EXPECT_EQ(TableEntryOf(&CCapturedResultItem::Clone), 8u);
    EXPECT_EQ(TableEntryOf(&CParsedResultItem::GetJsonString), 9u);
    EXPECT_EQ(TableEntryOf(&CParsedResultItem::GetFieldRawValue), 14u);
    // Slots 1 to 12 of the list.
    EXPECT_EQ(TableEntryOf(&CParsedResult::GetSourceId), 2u);
    EXPECT_EQ(TableEntryOf(&CParsedResult::AddItem), 13u);
}

TEST(ParsedResult, ItemInterface) {
    ResultPtr result = MakeSampleResult();
    EXPECT_EQ(result->GetType(), 32);
    EXPECT_EQ(result->GetItemType(), 32);
    EXPECT_STREQ(result->GetCodeType(), "SAMPLE");
    EXPECT_EQ(result->GetReferencedItem(), nullptr);
    EXPECT_STREQ(result->GetOriginName(), "");
    result->SetOriginName("origin");
    result->SetTaskName("task");
    EXPECT_STREQ(result->GetOriginName(), "origin");
    EXPECT_STREQ(result->GetTaskName(), "task");
    EXPECT_EQ(result->GetCapturedItem(), static_cast<CCapturedResultItem*>(result.get()));

    ResultPtr other = MakeSampleResult();
    result->SetReferencedItemBase(other.get());
    EXPECT_EQ(result->GetReferencedItem(), static_cast<CCapturedResultItem*>(other.get()));
    result->SetReferencedItemBase(nullptr);

    EXPECT_EQ(result->Retain(), static_cast<CCapturedResultItem*>(result.get()));
    EXPECT_EQ(result->referenceCount(), 1);  // the releaser's Release ends it
}

TEST(ParsedResult, CloneIsASeparateCopyCarryingOneReference) {
    ResultPtr result = MakeSampleResult();
    result->SetTaskName("task");
    CCapturedResultItem* copy = result->Clone();
    auto* clone = dynamic_cast<CParsedResultInner*>(copy);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->referenceCount(), 1);
    EXPECT_STREQ(clone->GetJsonString(), result->GetJsonString());
    EXPECT_STREQ(clone->GetCodeType(), "SAMPLE");
    EXPECT_STREQ(clone->GetTaskName(), "task");
    EXPECT_EQ(clone->GetCapturedItem(), copy);
    EXPECT_NE(clone->Root(), result->Root());
    EXPECT_NE(clone->GetFieldValue("deep.inner"), result->GetFieldValue("deep.inner"));
    EXPECT_STREQ(clone->GetFieldValue("list.name"), "N2");
    result.reset();  // the clone lives on without its source
    EXPECT_STREQ(clone->GetFieldRawValue("deep.inner"), "inner raw");
    copy->Release();
}

// The text is made on the first request, which may be a Clone: threads
// asking at once must all get the one text (the sanitizer build with threads
// reports a race otherwise).
TEST(ParsedResult, ThreadsAskingForTheJsonAtOnceShareOneText) {
    ResultPtr result = MakeSampleResult();
    const std::string expected = BuildResultJson(*result);
    constexpr int kThreads = 4;
    const char* seen[kThreads] = {};
    std::string cloned[kThreads];
    std::atomic<int> waiting{kThreads};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (--waiting; waiting > 0;) std::this_thread::yield();
            if (t % 2 == 0) {
                CCapturedResultItem* copy = result->Clone();
                cloned[t] = dynamic_cast<CParsedResultInner*>(copy)->GetJsonString();
                copy->Release();
            }
            seen[t] = result->GetJsonString();
        });
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(seen[t], seen[0]);
        EXPECT_EQ(seen[t], expected);
        if (t % 2 == 0) {
            EXPECT_EQ(cloned[t], expected);
        }
    }
    EXPECT_EQ(result->GetJsonString(), seen[0]) << "the text handed out stays in place";
}

TEST(ParsedResult, ResultOutlivesTheTemplateThatBuiltIt) {
    auto spec = std::make_unique<CCodeTemplate>();
    spec->codeType = "FROM_TEMPLATE";
    spec->codeFeatureMatch = 2;
    spec->root->rawValue = spec->root->value = "ABC";
    Add(*spec->root, "F", "AB", 0, 2);
    LeaveTemplate(*spec->root);  // as a finished run leaves it
    ResultPtr result(new CParsedResultInner(*spec));
    EXPECT_EQ(spec->root, nullptr) << "the tree passed to the result";
    spec.reset();
    EXPECT_STREQ(result->GetFieldValue("F"), "AB");
    EXPECT_STREQ(result->GetCodeType(), "FROM_TEMPLATE");
    EXPECT_EQ(result->CodeFeatureMatch(), 2);
    EXPECT_NE(std::string(result->GetJsonString()).find("\"FieldName\" : \"F\""), std::string::npos);
}

TEST(ParsedResult, RecordFunctionsReadTheItemInTheThirdMember) {
    ResultPtr result = MakeSampleResult();
    const void* record[3] = {nullptr, nullptr, static_cast<CParsedResultItem*>(result.get())};
    EXPECT_STREQ(SFT_PRI_GetFieldValue(record, "deep.inner"), "inner value");
    EXPECT_STREQ(SFT_PRI_GetFieldRawValue(record, "deep.inner"), "inner raw");
    EXPECT_EQ(SFT_PRI_GetFieldMappingStatus(record, "deep.inner"), 2);
    EXPECT_EQ(SFT_PRI_GetFieldValidationStatus(record, "empty"), 2);

    const void* emptyRecord[3] = {result.get(), result.get(), nullptr};
    for (const void* r : {static_cast<const void*>(emptyRecord), static_cast<const void*>(nullptr)}) {
        EXPECT_EQ(SFT_PRI_GetFieldValue(r, "deep.inner"), nullptr);
        EXPECT_EQ(SFT_PRI_GetFieldRawValue(r, "deep.inner"), nullptr);
        EXPECT_EQ(SFT_PRI_GetFieldMappingStatus(r, "deep.inner"), 0);
        EXPECT_EQ(SFT_PRI_GetFieldValidationStatus(r, "empty"), 0);
    }
}

struct ListReleaser {
    void operator()(ResultImpBase* list) const { list->release(); }
};
using ListPtr = std::unique_ptr<ResultImpBase, ListReleaser>;

CParsedResult* AsList(ResultImpBase* record) { return dynamic_cast<CParsedResult*>(record); }

TEST(ParsedResultList, CreatedFromSourceAndItems) {
    ResultImpBase source(nullptr);
    source.SetSourceId("camera-1");
    source.SetError(-5, "source error");
    int tag = 0;
    source.SetSourceTag(&tag);
    ResultPtr first = MakeSampleResult();
    ResultPtr second = MakeSampleResult();
    // The caller's own references.
    first->retain();
    second->retain();
    std::vector<KTRItemBase*> items = {first.get(), nullptr, second.get()};

    ListPtr record(static_cast<ResultImpBase*>(SFT_CreateParsedResult(&items, &source)));
    CParsedResult* list = AsList(record.get());
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list->GetSourceId(), "camera-1");
    EXPECT_STREQ(list->GetErrorString(), "source error");
    EXPECT_EQ(list->GetErrorCode(), -5);
    EXPECT_EQ(list->GetSourceTag(), reinterpret_cast<intptr_t>(&tag));
    ASSERT_EQ(list->GetItemsCount(), 3) << "null elements are added too";
    EXPECT_EQ(list->GetItem(0), first.get());
    EXPECT_EQ(list->GetItem(1), nullptr);
    EXPECT_EQ((*list)[2], second.get());
    for (int index : {-1, 3, 1000}) {
        EXPECT_EQ(list->GetItem(index), nullptr) << index;
        EXPECT_EQ((*list)[index], nullptr) << index;
    }
    EXPECT_EQ(first->referenceCount(), 2) << "the list holds its own reference";
    EXPECT_TRUE(list->HasItem(second.get()));
    EXPECT_EQ(list->RemoveItem(second.get()), 0);
    EXPECT_FALSE(list->HasItem(second.get()));
    EXPECT_EQ(list->RemoveItem(second.get()), -1);
    record.reset();
    EXPECT_EQ(first->referenceCount(), 1) << "the caller's reference is unchanged";
}

TEST(ParsedResultList, NullItemsGiveAnEmptyList) {
    ListPtr record(static_cast<ResultImpBase*>(SFT_CreateParsedResult(nullptr, nullptr)));
    CParsedResult* list = AsList(record.get());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetItemsCount(), 0);
    EXPECT_EQ(list->GetItem(0), nullptr);
    EXPECT_STREQ(list->GetSourceId(), "");
}

TEST(ParsedResultList, AddItemStoresAClone) {
    ListPtr record(static_cast<ResultImpBase*>(SFT_CreateParsedResult(nullptr, nullptr)));
    CParsedResult* list = AsList(record.get());
    EXPECT_EQ(list->AddItem(nullptr), -10002);
    EXPECT_EQ(list->GetItemsCount(), 0);
    ResultPtr item = MakeSampleResult();
    EXPECT_EQ(list->AddItem(item.get()), 0);
    ASSERT_EQ(list->GetItemsCount(), 1);
    const CParsedResultItem* stored = list->GetItem(0);
    EXPECT_NE(stored, item.get());
    EXPECT_FALSE(list->HasItem(item.get()));
    EXPECT_TRUE(list->HasItem(stored));
    EXPECT_STREQ(stored->GetJsonString(), item->GetJsonString());
    EXPECT_EQ(dynamic_cast<const CParsedResultInner*>(stored)->referenceCount(), 1);
    EXPECT_EQ(item->referenceCount(), 0);
}

TEST(ParsedResultList, RetainReturnsTheListAndReleaseEndsIt) {
    auto* record = static_cast<ResultImpBase*>(SFT_CreateParsedResult(nullptr, nullptr));
    CParsedResult* list = AsList(record);
    EXPECT_EQ(list->Retain(), list);
    EXPECT_EQ(record->referenceCount(), 1);
    list->Release();  // ends it; the sanitizer run reports a leak otherwise
}

}  // namespace
}  // namespace sft
}  // namespace korvanto

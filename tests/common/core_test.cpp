#include "KorvantoCore.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using korvanto::KVObjectBase;
using korvanto::KVRef;
using korvanto::basic_structures::ResultImpBase;

namespace {

struct Counted : KVObjectBase {
    explicit Counted(int* deaths) : deaths_(deaths) {}
    ~Counted() override { ++*deaths_; }
    int* deaths_;
};

TEST(Core, ReferenceCountingDeletesWhenNoReferenceIsLeft) {
    int deaths = 0;
    auto* object = new Counted(&deaths);
    EXPECT_EQ(object->retain(), 1);
    EXPECT_EQ(object->retain(), 2);
    object->release();
    EXPECT_EQ(deaths, 0);
    object->release();
    EXPECT_EQ(deaths, 1);

    // A fresh object handed out without a reference ends with one release.
    (new Counted(&deaths))->release();
    EXPECT_EQ(deaths, 2);

    {
        KVRef<Counted> a(new Counted(&deaths));
        KVRef<Counted> b = a;
        KVRef<Counted> c = std::move(b);
        EXPECT_EQ(a->referenceCount(), 2);
        EXPECT_FALSE(b);
    }
    EXPECT_EQ(deaths, 3);
}

TEST(Core, ResultListCopiesItsSource) {
    ResultImpBase source(nullptr);
    source.SetSourceId("source");
    source.SetError(-5, "bad");
    int tag = 0;
    source.SetSourceTag(&tag);
    ResultImpBase copy(&source);
    EXPECT_STREQ(copy.GetSourceIdText(), "source");
    EXPECT_STREQ(copy.GetErrorText(), "bad");
    EXPECT_EQ(copy.GetErrorCodeValue(), -5);
    EXPECT_EQ(copy.GetSourceTagValue(), &tag);
    EXPECT_EQ(copy.AddResultItemExternal(nullptr), -10002);
    EXPECT_TRUE(copy.GetResultItems().empty());
}

TEST(Core, EveryCodeHasItsOwnMessage) {
    std::set<std::string> seen;
    const std::string unknown = QX_GetErrorString(1);
    auto check = [&](int code) {
        const std::string text = QX_GetErrorString(code);
        EXPECT_NE(text, unknown) << code;
        EXPECT_TRUE(seen.insert(text).second) << code;
    };
    for (int code = -10002; code >= -10036; --code) check(code);
    for (int code = -90001; code >= -90005; --code) check(code);
}

}  // namespace

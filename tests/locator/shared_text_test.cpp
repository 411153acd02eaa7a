#include "parser/engine/shared_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace korvanto {
namespace sft {
namespace {

bool LiesIn(const SharedText& text, const std::string& source) {
    const char* at = text.view().data();
    return at >= source.data() && at + text.size() <= source.data() + source.size();
}

TEST(SharedTextTest, AssignedBytesStayInTheSourceWhenTheyAreAStretchOfIt) {
    struct Case {
        const char* assigned;
        bool shared;
    };
    // The stretch " ab ab " of the source.
    const Case cases[] = {
        {" ab ab ", true},  // unchanged
        {"ab ab", true},    // trimmed
        {"ab", true},       // from the first 'a'
        {"b ab", true},     // from the first 'b'
        {"ab a", true},
        {"ab ab x", false},  // longer
        {"abx", false},      // differs after the first 'a'
        {"b", true},
        {"q", false},
        {"", false},
    };
    const auto source = std::make_shared<const std::string>("## ab ab ##");
    for (const Case& c : cases) {
        SharedText text(source, 2, 7);
        ASSERT_EQ(text, " ab ab ");
        text = std::string(c.assigned);
        EXPECT_EQ(text, c.assigned);
        EXPECT_EQ(text.size(), std::string(c.assigned).size());
        EXPECT_EQ(LiesIn(text, *source), c.shared) << '"' << c.assigned << '"';
    }
}

TEST(SharedTextTest, OwnsWhatIsAssignedOtherwiseAndComparesByBytes) {
    SharedText text(std::string("abc"));
    const SharedText copy = text;
    text = std::string("xyz");
    EXPECT_EQ(copy, "abc");
    EXPECT_EQ(text, std::string("xyz"));
    EXPECT_NE(text, copy);
    EXPECT_EQ(std::string(text), "xyz");
    EXPECT_TRUE(SharedText().empty());
    EXPECT_EQ(SharedText(), "");
    EXPECT_EQ(SharedText(std::string("a\0b", 3)).size(), 3u);
}

}  // namespace
}  // namespace sft
}  // namespace korvanto

#include "parser/engine/separators.h"

#include <gtest/gtest.h>

namespace korvanto {
namespace sft {
namespace {

TEST(FindSeparatorsTest, Placeholder) { EXPECT_TRUE(FindSeparators("a", {""}).empty()); }

}  // namespace
}  // namespace sft
}  // namespace korvanto

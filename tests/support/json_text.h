// JSON test fixtures written as text: a text that does not parse fails the
// test that wrote it.
#pragma once

#include <json/reader.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace test_support {

inline Json::Value ParseJson(const std::string& text) {
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value value;
    std::string errors;
    EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &value, &errors)) << errors << text;
    return value;
}

}  // namespace test_support

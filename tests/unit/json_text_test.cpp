// JSON text from outside: nesting is measured before parsing, so a deep
// document is refused instead of overflowing the stack of whatever walks it
// next; brackets inside strings do not count.
#include <gtest/gtest.h>

#include <string>

#include "platform/foundation/JsonText.h"

using namespace foundation;

namespace {

std::string nestedArrays(int depth) {
    return std::string(static_cast<size_t>(depth), '[') +
           std::string(static_cast<size_t>(depth), ']');
}

std::string nestedObjects(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "{\"k\":";
    text += "0";
    text += std::string(static_cast<size_t>(depth), '}');
    return text;
}

}  // namespace

TEST(JsonTextTest, DepthIsCountedOutsideStringsOnly) {
    struct Case {
        const char* name;
        std::string text;
        int depth;
    };
    const Case cases[] = {
        {"scalar", "42", 0},
        {"empty array", "[]", 1},
        {"empty object", "{}", 1},
        {"siblings are not nesting", "[[1],[2],{\"a\":[3]}]", 3},
        {"brackets in a string", R"(["[[[{{{"])", 1},
        {"brackets in a key", R"({"[[[":{"}}}":1}})", 2},
        {"escaped quote keeps the string open", R"(["\"[[[[", "]"])", 1},
        {"escaped backslash closes the string", R"(["\\", [[1]]])", 3},
        {"unbalanced closers do not go below zero", "]]][[", 2},
        {"arrays 63", nestedArrays(63), 63},
        {"objects 64", nestedObjects(64), 64},
    };
    for (const auto& c : cases) EXPECT_EQ(jsonNestingDepth(c.text, 1000), c.depth) << c.name;
}

TEST(JsonTextTest, CountingStopsPastTheLimit) {
    // The answer only needs to say "too deep": it stops one past the limit.
    EXPECT_EQ(jsonNestingDepth(nestedArrays(60000), 64), 65);
    EXPECT_EQ(jsonNestingDepth(nestedArrays(10), 64), 10);
}

TEST(JsonTextTest, ParseAcceptsUpToTheLimitAndRefusesDeeper) {
    struct Case {
        const char* name;
        std::string text;
        bool accepted;
    };
    const Case cases[] = {
        {"arrays 63", nestedArrays(63), true},
        {"arrays 64", nestedArrays(64), true},
        {"arrays 65", nestedArrays(65), false},
        {"arrays 60000", nestedArrays(60000), false},
        {"objects 63", nestedObjects(63), true},
        {"objects 64", nestedObjects(64), true},
        {"objects 65", nestedObjects(65), false},
        {"objects 60000", nestedObjects(60000), false},
        {"deep brackets inside a string", "[\"" + nestedArrays(60000) + "\"]", true},
    };
    for (const auto& c : cases) {
        auto parsed = parseJson(c.text);
        EXPECT_EQ(parsed.ok(), c.accepted) << c.name << ": " << parsed.error();
        if (c.accepted) continue;
        EXPECT_EQ(parsed.error(), "JSON nested deeper than 64 levels") << c.name;
    }
}

TEST(JsonTextTest, TheLimitCanBeChosen) {
    EXPECT_TRUE(parseJson(nestedArrays(3), 3));
    auto refused = parseJson(nestedArrays(4), 3);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "JSON nested deeper than 3 levels");
}

TEST(JsonTextTest, InvalidJsonSaysWhereItBroke) {
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"empty", ""},
        {"truncated", "{\"a\": [1, 2"},
        {"garbage", "not json"},
        {"trailing garbage", "{} x"},
        {"unterminated string", "[\"abc"},
    };
    for (const auto& c : cases) {
        auto parsed = parseJson(c.text);
        ASSERT_FALSE(parsed) << c.name;
        EXPECT_EQ(parsed.error().rfind("invalid JSON: ", 0), 0u)
            << c.name << ": " << parsed.error();
        // The library's own words follow, naming the place.
        EXPECT_NE(parsed.error().find("parse error"), std::string::npos) << parsed.error();
    }
}

TEST(JsonTextTest, ValuesComeBackInEitherFlavour) {
    auto plain = parseJson(R"({"b":1,"a":[true,"x"]})");
    ASSERT_TRUE(plain) << plain.error();
    EXPECT_EQ((*plain)["a"][1], "x");
    EXPECT_EQ(plain->dump(), R"({"a":[true,"x"],"b":1})");  // sorted keys

    auto ordered = parseJson<nlohmann::ordered_json>(R"({"b":1,"a":[true,"x"]})");
    ASSERT_TRUE(ordered) << ordered.error();
    EXPECT_EQ(ordered->dump(), R"({"b":1,"a":[true,"x"]})");  // keys as written

    auto deep = parseJson<nlohmann::ordered_json>(nestedObjects(65));
    ASSERT_FALSE(deep);
    EXPECT_EQ(deep.error(), "JSON nested deeper than 64 levels");
}

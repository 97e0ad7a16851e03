// A query's items as the vendor stand-ins read their return URLs: split on
// '&', values percent-decoded, '+' read as the caller says; integer values
// read whole.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "platform/foundation/URL.h"

using foundation::queryItems;
using foundation::QueryPlus;

namespace {

using Items = std::map<std::string, std::string>;

TEST(QueryItems, SplitDecodeAndPlus) {
    struct Case {
        const char* what;
        std::string query;
        QueryPlus plus;
        Items items;
    };
    const Case cases[] = {
        {"empty", "", QueryPlus::Literal, {}},
        {"two items", "a=1&b=x", QueryPlus::Literal, {{"a", "1"}, {"b", "x"}}},
        {"escapes decoded", "r=%7B%22k%22%3A1%7D", QueryPlus::Literal, {{"r", "{\"k\":1}"}}},
        {"plus kept", "s=a+b%2Bc", QueryPlus::Literal, {{"s", "a+b+c"}}},
        {"plus as space, escaped plus kept", "s=a+b%2Bc", QueryPlus::Space, {{"s", "a b+c"}}},
        {"no '=': empty value", "flag&a=1", QueryPlus::Literal, {{"flag", ""}, {"a", "1"}}},
        {"no name: left out", "=x&&a=", QueryPlus::Literal, {{"a", ""}}},
        {"the first of a repeated name", "a=1&a=2", QueryPlus::Space, {{"a", "1"}}},
        {"bad escape: empty value", "a=%zz&b=%C3%A9", QueryPlus::Literal, {{"a", ""}, {"b", "é"}}},
        {"value holding '='", "a=b=c", QueryPlus::Literal, {{"a", "b=c"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(queryItems(c.query, c.plus), c.items);
    }
}

TEST(QueryItems, IntegerValues) {
    struct Case {
        std::string value;
        std::optional<long long> number;
    };
    const Case cases[] = {
        {"0", 0},
        {"-2", -2},
        {"9223372036854775807", 9223372036854775807LL},
        {"9223372036854775808", std::nullopt},  // out of range, not wrapped
        {"", std::nullopt},
        {"-", std::nullopt},
        {"+1", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"1.5", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("\"" + c.value + "\"");
        EXPECT_EQ(foundation::queryInteger(c.value), c.number);
    }
}

}  // namespace

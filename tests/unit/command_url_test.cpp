// The command URL parser: which part of the URL is read, the percent
// decoding, the JSON object, and every way a value is refused (with the log
// line that says why).
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "TestSupport.h"
#include "platform/foundation/Log.h"
#include "web/PageCommands.h"
#include "web/QVZCallbackURL.h"

using namespace testing_support;

namespace {

class CommandURLTest : public PlatformTest {};

app::QVZCallbackURL parse(const std::string& text) {
    auto url = foundation::URL::parse(text);
    EXPECT_TRUE(url) << text;
    return app::QVZCallbackURL::initWithUrl(url.value_or(*foundation::URL::parse("x:")));
}

std::string onlyLogLine() {
    auto lines = foundation::Log::lines();
    return lines.size() == 1 ? lines[0] : "(" + std::to_string(lines.size()) + " lines)";
}

}  // namespace

TEST_F(CommandURLTest, ParsesNameAndFirstQueryValue) {
    struct Case {
        const char* what;
        std::string url;
        std::string name;
        std::optional<std::string> params;  // JSON text of the expected object
        std::string log;                    // the one line logged, or none
    };
    const std::string refusedEscape =
        "json解析失败：a percent escape is malformed or the text is not UTF-8";
    const Case cases[] = {
        {"no query", "qrlncall://app_share_refresh", "app_share_refresh", std::nullopt, ""},
        {"value without =", "qrlncall://app_share_refresh?novalue", "app_share_refresh",
         std::nullopt, ""},
        {"the key is not looked at", "qrlncall://c?anykey=%7B%22a%22%3A%221%22%7D", "c",
         R"({"a":"1"})", ""},
        {"an empty key", "qrlncall://c?=%7B%7D", "c", "{}", ""},
        {"only the first & piece", "qrlncall://c?k=%7B%22a%22%3A%221%22%7D&k=%7B%22b%22%3A2%7D",
         "c", R"({"a":"1"})", ""},
        {"a value from a later piece is never read", "qrlncall://c?k&k=%7B%7D", "c", std::nullopt,
         ""},
        {"text after the second = is dropped", "qrlncall://c?k=%7B%22a%22%3A%221%22%7D=%7B", "c",
         R"({"a":"1"})", ""},
        {"raw JSON needs no escapes", R"(qrlncall://c?k={"a":"1"})", "c", R"({"a":"1"})", ""},
        {"a + stays a plus sign", "qrlncall://c?k=%7B%22a%22%3A%22x+y%22%7D", "c", R"({"a":"x+y"})",
         ""},
        {"escapes are decoded once", "qrlncall://c?k=%7B%22a%22%3A%22%2541%22%7D", "c",
         R"({"a":"%41"})", ""},
        {"& and = inside the JSON, escaped", "qrlncall://c?k=%7B%22a%22%3A%22x%3Dy%26z%22%7D", "c",
         R"({"a":"x=y&z"})", ""},
        {"Chinese text as UTF-8 escapes",
         "qrlncall://c?k=%7B%22title%22%3A%22%E4%B8%AD%E6%96%87%22%7D", "c", R"({"title":"中文"})",
         ""},
        {"numbers and nested values",
         "qrlncall://c?k=%7B%22w%22%3A300%2C%22o%22%3A%7B%22x%22%3A%5B1%5D%7D%7D", "c",
         R"({"w":300,"o":{"x":[1]}})", ""},
        {"the host keeps its letter case", "qrlncall://App_Share_Refresh?k=%7B%7D",
         "App_Share_Refresh", "{}", ""},
        {"no ? : the whole text is read", "qrlncall://c/p=%7B%7D", "c", "{}", ""},
        {"an escape without two hex digits", "qrlncall://c?k=%7B%22a%22%3A%22%ZZ%22%7D", "c",
         std::nullopt, refusedEscape},
        {"an escape cut off at the end", "qrlncall://c?k=%7B%7", "c", std::nullopt, refusedEscape},
        {"escapes that are not UTF-8", "qrlncall://c?k=%7B%22a%22%3A%22%FF%22%7D", "c",
         std::nullopt, refusedEscape},
        // A zero byte is UTF-8; escaped twice it is text in the JSON, for the
        // parameters decoded again.
        {"a zero byte escaped twice", "qrlncall://c?k=%7B%22a%22%3A%22%2500%22%7D", "c",
         R"({"a":"%00"})", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        foundation::Log::clear();
        auto command = parse(c.url);
        EXPECT_EQ(command.methodName(), c.name);
        ASSERT_EQ(command.methodParams().has_value(), c.params.has_value());
        if (c.params) {
            EXPECT_EQ(*command.methodParams(), nlohmann::json::parse(*c.params));
        }
        if (c.log.empty())
            EXPECT_TRUE(foundation::Log::lines().empty()) << onlyLogLine();
        else
            EXPECT_EQ(onlyLogLine(), c.log);
    }
}

TEST_F(CommandURLTest, RefusesWhatIsNoJSONObject) {
    struct Case {
        const char* what;
        std::string value;     // after "qrlncall://c?k="
        std::string logStart;  // the start of the one line logged
    };
    const Case cases[] = {
        {"plain text", "hello", "json解析失败：invalid JSON"},
        {"an empty value", "", "json解析失败：invalid JSON"},
        {"broken JSON", "%7B%22a%22%3A", "json解析失败：invalid JSON"},
        {"a fragment after the JSON (a #)", "%7B%7D#top", "json解析失败：invalid JSON"},
        {"an & that was not escaped cuts the JSON", "%7B%22a%22%3A%22x&y%22%7D",
         "json解析失败：invalid JSON"},
        // A zero byte decodes (it is UTF-8), but JSON takes no bare control
        // character.
        {"a zero byte", "%7B%22a%22%3A%22%00%22%7D", "json解析失败：invalid JSON"},
        {"a bare number", "5", "json解析失败：JSON text is not an object or an array"},
        {"a bare string", "%22x%22", "json解析失败：JSON text is not an object or an array"},
        {"null", "null", "json解析失败：JSON text is not an object or an array"},
        {"an array", "%5B1%2C2%5D", "command parameters are a JSON array, not an object"},
        {"an array of objects", "%5B%7B%22title%22%3A%22x%22%7D%5D",
         "command parameters are a JSON array, not an object"},
        {"nested too deep", std::string(65, '[') + std::string(65, ']'),
         "json解析失败：JSON nested deeper than 64 levels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        foundation::Log::clear();
        auto command = parse("qrlncall://c?k=" + c.value);
        EXPECT_EQ(command.methodName(), "c");
        EXPECT_FALSE(command.methodParams());
        EXPECT_EQ(onlyLogLine().rfind(c.logStart, 0), 0u) << onlyLogLine();
    }
}

TEST_F(CommandURLTest, ParseErrorLogLineStaysShort) {
    // The JSON library quotes what it read; a page's megabyte must not reach
    // the log whole.
    std::string value = "%7B%22a%22%3A%22" + std::string(100000, 'x');
    auto command = parse("qrlncall://c?k=" + value);
    EXPECT_FALSE(command.methodParams());
    EXPECT_LT(onlyLogLine().size(), 1000u);
}

TEST_F(CommandURLTest, DecodesPercentEscapes) {
    struct Case {
        std::string text;
        std::optional<std::string> decoded;
    };
    const Case cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"a+b", "a+b"},
        {"%41%42", "AB"},
        {"%e4%b8%ad", "中"},
        {"%2541", "%41"},
        {"100%", std::nullopt},
        {"%4", std::nullopt},
        {"%G1", std::nullopt},
        {"%C3%28", std::nullopt},
        {"%E4%B8", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(app::QVZCallbackURL::decodeFromPercentEscapeString(c.text), c.decoded);
    }
}

TEST_F(CommandURLTest, GetParamNamed) {
    auto command = parse("qrlncall://c?k=%7B%22title%22%3A%22T%22%2C%22w%22%3A3%7D");
    EXPECT_EQ(command.getParamNamed("title"), nlohmann::json("T"));
    EXPECT_EQ(command.getParamNamed("w"), nlohmann::json(3));
    EXPECT_FALSE(command.getParamNamed("missing"));
    EXPECT_FALSE(parse("qrlncall://c").getParamNamed("title"));
}

TEST_F(CommandURLTest, LeadingInteger) {
    struct Case {
        std::string text;
        std::int32_t value;
    };
    const Case cases[] = {
        {"300", 300},
        {"  42", 42},
        {"+7", 7},
        {"-5", -5},
        {"12px", 12},
        {"3.9", 3},
        {"1e3", 1},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {"2147483647", 2147483647},
        {"2147483648", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"-99999999999999999999", -2147483647 - 1},
        {"99999999999999999999999", 2147483647},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(app::leadingInteger(c.text), c.value);
    }
}

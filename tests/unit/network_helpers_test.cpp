// The JSON writer (every case of its contract, and texts that must read back
// through a real JSON parser), the URL escaping of the token request, and
// the two network helpers against real servers on 127.0.0.1.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "AppTestSupport.h"
#include "HttpTestSupport.h"
#include "platform/foundation/URLEscaping.h"
#include "support/HXAddtions.h"
#include "support/NetWork.h"
#include "support/NetWorking.h"

using Json = nlohmann::ordered_json;
using foundation::RunLoop;

namespace {

constexpr double kDeadline = 30;

// ---- The JSON writer ----

struct WriterCase {
    const char* name;
    Json value;
    std::optional<std::string> text;
};

void PrintTo(const WriterCase& c, std::ostream* out) {
    *out << c.name;
}

class JsonWriterTest : public testing::TestWithParam<WriterCase> {};

TEST_P(JsonWriterTest, WritesTheText) {
    EXPECT_EQ(HXAddtions::jsonStringWithObject(GetParam().value), GetParam().text);
}

Json dictionary(std::initializer_list<std::pair<std::string, Json>> pairs) {
    Json out = Json::object();
    for (const auto& [key, value] : pairs) out[key] = value;
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JsonWriterTest,
    testing::Values(
        WriterCase{"plainText", "abc", R"("abc")"},
        WriterCase{"doubleQuote", "say \"hi\"", R"("say \"hi\"")"},
        WriterCase{"lineFeed", "a\nb", R"("a\nb")"}, WriterCase{"backslash", "a\\b", R"("a\\b")"},
        WriterCase{"backslashBeforeAQuote", "\\\"", R"("\\\"")"},
        WriterCase{"endingInABackslash", "c:\\", R"("c:\\")"},
        WriterCase{"tab", "a\tb", R"("a\u0009b")"},
        WriterCase{"carriageReturn", "a\rb", R"("a\u000db")"},
        WriterCase{"controlOne", std::string("a\x01z"), R"("a\u0001z")"},
        WriterCase{"chineseAndSlashesAsTheyAre", "中文/é", R"("中文/é")"},
        WriterCase{"numberAndTextInAnArray", Json::array({1, "x"}), R"(["x"])"},
        WriterCase{"onlyNumbersInAnArray", Json::array({1, 2.5, true, nullptr}), "[]"},
        WriterCase{"emptyArray", Json::array(), "[]"},
        WriterCase{"emptyDictionary", Json::object(), "{}"},
        WriterCase{"dictionaryOfANumber", dictionary({{"n", 1}}), "{}"},
        WriterCase{"dictionaryInItsOwnOrder",
                   dictionary({{"z", "1"}, {"a", "2"}, {"m", Json::array({"3"})}}),
                   R"({"z":"1","a":"2","m":["3"]})"},
        WriterCase{"separatorsOnlyBetweenWrittenPairs",
                   dictionary({{"a", 1}, {"b", "x"}, {"c", nullptr}, {"d", "y"}}),
                   R"({"b":"x","d":"y"})"},
        WriterCase{"nestedAtAnyDepth",
                   Json::array({Json::array(
                       {Json::array({dictionary({{"k", Json::array({"deep", 7})}})})})}),
                   R"([[[{"k":["deep"]}]]])"},
        WriterCase{"keyWithAQuoteUnescaped", dictionary({{"a\"b", "v"}}), R"({"a"b":"v"})"},
        WriterCase{"number", 42, std::nullopt}, WriterCase{"null", nullptr, std::nullopt},
        WriterCase{"boolean", false, std::nullopt}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(JsonWriterRoundTripTest, TextsReadBackAsTheyWere) {
    std::string allControls;
    for (int c = 1; c < 0x20; ++c) allControls += static_cast<char>(c);
    const std::string texts[] = {
        "back\\slash",
        "ends in a backslash\\",
        "tab\there",
        std::string("one\x01") + "x",
        "quote \" and \\\" mixed",
        "line\nfeed\r\n",
        allControls,
        "中文 \u2028 \U0001F600",
        std::string("nul\0inside", 10),
        "",
    };
    for (const auto& text : texts) {
        std::string written = HXAddtions::jsonStringWithString(text);
        Json parsed;
        ASSERT_NO_THROW(parsed = Json::parse(written)) << written;
        EXPECT_EQ(parsed, text) << written;
        // The same inside containers.
        Json nested = dictionary({{"k", Json::array({text, dictionary({{"i", text}})})}});
        auto whole = HXAddtions::jsonStringWithObject(nested);
        ASSERT_TRUE(whole);
        EXPECT_EQ(Json::parse(*whole), nested) << *whole;
    }
}

// ---- The token request ----

TEST(URLEscapingTest, EscapesWhatMayNotStandInAURLOnce) {
    EXPECT_EQ(foundation::addPercentEscapes(
                  R"(http://h.example:8/api/qiniu/getToken?requestApp={"a":"b c","d":"中"})"),
              "http://h.example:8/api/qiniu/getToken?requestApp="
              "%7B%22a%22:%22b%20c%22,%22d%22:%22%E4%B8%AD%22%7D");
    EXPECT_EQ(foundation::addPercentEscapes("a-_.!~*'()b;/?:@&=+$,#"), "a-_.!~*'()b;/?:@&=+$,#");
    EXPECT_EQ(foundation::addPercentEscapes("%20<>[\\]^`{|}\x7f\t"),
              "%2520%3C%3E%5B%5C%5D%5E%60%7B%7C%7D%7F%09");
}

class NetworkHelpersTest : public testing_support::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        RunLoop::main().useRealClock();
    }
};

TEST_F(NetworkHelpersTest, TheTokenRequestCarriesItsJsonInTheQueryOfAPost) {
    testing_support::LocalHttpServer server;
    std::string method, target, requestApp, body, accept;
    bool typed = true;
    server.routes().Post("/qrlnstore/api/qiniu/getToken",
                         [&](const httplib::Request& request, httplib::Response& reply) {
                             method = request.method;
                             target = request.target;
                             requestApp = request.get_param_value("requestApp");
                             body = request.body;
                             typed = request.has_header("Content-Type");
                             accept = request.get_header_value("Accept");
                             reply.set_content(R"({"token":"up-token"})", "text/html");
                         });
    server.start();
    app::config().uploadTokenAPI = server.url("/qrlnstore/api/");

    auto helper = NetWorking::create();
    std::optional<NetWorking::Result> outcome;
    helper->QiNBlock = [&](const NetWorking::Result& result) { outcome = result; };
    helper->loadQ1NiuaDataAcessKey(std::string("ak \"1\""), std::string("sk/中"));
    std::weak_ptr<NetWorking> weak = helper;
    helper.reset();
    EXPECT_FALSE(weak.expired()) << "the request keeps its helper";
    ASSERT_TRUE(RunLoop::main().run(kDeadline, [&] { return outcome.has_value(); }));

    EXPECT_EQ(method, "POST");
    EXPECT_EQ(body, "");
    // All the data is in the address: a JSON encoder with nothing to encode
    // types nothing, and the replies it takes include HTML.
    EXPECT_FALSE(typed);
    EXPECT_EQ(accept, "application/json, text/html, text/javascript, text/json");
    const std::string json = std::string(R"({"userId":")") + NetWorking::kUserId +
                             R"(","bucket":")" + NetWorking::kBucket + R"(","token":")" +
                             NetWorking::kToken + R"(","imei":")" + NetWorking::kImei +
                             R"(","accessKey":"ak \"1\"","secretKey":"sk/中"})";
    EXPECT_EQ(target,
              "/qrlnstore/api/qiniu/getToken?requestApp=" + foundation::addPercentEscapes(json));
    EXPECT_EQ(requestApp, json);
    EXPECT_TRUE(logHas("strurl==" + server.url("/qrlnstore/api/qiniu/getToken?requestApp=") +
                       foundation::addPercentEscapes(json)));
    EXPECT_EQ((*outcome)["isOk"], "1");
    EXPECT_EQ((*outcome)["data"]["token"], "up-token");
}

TEST_F(NetworkHelpersTest, ANullKeyIsLeftOutAndAFailureSaysZero) {
    testing_support::LocalHttpServer server;
    std::string requestApp;
    server.routes().Post("/qrlnstore/api/qiniu/getToken",
                         [&](const httplib::Request& request, httplib::Response& reply) {
                             requestApp = request.get_param_value("requestApp");
                             reply.status = 500;
                             reply.set_content("down", "text/html");
                         });
    server.start();
    app::config().uploadTokenAPI = server.url("/qrlnstore/api/");
    auto helper = NetWorking::create();
    std::optional<NetWorking::Result> outcome;
    helper->QiNBlock = [&](const NetWorking::Result& result) { outcome = result; };
    helper->loadQ1NiuaDataAcessKey(std::string("ak"), std::nullopt);
    ASSERT_TRUE(RunLoop::main().run(kDeadline, [&] { return outcome.has_value(); }));
    auto sent = Json::parse(requestApp);
    EXPECT_EQ(sent["accessKey"], "ak");
    EXPECT_FALSE(sent.contains("secretKey"));
    EXPECT_EQ((*outcome)["isOk"], "0");
    EXPECT_EQ((*outcome)["data"], "HTTP status 500");
}

TEST_F(NetworkHelpersTest, TheSharedGetHelperIsOneAndSaysOKWithACapitalK) {
    EXPECT_EQ(NetWork::shareNetWork(), NetWork::shareNetWork());
    testing_support::LocalHttpServer server;
    std::string accept;
    server.routes().Get("/ok", [&](const httplib::Request& request, httplib::Response& reply) {
        accept = request.get_header_value("Accept");
        reply.set_content(R"({"a":[1,2]})", "application/json");
    });
    server.serve("/html", R"({"a":1})", "text/html");
    server.start();
    auto shared = NetWork::shareNetWork();
    std::vector<NetWork::Result> outcomes;
    shared->Block = [&](const NetWork::Result& result) { outcomes.push_back(result); };
    shared->loadDatawithUrl(server.url("/ok"));
    ASSERT_TRUE(RunLoop::main().run(kDeadline, [&] { return outcomes.size() == 1; }));
    // Default settings: a reply said to be HTML is refused.
    shared->loadDatawithUrl(server.url("/html"));
    ASSERT_TRUE(RunLoop::main().run(kDeadline, [&] { return outcomes.size() == 2; }));
    shared->Block = nullptr;
    EXPECT_EQ(accept, "application/json, text/javascript, text/json");
    EXPECT_EQ(outcomes[0]["isOK"], "1");
    EXPECT_EQ(outcomes[0]["data"], Json::parse(R"({"a":[1,2]})"));
    EXPECT_TRUE(logHas(R"({"a":[1,2]})"));
    EXPECT_EQ(outcomes[1]["isOK"], "0");
    EXPECT_NE(outcomes[1]["data"].get<std::string>().find("unaccepted content type"),
              std::string::npos);
}

}  // namespace

// The search screen's pieces without state: the signed, once-escaped request
// address, the reading of replies, and the history filter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/SearchSupport.h"
#include "support/Digest.h"

namespace {

TEST(SearchRequestTest, TheSignatureIsTheMd5OfSaltBarAndKeyword) {
    // Worked out separately (Python's hashlib) over "qrln#search|" + keyword.
    EXPECT_EQ(app::searchSignature("神器"), "1ef6b496e53fea3a056a7e30a469ef59");
    EXPECT_EQ(app::searchSignature("a b&c=中"), "934edaa64b8aa4337c2e6e7886b8cf87");
    EXPECT_EQ(app::searchSignature(""), app::md5HexString("qrln#search|"));
}

TEST(SearchRequestTest, TheWholeAddressIsEscapedOnceWithTheValuesInsertedUnchanged) {
    const std::string ua =
        "Mozilla/5.0 (X11; Linux) {clientTag:qrln-iphone};{token:AB-12};"
        "{app_version:1.0}";
    const std::string uaEscaped =
        "Mozilla/5.0%20(X11;%20Linux)%20%7BclientTag:qrln-iphone%7D;"
        "%7Btoken:AB-12%7D;%7Bapp_version:1.0%7D";
    struct Case {
        std::string root;
        std::string keyword;
        std::string expected;  // before "&psign="
    };
    const Case cases[] = {
        {"https://www.quorlin.com/", "abc",
         "http://www.quorlin.com/ajax/searchShenqis?keyword=abc"},
        {"http://127.0.0.1:8080/", "a b", "http://127.0.0.1:8080/ajax/searchShenqis?keyword=a%20b"},
        // Spaces, Chinese as UTF-8 and an ampersand that splits the query.
        {"http://127.0.0.1:8080/", "a b&c=中",
         "http://127.0.0.1:8080/ajax/searchShenqis?keyword=a%20b&c=%E4%B8%AD"},
        // A percent sign is escaped, so typed escapes arrive as typed.
        {"http://h/", "100%20", "http://h/ajax/searchShenqis?keyword=100%2520"},
        {"http://h/", "#?/:;+@!$'()*,~", "http://h/ajax/searchShenqis?keyword=#?/:;+@!$'()*,~"},
        {"http://h/", "\"<>[\\]^`{|}",
         "http://h/ajax/searchShenqis?keyword=%22%3C%3E%5B%5C%5D%5E%60%7B%7C%7D"},
        {"http://h/", "é\t", "http://h/ajax/searchShenqis?keyword=%C3%A9%09"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyword);
        auto url = app::searchRequestURL(c.root, c.keyword, ua);
        ASSERT_TRUE(url);
        EXPECT_EQ(*url,
                  c.expected + "&psign=" + app::searchSignature(c.keyword) + "&ua=" + uaEscaped);
    }
    EXPECT_FALSE(app::searchRequestURL("not a url", "x", ua));
    EXPECT_FALSE(app::searchRequestURL("file:///tmp/", "x", ua));
}

TEST(SearchReplyTest, StatusIsReadAsAnInteger) {
    struct Case {
        const char* reply;
        int status;
    };
    const Case cases[] = {
        {R"({"status":1})", 1},
        {R"({"status":"1"})", 1},
        {R"({"status":" +1abc"})", 1},
        {R"({"status":"01"})", 1},
        {R"({"status":1.9})", 1},
        {R"({"status":true})", 1},
        {R"({"status":"x1"})", 0},
        {R"({"status":"-3"})", -3},
        {R"({"status":99999999999})", 2147483647},
        {R"({"status":"-99999999999"})", -2147483648},
        {R"({"status":1e300})", 2147483647},
        {R"({"status":null})", 0},
        {R"({"status":[1]})", 0},
        {R"({"status":{"a":1}})", 0},
        {R"({})", 0},
        {R"([{"status":1}])", 0},
        {R"("1")", 0},
        {R"(1)", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        EXPECT_EQ(app::searchReplyStatus(nlohmann::json::parse(c.reply)), c.status);
    }
}

TEST(SearchReplyTest, ItemsThatAreNoObjectAndFieldsThatAreNoTextCountAsAbsent) {
    auto items = app::searchReplyItems(nlohmann::json::parse(R"({"status":1,"data":[
        {"headImg":"http://h/a.png","title":"A","desc":"first","url":"http://h/a","extra":1},
        "not an item", 7, null,
        {"headImg":5,"title":["B"],"desc":null,"url":{"u":1}},
        {}
    ]})"));
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 3u);
    EXPECT_EQ((*items)[0], (app::SearchResultItem{"http://h/a.png", "A", "first", "http://h/a"}));
    EXPECT_EQ((*items)[1], app::SearchResultItem{});
    EXPECT_EQ((*items)[2], app::SearchResultItem{});
    for (const char* reply : {R"({"status":1})", R"({"status":1,"data":{"a":1}})",
                              R"({"status":1,"data":"x"})", R"([1,2])", R"(null)"}) {
        SCOPED_TRACE(reply);
        EXPECT_FALSE(app::searchReplyItems(nlohmann::json::parse(reply)));
    }
    EXPECT_EQ(app::searchReplyItems(nlohmann::json::parse(R"({"data":[]})"))->size(), 0u);
}

TEST(SearchHistoryFilterTest, ContainsIgnoringCaseAndDiacriticsInStoredOrder) {
    const std::vector<std::string> stored = {"apple",        "Banana",   "APPLE pie", "Äpfel",
                                             "café au lait", "神器大全", "cherry"};
    struct Case {
        const char* text;
        std::vector<std::string> found;
    };
    const Case cases[] = {
        {"APP", {"apple", "APPLE pie"}},
        {"ap", {"apple", "APPLE pie", "Äpfel"}},
        {"CAFE", {"café au lait"}},
        {"É AU", {"café au lait"}},
        {"神器", {"神器大全"}},
        {"an", {"Banana"}},
        {"zzz", {}},
        {" pie", {"APPLE pie"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(app::historyEntriesContaining(stored, c.text), c.found);
    }
}

}  // namespace

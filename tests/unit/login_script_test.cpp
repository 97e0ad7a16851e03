// The texts the WeChat login puts into a page, and which pages may have
// them: each profile value as a JavaScript string literal that nothing in
// the value can end early, and the site's own pages only.
#include <gtest/gtest.h>

#include "support/SiteMembership.h"
#include "web/JavaScriptText.h"

namespace {

TEST(GetLoginScript, EachValueIsAStringLiteral) {
    struct Case {
        const char* what;
        std::string nickname;
        std::string literal;  // how the nickname appears in the script
    };
    const Case cases[] = {
        {"plain", "小明 Ming", "\"小明 Ming\""},
        {"double quote", "a\"b", R"("a\"b")"},
        {"quote that would close the call", "\");alert(1);//", R"("\");alert(1);//")"},
        {"backslash", "a\\b", R"("a\\b")"},
        {"backslash before a quote", "a\\\"", R"("a\\\"")"},
        {"line break", "a\nb\r", R"("a\nb\r")"},
        {"U+2028 and U+2029", "a\u2028b\u2029", R"("a\u2028b\u2029")"},
        {"end of a script element", "</script><script>x()</script>",
         R"("\u003C/script>\u003Cscript>x()\u003C/script>")"},
        {"other control characters", std::string("a\x01\x7f", 3), R"("a\u0001\u007F")"},
        {"single quote stays", "it's", "\"it's\""},
        {"bytes that are not UTF-8", "a\xff\xc3", R"("a\uFFFD\uFFFD")"},
        {"empty", "", "\"\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(app::javaScriptStringLiteral(c.nickname), c.literal);
        EXPECT_EQ(app::getLoginScript("U", c.nickname, "http://img.test/h.png"),
                  "javascript:getLogin(\"U\"," + c.literal + ",\"http://img.test/h.png\")");
    }
    // Plain values come out as the page has always received them.
    EXPECT_EQ(app::getLoginScript("o6_b", "Ming", "http://a/b.png"),
              R"(javascript:getLogin("o6_b","Ming","http://a/b.png"))");
    EXPECT_EQ(app::paySuccessScript("0"), R"(javascript:paysuccess("0"))");
    EXPECT_EQ(app::paySuccessScript("-1"), R"(javascript:paysuccess("-1"))");
}

TEST(SiteMembership, OwnHostsAndTheSameRegistrableDomainOnly) {
    struct Case {
        std::string page;
        std::string site;
        bool belongs;
    };
    const Case cases[] = {
        {"https://www.quorlin.com/account.html", "https://www.quorlin.com/", true},
        {"http://WWW.Quorlin.com:8080/x", "https://www.quorlin.com/", true},
        {"https://m.quorlin.com/", "https://www.quorlin.com/", true},
        {"https://quorlin.com/", "https://www.quorlin.com/", true},
        {"https://www.quorlin.com.evil.test/", "https://www.quorlin.com/", false},
        {"https://evilquorlin.com/", "https://www.quorlin.com/", false},
        {"https://a.com.cn/", "https://b.com.cn/", false},
        {"https://x.a.com.cn/", "https://y.a.com.cn/", true},
        {"https://alice.github.io/", "https://bob.github.io/", false},
        {"http://127.0.0.1:9/", "http://127.0.0.1:8/", true},
        {"http://127.0.0.2:9/", "http://127.0.0.1:9/", false},
        {"http://0.1/", "http://127.0.0.1:9/", false},
        {"http://localhost/", "http://127.0.0.1/", false},
        {"about:blank", "https://www.quorlin.com/", false},
        {"data:text/html,x", "https://www.quorlin.com/", false},
        {"file:///etc/passwd", "https://www.quorlin.com/", false},
        {"", "https://www.quorlin.com/", false},
        {"https://www.quorlin.com/", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page + " on " + c.site);
        EXPECT_EQ(app::pageBelongsToSite(c.page, c.site), c.belongs);
    }
}

}  // namespace

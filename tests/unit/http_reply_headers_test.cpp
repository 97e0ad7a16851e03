// What the HTTP client reads in a reply's headers, as servers write them:
// the media type of a Content-Type and whether it is accepted, and the time a
// Cache-Control lets a reply be kept.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/foundation/HTTPClient.h"
#include "platform/foundation/HTTPReplyHeaders.h"

namespace {

using foundation::contentTypeRefusal;
using foundation::freshSeconds;
using foundation::mediaType;

TEST(HTTPReplyHeaders, MediaTypeAndItsAcceptance) {
    struct Case {
        std::string contentType;
        std::string type;
        bool accepted;  // by the client's own set
    };
    const Case cases[] = {
        {"application/json", "application/json", true},
        {"Application/JSON; charset=UTF-8", "application/json", true},
        {" \ttext/json \r\n", "text/json", true},
        {"text/javascript;", "text/javascript", true},
        {"text/javascript ; charset=utf-8", "text/javascript", true},
        {"text/html", "text/html", false},
        {"application/json5", "application/json5", false},
        {"application/ json", "application/ json", false},
        {"application/json charset=utf-8", "application/json charset=utf-8", false},
        {"; application/json", "", false},
        {"", "", false},
        {"   ", "", false},
        {std::string("application/json\0x", 18), std::string("application/json\0x", 18), false},
    };
    const auto accepted = foundation::HTTPClient::defaultAcceptableContentTypes();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.contentType));
        EXPECT_EQ(mediaType(c.contentType), c.type);
        auto refusal = contentTypeRefusal(c.contentType, accepted);
        EXPECT_EQ(!refusal, c.accepted);
        if (!refusal) continue;
        const std::string expected =
            c.type.empty() ? "no content type (accepted: " : "unaccepted content type \"";
        EXPECT_EQ(refusal->rfind(expected, 0), 0u) << *refusal;
        EXPECT_NE(refusal->find("(accepted: application/json, text/javascript, text/json)"),
                  std::string::npos)
            << *refusal;
    }
}

TEST(HTTPReplyHeaders, ARefusalQuotesALongTypeCutShort) {
    auto refusal = contentTypeRefusal(std::string(100000, 'x'), {"application/json"});
    ASSERT_TRUE(refusal);
    EXPECT_LT(refusal->size(), 300u);
}

TEST(HTTPReplyHeaders, HowLongAReplyMayBeKept) {
    struct Case {
        std::string cacheControl;
        std::optional<double> seconds;
    };
    const Case cases[] = {
        {"max-age=600", 600},
        {"public, max-age=60", 60},
        {"Max-Age=60", 60},
        {"max-age=60, must-revalidate", 60},
        {"max-age=60seconds", 60},
        {"max-age=1", 1},
        {"max-age=9223372036854775807", 9223372036854775807.0},
        // The first max-age counts, even when it is no number.
        {"max-age=60, max-age=120", 60},
        {"max-age=x, max-age=120", std::nullopt},
        {"max-age=0", std::nullopt},
        {"max-age=-5", std::nullopt},
        {"max-age=+5", std::nullopt},
        {"max-age= 5", std::nullopt},
        {"max-age=", std::nullopt},
        {"max-age=99999999999999999999", std::nullopt},
        {"max-age 60", std::nullopt},
        {"s-maxage=60", std::nullopt},
        {"no-store, max-age=600", std::nullopt},
        {"max-age=600, NO-CACHE", std::nullopt},
        {"private", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cacheControl);
        EXPECT_EQ(freshSeconds(c.cacheControl), c.seconds);
    }
}

}  // namespace

// The carrier that takes a web view's own user agent past WebKit's settings
// to the web-process extension: what the extension gets back, and what it
// must refuse to put in a header.
#include <gtest/gtest.h>

#include "platform/engine/webkit/extension/UserAgentCarrier.h"

namespace {

using engine::carrier::decode;
using engine::carrier::encode;

const std::string kBase = "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15";

TEST(UserAgentCarrier, RoundTripsAnyAgent) {
    for (std::string agent :
         {std::string("Base {clientTag:x};{token:ABC};{app_version:1.0}"), std::string("plain"),
          std::string("\xE4\xB8\xAD \"q\" \\ ( ) ,"), std::string(" CarriedAgent/00 inside")}) {
        SCOPED_TRACE(agent);
        auto carried = encode(kBase, agent);
        // WebKit's settings take only product tokens and comments: the
        // carrier adds letters, digits and one slash to the base.
        EXPECT_EQ(carried.rfind(kBase, 0), 0u);
        EXPECT_EQ(carried.find_first_of("{}:;\"\\", kBase.size()), std::string::npos);
        EXPECT_EQ(decode(carried), agent);
    }
}

TEST(UserAgentCarrier, HeadersWithoutAValidTokenCarryNothing) {
    struct Case {
        const char* name;
        std::string header;
    };
    const Case cases[] = {
        {"noToken", kBase},
        // What an empty agent would give; the engine never sets one.
        {"emptyValue", kBase + " CarriedAgent/"},
        {"oddLength", kBase + " CarriedAgent/616"},
        {"notHex", kBase + " CarriedAgent/zz"},
        {"upperCaseHex", kBase + " CarriedAgent/4A"},
        {"trailingText", kBase + " CarriedAgent/61 extra"},
        {"lineBreak", kBase + " CarriedAgent/610d0a62"},
        {"nul", kBase + " CarriedAgent/6100"},
    };
    for (const auto& c : cases) EXPECT_EQ(decode(c.header), std::nullopt) << c.name;
}

}  // namespace

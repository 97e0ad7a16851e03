// UTF-8 validity of byte strings, and the two readers that rely on it: the
// upload reply handed to the page and the percent-decoding of page
// commands. A NUL byte is U+0000, valid UTF-8 like any other character.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/foundation/URL.h"
#include "platform/foundation/UTF8.h"
#include "web/QVZCallbackURL.h"
#include "web/UploadRequest.h"

using namespace std::string_literals;

TEST(UTF8Validity, ByteStrings) {
    struct Case {
        const char* what;
        std::string bytes;
        bool valid;
    };
    const Case cases[] = {
        {"empty", "", true},
        {"plain", "plain text", true},
        {"Chinese", "上传成功", true},
        {"a four-byte letter", "\xf0\x9f\x98\x80", true},
        {"NUL inside", "a\0b"s, true},
        {"NUL alone", "\0"s, true},
        {"NULs at both ends and in Chinese", "\0上\0传\0"s, true},
        {"an invalid byte",
         "a\xff"
         "b",
         false},
        {"an invalid byte after a NUL", "a\0\xff"s, false},
        {"a lone continuation byte", "\x80", false},
        {"a truncated sequence", "\xe4\xb8", false},
        {"a truncated sequence before a NUL", "\xe4\xb8\0"s, false},
        {"a truncated sequence at the end after a NUL", "ok\0\xe4"s, false},
        {"an overlong NUL", "\xc0\x80", false},
        {"a surrogate", "\xed\xa0\x80", false},
        {"above U+10FFFF", "\xf4\x90\x80\x80", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(foundation::isValidUTF8(c.bytes), c.valid);
    }
}

TEST(UTF8Validity, UploadReplyAndPercentDecodingKeepANul) {
    struct Case {
        const char* what;
        std::string reply;  // also the decoded form of `escaped`
        std::string escaped;
        bool valid;
    };
    const Case cases[] = {
        {"plain", "ok", "ok", true},
        {"Chinese", "上传", "%E4%B8%8A%E4%BC%A0", true},
        {"NUL inside", "{\"a\":\"x\0y\"}"s, "%7B%22a%22%3A%22x%00y%22%7D", true},
        {"an invalid byte", "a\xff", "a%FF", false},
        {"a truncated sequence", "\xe4\xb8", "%E4%B8", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto text = app::uploadReplyText(c.reply);
        EXPECT_EQ(text.has_value(), c.valid);
        if (text) {
            EXPECT_EQ(*text, c.reply);
        }
        auto decoded = foundation::percentDecode(c.escaped);
        EXPECT_EQ(decoded, c.valid ? std::optional<std::string>(c.reply) : std::nullopt);
        EXPECT_EQ(app::QVZCallbackURL::decodeFromPercentEscapeString(c.escaped), decoded);
    }
    // The page call carries the reply whole, NUL and all.
    EXPECT_EQ(app::uploadReplyCall("cb", app::uploadReplyText("\"a\0b\""s)),
              "javascript:cb(\"a\0b\")"s);
}

// Fuzz target: WeChat's token and profile replies through the login to the
// page's getLogin script, as WeixinShareHandler and the web container read
// them.
//
// Input: the token reply's bytes, a 0xFF byte (never part of UTF-8 text),
// then the profile reply's bytes; without a 0xFF both replies are the whole
// input. Checked:
//  - a reply that is not UTF-8 text gives no JSON;
//  - the profile request made from the token reply carries exactly its two
//    parameters, which give back the token reply's values; the token
//    request likewise carries a code from outside as one parameter;
//  - only a dictionary is a profile;
//  - the script is exactly one call javascript:getLogin("…","…","…"):
//    three string literals that a strict reader of its own (GLib for the
//    UTF-8) reads to their ends, with nothing that could end them early or
//    end a line or a script element, and that give back the profile's
//    values.
#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/URL.h"
#include "share/WeixinLoginReplies.h"

namespace {

namespace login = app::weixin_login;

void check(bool condition) {
    if (!condition) std::abort();
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads one double-quoted literal at `at`, strictly: the only escapes are
// \" \\ \n \r \t and \uXXXX outside the surrogates; raw characters are
// UTF-8 other than controls, '"', '\\', '<', U+2028 and U+2029. Gives its
// value and moves `at` past the closing quote; nothing when it is not such
// a literal.
std::optional<std::string> readLiteral(const std::string& text, std::size_t& at) {
    if (at >= text.size() || text[at] != '"') return std::nullopt;
    ++at;
    std::string value;
    while (at < text.size()) {
        const char c = text[at];
        if (c == '"') {
            ++at;
            return value;
        }
        if (c == '\\') {
            if (at + 1 >= text.size()) return std::nullopt;
            const char e = text[at + 1];
            at += 2;
            switch (e) {
                case '"':
                case '\\':
                    value += e;
                    continue;
                case 'n':
                    value += '\n';
                    continue;
                case 'r':
                    value += '\r';
                    continue;
                case 't':
                    value += '\t';
                    continue;
                case 'u':
                    break;
                default:
                    return std::nullopt;
            }
            if (at + 4 > text.size()) return std::nullopt;
            gunichar unit = 0;
            for (int i = 0; i < 4; ++i) {
                int digit = hexValue(text[at + i]);
                if (digit < 0) return std::nullopt;
                unit = unit * 16 + static_cast<gunichar>(digit);
            }
            at += 4;
            if (unit >= 0xD800 && unit <= 0xDFFF) return std::nullopt;
            char encoded[6];
            value.append(encoded, static_cast<std::size_t>(g_unichar_to_utf8(unit, encoded)));
            continue;
        }
        const gunichar character =
            g_utf8_get_char_validated(text.data() + at, static_cast<gssize>(text.size() - at));
        if (character == static_cast<gunichar>(-1) || character == static_cast<gunichar>(-2))
            return std::nullopt;
        if (character < 0x20 || character == 0x7F || character == '<' || character == 0x2028 ||
            character == 0x2029)
            return std::nullopt;
        const std::size_t length =
            static_cast<std::size_t>(g_utf8_next_char(text.data() + at) - (text.data() + at));
        value.append(text, at, length);
        at += length;
    }
    return std::nullopt;
}

// The values of a getLogin script, or nothing when it is anything more or
// less than the one call with three literals.
std::optional<std::vector<std::string>> readLoginScript(const std::string& script) {
    const std::string start = "javascript:getLogin(";
    if (script.compare(0, start.size(), start) != 0) return std::nullopt;
    std::size_t at = start.size();
    std::vector<std::string> values;
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            if (at >= script.size() || script[at] != ',') return std::nullopt;
            ++at;
        }
        auto value = readLiteral(script, at);
        if (!value) return std::nullopt;
        values.push_back(*value);
    }
    if (at + 1 != script.size() || script[at] != ')') return std::nullopt;
    return values;
}

// The request path's query has exactly these items, names and values.
void checkQuery(const std::string& path, const std::vector<std::string>& names,
                const std::vector<std::string>& values) {
    auto question = path.find('?');
    check(question != std::string::npos && path.find('#') == std::string::npos);
    const std::string query = path.substr(question + 1);
    check(query.find('?') == std::string::npos);
    std::size_t pieces = 1;
    for (char c : query) pieces += c == '&';
    check(pieces == names.size());
    auto items = foundation::queryItems(query, foundation::QueryPlus::Literal);
    check(items.size() == names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        auto found = items.find(names[i]);
        check(found != items.end() && found->second == values[i]);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t separator = input.find('\xff');
    const std::string tokenBody =
        separator == std::string::npos ? input : input.substr(0, separator);
    const std::string profileBody =
        separator == std::string::npos ? input : input.substr(separator + 1);

    // The token reply, and the profile request made from it.
    const auto token = login::readReply(tokenBody);
    if (!token.isText) check(!token.json);
    const std::string accessToken = login::replyValue(token.json, "access_token");
    const std::string openId = login::replyValue(token.json, "openid");
    checkQuery(login::profileRequestPath(accessToken, openId), {"access_token", "openid"},
               {accessToken, openId});
    // A code from a return URL is text from outside just the same.
    checkQuery(login::tokenRequestPath("wx0123456789abcdef", "secret", accessToken),
               {"appid", "secret", "code", "grant_type"},
               {"wx0123456789abcdef", "secret", accessToken, "authorization_code"});

    // The profile reply, and the page's call.
    const auto reply = login::readReply(profileBody);
    if (!reply.isText) check(!reply.json);
    const auto profile = login::profileOf(reply.json);
    check(profile.has_value() == (reply.json && reply.json->is_object()));
    if (!profile) return 0;
    const auto values = login::loginValues(*profile);
    const std::string script = login::loginScript(values);
    const auto read = readLoginScript(script);
    check(read.has_value());
    check((*read)[0] == values.unionid);
    check((*read)[1] == values.nickname);
    check((*read)[2] == values.headimgurl);
    return 0;
}

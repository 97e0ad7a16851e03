/*
 * Turns the raw bodies of the two login replies into JSON and reads their values as text, with a
 * fixed placeholder for anything missing. It builds the token and profile request paths with every
 * value percent-encoded, and forms the page script from a profile's three values. readReply feeds
 * profileOf and replyValue, and loginValues and loginScript end the chain.
 */
#include "share/WeixinLoginReplies.h"

#include "platform/foundation/JsonText.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UTF8.h"
#include "web/JavaScriptText.h"

namespace app::weixin_login {

ReplyReading readReply(const std::string& body) {
    ReplyReading reading;
    reading.isText = foundation::isValidUTF8(body);
    // A body that is not UTF-8 is never parsed; valid text that fails to parse gives isText true
    // with json empty.
    if (!reading.isText) return reading;
    if (auto parsed = foundation::parseJson(body)) reading.json = std::move(parsed.value());
    return reading;
}

std::string replyValue(const std::optional<nlohmann::json>& reply, const char* key) {
    if (!reply || !reply->is_object()) return kNullText;
    auto found = reply->find(key);
    if (found == reply->end() || found->is_null()) return kNullText;
    if (found->is_string()) return found->get<std::string>();
    // Other values come out as compact JSON, so 5 gives "5" and true gives "true"; the replace
    // handler substitutes invalid UTF-8 rather than throwing.
    return found->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string tokenRequestPath(const std::string& appId, const std::string& secret,
                             const std::string& code) {
    return "/sns/oauth2/access_token?appid=" + foundation::percentEncode(appId) +
           "&secret=" + foundation::percentEncode(secret) +
           "&code=" + foundation::percentEncode(code) + "&grant_type=authorization_code";
}

std::string profileRequestPath(const std::string& accessToken, const std::string& openId) {
    return "/sns/userinfo?access_token=" + foundation::percentEncode(accessToken) +
           "&openid=" + foundation::percentEncode(openId);
}

std::optional<nlohmann::json> profileOf(const std::optional<nlohmann::json>& reply) {
    // An array, number or string reply gives no profile.
    if (reply && reply->is_object()) return reply;
    return std::nullopt;
}

LoginValues loginValues(const nlohmann::json& profile) {
    return {replyValue(profile, "unionid"), replyValue(profile, "nickname"),
            replyValue(profile, "headimgurl")};
}

std::string loginScript(const LoginValues& values) {
    return getLoginScript(values.unionid, values.nickname, values.headimgurl);
}

}  // namespace app::weixin_login

#pragma once
// WeChat's two login replies (the token and the profile) as the login reads
// them, the requests made from them, and the page call the profile ends in.
// Plain functions of their input: WeixinShareHandler and the web container
// go through them, and so does the fuzz target for WeChat's replies.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace app::weixin_login {

// What a missing value of WeChat's replies is written as.
inline constexpr const char* kNullText = "(null)";

// What a reply's body gives the login.
struct ReplyReading {
    // False: the body is not UTF-8 text, and the login ends there.
    bool isText = false;
    // The parsed reply; nothing when the text is no JSON.
    std::optional<nlohmann::json> json;
};
ReplyReading readReply(const std::string& body);

// A value of a reply as text: kNullText when the reply
// is no dictionary or the value is missing or null, a string as it is, any
// other value in its JSON form.
std::string replyValue(const std::optional<nlohmann::json>& reply, const char* key);

// The paths and queries of the two requests, each value percent-encoded:
// values from outside (a code from a return URL, a token from a reply)
// cannot add parameters of their own.
std::string tokenRequestPath(const std::string& appId, const std::string& secret,
                             const std::string& code);
std::string profileRequestPath(const std::string& accessToken, const std::string& openId);

// The profile a profile reply gives: only a dictionary is one.
std::optional<nlohmann::json> profileOf(const std::optional<nlohmann::json>& reply);

// The three values the page receives, read from a profile.
struct LoginValues {
    std::string unionid, nickname, headimgurl;
};
LoginValues loginValues(const nlohmann::json& profile);

// "javascript:getLogin(UNIONID,NICKNAME,HEADIMGURL)", each value a string
// literal (JavaScriptText.h).
std::string loginScript(const LoginValues& values);

}  // namespace app::weixin_login

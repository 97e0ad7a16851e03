#pragma once
// A local stand-in for WeChat's open API: the authorisation-code exchange
// "/sns/oauth2/access_token" and the profile "/sns/userinfo", with WeChat's
// JSON replies and error objects. Codes are taken once; a token is good for
// the open identifier it was given with.
#include <httplib.h>

#include <string>

namespace demo {

struct WeChatProfile {
    std::string openid = "oQrLn0demo1234567890abcdefgh";
    std::string unionid = "o6_bmasdasdsad6_2sgVt7hMZOPfL";
    std::string nickname = "演示用户";
    // A path on the serving host, or an absolute address.
    std::string headimgurl = "/pictures/mountains.jpg";
};

class WeChatService {
public:
    // Adds the two routes to the server (before it starts). The application
    // identifier and secret it accepts are the compiled-in ones.
    static void addRoutes(httplib::Server& server, WeChatProfile profile = {});
};

}  // namespace demo

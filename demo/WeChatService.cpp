#include "WeChatService.h"

#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>

#include "app/AppConfig.h"
#include "platform/foundation/UUID.h"

namespace demo {

namespace {

struct Issued {
    std::mutex mutex;
    std::set<std::string> usedCodes;
    std::map<std::string, std::string> openidByToken;
};

std::string randomText() {
    auto uuid = foundation::makeUUIDString().value_or("00000000-0000-0000-0000-000000000000");
    std::string text;
    for (char c : uuid)
        if (c != '-') text += c;
    return text;
}

void reply(httplib::Response& response, const nlohmann::ordered_json& body) {
    response.set_content(body.dump(), "application/json; charset=utf-8");
}

void error(httplib::Response& response, int code, const std::string& message) {
    reply(response, {{"errcode", code}, {"errmsg", message}});
}

}  // namespace

void WeChatService::addRoutes(httplib::Server& server, WeChatProfile profile) {
    auto issued = std::make_shared<Issued>();
    const app::AppConfig compiledIn;
    const std::string appId = compiledIn.weChatAppId, secret = compiledIn.weChatAppSecret;

    server.Get("/sns/oauth2/access_token",
               [issued, appId, secret, profile](const httplib::Request& request,
                                                httplib::Response& response) {
                   if (request.get_param_value("appid") != appId)
                       return error(response, 40013, "invalid appid");
                   if (request.get_param_value("secret") != secret)
                       return error(response, 40125, "invalid appsecret");
                   if (request.get_param_value("grant_type") != "authorization_code")
                       return error(response, 40002, "invalid grant_type");
                   std::string code = request.get_param_value("code");
                   if (code.empty() || code == "(null)")
                       return error(response, 41008, "missing code");
                   std::lock_guard lock(issued->mutex);
                   if (!issued->usedCodes.insert(code).second)
                       return error(response, 40163, "code been used");
                   std::string token = "ACCESS_" + randomText();
                   issued->openidByToken[token] = profile.openid;
                   reply(response, {{"access_token", token},
                                    {"expires_in", 7200},
                                    {"refresh_token", "REFRESH_" + randomText()},
                                    {"openid", profile.openid},
                                    {"scope", "snsapi_userinfo"},
                                    {"unionid", profile.unionid}});
               });

    server.Get("/sns/userinfo", [issued, profile](const httplib::Request& request,
                                                  httplib::Response& response) {
        std::string token = request.get_param_value("access_token");
        std::string openid = request.get_param_value("openid");
        {
            std::lock_guard lock(issued->mutex);
            auto found = issued->openidByToken.find(token);
            if (found == issued->openidByToken.end())
                return error(response, 40001, "invalid credential, access_token is invalid");
            if (found->second != openid) return error(response, 40003, "invalid openid");
        }
        std::string picture = profile.headimgurl;
        if (!picture.empty() && picture.front() == '/')
            picture = "http://" + request.get_header_value("Host") + picture;
        reply(response, {{"openid", profile.openid},
                         {"nickname", profile.nickname},
                         {"sex", 1},
                         {"province", "Guangdong"},
                         {"city", "Shenzhen"},
                         {"country", "CN"},
                         {"headimgurl", picture},
                         {"privilege", nlohmann::json::array()},
                         {"unionid", profile.unionid}});
    });
}

}  // namespace demo

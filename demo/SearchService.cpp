#include "SearchService.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

#include "app/AppConfig.h"

namespace demo {

namespace {

struct DemoResult {
    const char* id;
    const char* title;
    const char* desc;
    const char* tags;
};

constexpr DemoResult kResults[] = {
    {"flashlight", "手电筒神器", "一键打开手电筒，夜里找东西不再难",
     "神器 tool light flashlight 工具"},
    {"qrcode", "二维码扫描", "扫一扫，网址名片一看便知", "神器 tool qr scan 工具"},
    {"weather", "天气早知道", "今明两天的天气，出门前看一眼", "神器 weather 天气"},
    {"ledger", "记账小助手", "每一笔开销都记得清清楚楚", "神器 money ledger 工具"},
    {"camera", "Quorlin Camera 相机", "Photo filters and stickers 滤镜贴纸",
     "神器 photo camera 拍照"},
    {"cafe", "Café Finder 咖啡馆", "找附近的咖啡馆", "神器 coffee cafe 咖啡"},
};

std::string md5Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < length; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

std::string lowerASCII(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

std::string SearchService::reply(const std::string& host, const std::string& keyword,
                                 const std::string& signature, std::string& contentType) {
    // Replies as the site sends them: JSON labelled as a web page.
    contentType = "text/html; charset=utf-8";
    nlohmann::ordered_json answer;
    if (signature != md5Hex(std::string(app::kSearchSalt) + "|" + keyword)) {
        answer["status"] = -1;
        answer["msg"] = "bad signature";
        return answer.dump();
    }
    if (keyword == "error") {
        answer["status"] = 0;
        answer["msg"] = "search is resting";
        return answer.dump();
    }
    if (keyword == "nojson") return "<html><body>Service Unavailable</body></html>";

    auto data = nlohmann::ordered_json::array();
    std::string wanted = lowerASCII(keyword);
    std::string base = "http://" + host + "/search/";
    for (const auto& result : kResults) {
        std::string haystack =
            lowerASCII(std::string(result.title) + " " + result.desc + " " + result.tags);
        if (wanted.empty() || haystack.find(wanted) == std::string::npos) continue;
        nlohmann::ordered_json item;
        item["headImg"] = base + result.id + ".png";
        item["title"] = result.title;
        item["desc"] = result.desc;
        item["url"] = base + result.id + ".html";
        data.push_back(std::move(item));
    }
    answer["status"] = "1";  // the site writes its status as a text
    answer["data"] = std::move(data);
    return answer.dump();
}

void SearchService::addRoutes(httplib::Server& server) {
    server.Get(kPath, [](const httplib::Request& request, httplib::Response& response) {
        std::string host = request.get_header_value("Host");
        if (host.empty()) host = "127.0.0.1";
        std::string contentType;
        std::string body = reply(host, request.get_param_value("keyword"),
                                 request.get_param_value("psign"), contentType);
        response.set_content(body, contentType);
    });
}

}  // namespace demo

#include "support/NetWorking.h"

#include "app/AppConfig.h"
#include "platform/foundation/HTTPClient.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/URLEscaping.h"
#include "support/HXAddtions.h"

std::shared_ptr<NetWorking> NetWorking::create() {
    return std::shared_ptr<NetWorking>(new NetWorking());
}

std::string NetWorking::getHTTPRequestwithDictionaryandMethodName(
    const nlohmann::ordered_json& dictionary, const std::string& methodname) {
    std::string json = HXAddtions::jsonStringWithObject(dictionary).value_or("");
    return foundation::addPercentEscapes(app::config().uploadTokenAPI + methodname + json);
}

void NetWorking::loadQ1NiuaDataAcessKey(const std::optional<std::string>& accessKey,
                                        const std::optional<std::string>& secretKey) {
    nlohmann::ordered_json dictionary = nlohmann::ordered_json::object();
    dictionary["userId"] = kUserId;
    dictionary["bucket"] = kBucket;
    dictionary["token"] = kToken;
    dictionary["imei"] = kImei;
    if (accessKey) dictionary["accessKey"] = *accessKey;
    if (secretKey) dictionary["secretKey"] = *secretKey;
    std::string url = getHTTPRequestwithDictionaryandMethodName(dictionary, kTokenMethod);
    foundation::Log::write("strurl==" + url);

    auto client = foundation::HTTPClient::create();
    client->setRequestEncoding(foundation::HTTPClient::RequestEncoding::JSON);
    client->acceptableContentTypes().insert("text/html");
    // The request keeps this helper alive until its outcome is delivered.
    auto self = shared_from_this();
    client->POST(
        url,
        [self](const nlohmann::json& reply) {
            Result result = Result::object();
            result["isOk"] = "1";
            result["data"] = Result(reply);
            if (self->QiNBlock) self->QiNBlock(result);
        },
        [self](const foundation::Error& error) {
            Result result = Result::object();
            result["isOk"] = "0";
            result["data"] = error.message;
            if (self->QiNBlock) self->QiNBlock(result);
        });
}

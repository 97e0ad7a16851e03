#pragma once
// Asks the upload-token server for an upload token of the picture storage
// service: the request's data travels as JSON text in the query of a POST,
// and the outcome reaches QiNBlock as a result dictionary: "isOk" = "1" and
// the decoded reply under "data", or "isOk" = "0" and the error's text.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

class NetWorking : public std::enable_shared_from_this<NetWorking> {
public:
    using Result = nlohmann::ordered_json;
    // The fixed values every token request carries.
    static constexpr const char* kUserId = "3071";
    static constexpr const char* kBucket = "quorlin-pictures";
    static constexpr const char* kToken = "7d3f9a1c5e2b8d4f6a0c3e5b7d9f1a2c";
    static constexpr const char* kImei = "QL7X2K9M4PZ";
    static constexpr const char* kTokenMethod = "qiniu/getToken?requestApp=";

    static std::shared_ptr<NetWorking> create();

    std::function<void(const Result&)> QiNBlock;

    // The base address, the method path and the dictionary's JSON text, the
    // whole escaped once as a URL.
    std::string getHTTPRequestwithDictionaryandMethodName(const nlohmann::ordered_json& dictionary,
                                                          const std::string& methodname);
    // A key given as nothing is left out of the request.
    void loadQ1NiuaDataAcessKey(const std::optional<std::string>& accessKey,
                                const std::optional<std::string>& secretKey);

private:
    NetWorking() = default;
};

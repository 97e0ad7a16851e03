#pragma once
// The process-wide GET helper: the outcome of each request reaches Block as
// a result dictionary, "isOK" = "1" and the decoded reply under "data", or
// "isOK" = "0" and the error's text; then "data" is logged.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

class NetWork : public std::enable_shared_from_this<NetWork> {
public:
    using Result = nlohmann::ordered_json;

    // Made on first use, on the main thread (no lock).
    static std::shared_ptr<NetWork> shareNetWork();

    std::function<void(const Result&)> Block;

    void loadDatawithUrl(const std::string& url);

private:
    NetWork() = default;
};

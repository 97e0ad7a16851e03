#include "support/NetWork.h"

#include "platform/foundation/HTTPClient.h"
#include "platform/foundation/Log.h"

namespace {

std::shared_ptr<NetWork> gSharedNetWork;

void deliver(const std::shared_ptr<NetWork>& self, const NetWork::Result& result) {
    if (self->Block) self->Block(result);
    const auto& data = result["data"];
    foundation::Log::write(data.is_string() ? data.get<std::string>() : data.dump());
}

}  // namespace

std::shared_ptr<NetWork> NetWork::shareNetWork() {
    if (!gSharedNetWork) gSharedNetWork = std::shared_ptr<NetWork>(new NetWork());
    return gSharedNetWork;
}

void NetWork::loadDatawithUrl(const std::string& url) {
    auto self = shared_from_this();
    foundation::HTTPClient::create()->GET(
        url,
        [self](const nlohmann::json& reply) {
            Result result = Result::object();
            result["isOK"] = "1";
            result["data"] = Result(reply);
            deliver(self, result);
        },
        [self](const foundation::Error& error) {
            Result result = Result::object();
            result["isOK"] = "0";
            result["data"] = error.message;
            deliver(self, result);
        });
}

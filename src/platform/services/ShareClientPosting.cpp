// The share client's posting service and its shared configuration.
#include <sstream>

#include "platform/foundation/RunLoop.h"
#include "platform/services/CallRecorder.h"
#include "platform/services/ShareClient.h"

namespace services {

namespace {

struct Posting {
    ShareConfiguration configuration;
    int responseCode = 200;
};

Posting& posting() {
    static Posting p;
    return p;
}

std::string textOr(const std::optional<std::string>& text, const char* absent = "null") {
    return text ? "\"" + *text + "\"" : absent;
}

}  // namespace

ShareConfiguration& ShareClient::configuration() {
    return posting().configuration;
}

void ShareClient::setPostResponseCode(int code) {
    posting().responseCode = code;
}

void ShareClient::post(const std::vector<std::string>& targets, const std::string& text,
                       const ShareURLResource& resource,
                       std::function<void(ShareResponse)> completion) {
    auto& config = posting().configuration;
    std::ostringstream call;
    call << "share.post([";
    for (std::size_t i = 0; i < targets.size(); ++i) call << (i ? ", " : "") << targets[i];
    call << "], \"" << text << "\", resource(" << resource.type << ", " << textOr(resource.url)
         << ")";
    // What the chat app would receive: the target's entry and the message
    // type the configuration holds for its family.
    for (const auto& target : targets) {
        const auto& entry = config.entries[target];
        call << ", " << target << ": link " << textOr(entry.link) << " title "
             << textOr(entry.title);
        if (target.rfind("wx", 0) == 0) call << " wxMessageType " << config.weChatMessageType;
        if (target == kQQ) call << " qqMessageType " << config.qqMessageType;
    }
    call << ")";
    CallRecorder::record(call.str());
    if (!targets.empty()) setShareUnderWay(targets.front());
    int code = posting().responseCode;
    // The chat app answers later, never inside the post.
    foundation::RunLoop::main().post([completion, code] {
        if (completion) completion(ShareResponse{code});
    });
}

}  // namespace services

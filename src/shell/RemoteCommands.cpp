#include "shell/RemoteCommands.h"

#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"

namespace shell {

namespace {

std::string push(const std::string& text) {
    auto payload = ui::Dictionary::parse(text, nullptr, /*allow_exceptions=*/false);
    if (payload.is_discarded()) {
        foundation::Log::write("control: push payload is not valid JSON: " + text);
        return "error: the payload is not valid JSON";
    }
    if (!payload.is_object()) {
        foundation::Log::write("control: push payload is not a JSON object: " + text);
        return "error: the payload must be a JSON object";
    }
    ui::Application::shared().receiveRemoteNotification(payload);
    return "ok";
}

std::string openURL(const std::string& url) {
    if (url.empty()) return "error: no URL";
    bool handled = ui::Application::shared().handleIncomingURL(url);
    return handled ? "ok handled" : "ok not handled";
}

}  // namespace

std::string runRemoteCommand(const std::string& line) {
    auto space = line.find(' ');
    std::string verb = line.substr(0, space);
    std::string argument = space == std::string::npos ? "" : line.substr(space + 1);
    if (verb == "push") return push(argument);
    if (verb == "open-url") return openURL(argument);
    foundation::Log::write("control: unknown request: " + verb);
    return "error: unknown request \"" + verb + "\"";
}

}  // namespace shell

#include "shell/RemoteCommands.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/URL.h"
#include "platform/ui/Application.h"
#include "shell/PushPayload.h"

namespace shell {

namespace {

using foundation::Log;

std::string push(const std::string& text) {
    auto payload = readPushPayload(text);
    if (!payload) return "error: " + payload.error();
    ui::Application::shared().receiveRemoteNotification(*payload);
    return "ok";
}

std::string openURL(const std::string& url) {
    if (url.empty()) return "error: no URL";
    if (!foundation::URL::parse(url)) {
        Log::write("control: open-url refused, not a URL: " + Log::excerpt(url));
        return "error: not a URL";
    }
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
    Log::write("control: unknown request: " + Log::excerpt(line));
    return "error: unknown request (known: push, open-url)";
}

}  // namespace shell

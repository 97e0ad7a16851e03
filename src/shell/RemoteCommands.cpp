#include "shell/RemoteCommands.h"

#include <memory>
#include <optional>

#include "app/AppDelegate.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/URL.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "shell/ControlProtocol.h"
#include "shell/NumberText.h"
#include "shell/PushPayload.h"
#include "shell/ViewDump.h"
#include "support/WebAddress.h"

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

std::string dumpViews(const std::string& argument) {
    if (!argument.empty()) {
        Log::write("control: dump-views refused, it takes no argument: " + Log::excerpt(argument));
        return "error: dump-views takes no argument";
    }
    // One line: JSON without indentation has no line break of its own.
    std::string text = screenDescriptionText(-1);
    if (text.size() > kMaxReplyBytes - 3) {
        Log::writef("control: the screen's description is %zu bytes, more than an answer carries",
                    text.size());
        return "error: the description is too long to send";
    }
    return "ok " + text;
}

std::string tap(const std::string& argument) {
    auto space = argument.find(' ');
    auto x = coordinate(argument.substr(0, space));
    auto y = space == std::string::npos ? std::nullopt : coordinate(argument.substr(space + 1));
    if (!x || !y) {
        Log::write("control: tap refused, not two numbers: " + Log::excerpt(argument));
        return "error: tap takes two numbers, X and Y in window points";
    }
    // The point is in the key window's points, as the description gives
    // frames; the application takes it in screen points, as a mouse click in
    // the desktop window comes.
    ui::Point point{*x, *y};
    if (auto window = ui::Application::shared().keyWindow()) {
        point.x += window->frame().minX();
        point.y += window->frame().minY();
    }
    ui::Application::shared().tap(point);
    return "ok";
}

// "LAYOUT URL": the page goes the way a pushed page goes, through the root
// container, only with the layout given instead of a pushed page's.
std::string openPage(const std::string& argument) {
    auto space = argument.find(' ');
    std::string layoutText = argument.substr(0, space);
    std::string address = space == std::string::npos ? "" : argument.substr(space + 1);
    auto layout = wholeInt(layoutText);
    if (!layout) {
        Log::write("control: open-page refused, no layout number: " + Log::excerpt(argument));
        return "error: open-page takes a layout number and a URL";
    }
    if (!app::isWebAddress(address)) {
        Log::write("control: open-page refused, not an http or https page: " +
                   Log::excerpt(address));
        return "error: only http and https pages are opened";
    }
    auto delegate =
        std::dynamic_pointer_cast<app::AppDelegate>(ui::Application::shared().delegate());
    if (!delegate || !delegate->mwebVc) {
        Log::write("control: open-page refused, no start page to open it from");
        return "error: the application has no start page to open it from";
    }
    if (!delegate->mwebVc->openpageForNotify(address, "", *layout))
        return "error: the page was not opened (the log says why)";
    return "ok";
}

}  // namespace

std::string runRemoteCommand(const std::string& line) {
    auto space = line.find(' ');
    std::string verb = line.substr(0, space);
    std::string argument = space == std::string::npos ? "" : line.substr(space + 1);
    if (verb == "push") return push(argument);
    if (verb == "open-url") return openURL(argument);
    if (verb == "dump-views") return dumpViews(argument);
    if (verb == "tap") return tap(argument);
    if (verb == "open-page") return openPage(argument);
    Log::write("control: unknown request: " + Log::excerpt(line));
    return "error: unknown request (known: push, open-url, dump-views, tap, open-page)";
}

}  // namespace shell

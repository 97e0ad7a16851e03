#include "shell/CommandLine.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "shell/NumberText.h"
#include "support/WebAddress.h"

namespace shell {

namespace {

std::optional<double> parseSeconds(const std::string& text) {
    auto value = finiteNumber(text);
    if (!value || *value < 0) return std::nullopt;
    return value;
}

// A whole number that fits an int, written plainly (digits after an optional
// minus sign; no blanks, no fraction).
std::optional<int> wholeNumber(const std::string& text) {
    std::size_t digits = !text.empty() && text[0] == '-' ? 1 : 0;
    if (digits == text.size() || text.size() - digits > 9) return std::nullopt;
    for (std::size_t k = digits; k < text.size(); ++k)
        if (!std::isdigit(static_cast<unsigned char>(text[k]))) return std::nullopt;
    return std::stoi(text);
}

}  // namespace

std::string usage() {
    return "usage:\n"
           "  qrln [options]                       run the application\n"
           "  qrln demo [options]                  run it on the embedded demo site\n"
           "  qrln push JSON [--data-dir DIR]      hand a push payload to the running app\n"
           "  qrln open-url URL [--data-dir DIR]   hand an incoming URL to the running app\n"
           "                                       (JSON or URL \"-\": read from standard input)\n"
           "  qrln dump-views [--data-dir DIR]     print the running app's screen as JSON\n"
           "  qrln tap X Y [--data-dir DIR]        tap the running app's window at X, Y\n"
           "                                       (points, as dump-views gives frames)\n"
           "  qrln open-page URL [--layout N] [--data-dir DIR]  open an http or https page\n"
           "                                       in the running app, in a web container\n"
           "                                       with navigation-bar layout N (default 2)\n"
           "options:\n"
           "  --site URL            the site's root URL (default: the compiled-in one)\n"
           "  --data-dir DIR        user defaults, keychain and web data\n"
           "  --log FILE            also write every log line to FILE\n"
           "  --quit-after SECONDS  quit after this many seconds\n"
           "  --screenshot FILE     write a PNG of the phone screen just before quitting\n"
           "  --dump-views FILE     write the screen's description (as dump-views prints it)\n"
           "                        just before quitting\n"
           "  --album DIR           where saved pictures go (default: the pictures folder)\n"
           "  --share-result CODE   the share stand-in's answer to every post (default 200)\n"
           "  --download-timeout SECONDS  how long a picture download for the album may\n"
           "                        take in all (default 30)\n"
           "  --camera DIR          the camera takes its photos from this folder (default:\n"
           "                        no camera)\n"
           "  --wechat approve|deny the WeChat stand-in's answer to a login (default: it\n"
           "                        shows its own screen and waits for a tap)\n"
           "  --wechat-api URL      WeChat's API server (default: the compiled-in one)\n"
           "  --pay approve|cancel|tamper  the payment stand-in's answer (default: it shows\n"
           "                        its own pay screen and waits for a tap)\n"
           "  --update-server URL   the update server (default: the compiled-in one)\n"
           "  --feedback ok|error|error-no-msg  the feedback stand-in's answer (default ok)\n"
           "  --ads ok|fail         whether the test advertisements load (default ok)\n"
           "  --update-version V    demo only: the version its update descriptor offers\n"
           "  --open-urls system|log  addresses the application opens: http and https go to\n"
           "                        the desktop's default handler (default), or are only\n"
           "                        logged; other schemes are refused either way\n"
           "  --version             the application's name and version, and WebKitGTK's\n"
           "  --help                this text\n"
           "environment:\n"
           "  WEBKIT_DISABLE_DMABUF_RENDERER  set to 1 unless set: WebKit's DMA-BUF renderer\n"
           "                        leaves the page blank on many desktops; 0 turns it on\n"
           "  WEBKIT_DISABLE_COMPOSITING_MODE=1  a further fallback for a blank page\n";
}

ParseResult parseCommandLine(const std::vector<std::string>& arguments) {
    Options options;
    std::size_t i = 0;
    if (i < arguments.size()) {
        const std::string& first = arguments[i];
        if (first == "demo") {
            options.command = Command::Demo;
            ++i;
        } else if (first == "push" || first == "open-url") {
            options.command = first == "push" ? Command::Push : Command::OpenURL;
            ++i;
            if (i >= arguments.size()) return {std::nullopt, first + ": missing argument"};
            options.argument = arguments[i++];
        } else if (first == "open-page") {
            options.command = Command::OpenPage;
            ++i;
            if (i >= arguments.size()) return {std::nullopt, "open-page: missing URL"};
            options.argument = arguments[i++];
            // The page is loaded with the device token in its agent, as a
            // pushed one: web pages only, refused here before the request.
            if (!app::isWebAddress(options.argument))
                return {std::nullopt, "open-page: only http and https pages are opened, not \"" +
                                          options.argument + "\""};
        } else if (first == "dump-views") {
            options.command = Command::DumpViews;
            ++i;
        } else if (first == "tap") {
            options.command = Command::Tap;
            ++i;
            if (i + 2 > arguments.size()) return {std::nullopt, "tap: needs X and Y"};
            auto x = coordinate(arguments[i]), y = coordinate(arguments[i + 1]);
            if (!x || !y)
                return {std::nullopt, "tap: X and Y must be numbers, not \"" + arguments[i] +
                                          "\" \"" + arguments[i + 1] + "\""};
            options.tapX = *x;
            options.tapY = *y;
            i += 2;
        }
    }

    const std::map<std::string, std::string*> textOptions = {
        {"--site", &options.site},
        {"--data-dir", &options.dataDirectory},
        {"--log", &options.logFile},
        {"--screenshot", &options.screenshotFile},
        {"--dump-views", &options.dumpViewsFile},
        {"--album", &options.albumDirectory},
        {"--camera", &options.cameraDirectory},
        {"--wechat-api", &options.wechatApiURL},
        {"--update-server", &options.updateServerURL},
        {"--update-version", &options.updateVersion},
    };
    // Options that take one of a few words.
    const std::map<std::string, std::pair<std::string*, std::vector<std::string>>> choiceOptions = {
        {"--wechat", {&options.wechatChoice, {"approve", "deny"}}},
        {"--pay", {&options.payChoice, {"approve", "cancel", "tamper"}}},
        {"--feedback", {&options.feedbackChoice, {"ok", "error", "error-no-msg"}}},
        {"--ads", {&options.adsChoice, {"ok", "fail"}}},
        {"--open-urls", {&options.openURLs, {"system", "log"}}},
    };
    bool layoutGiven = false;
    bool openURLsGiven = false;  // its default is not empty: seen apart
    for (; i < arguments.size(); ++i) {
        std::string name = arguments[i];
        std::optional<std::string> value;
        if (name == "--help" || name == "-h") {
            options.command = Command::Help;
            return {options, ""};
        }
        if (name == "--version") {
            options.command = Command::Version;
            return {options, ""};
        }
        if (name.rfind("--", 0) != 0) return {std::nullopt, "unexpected argument: " + name};
        if (auto eq = name.find('='); eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        bool known = textOptions.count(name) || choiceOptions.count(name) ||
                     name == "--quit-after" || name == "--share-result" ||
                     name == "--download-timeout" || name == "--layout";
        if (!known) return {std::nullopt, "unknown option: " + name};
        if (!value) {
            if (i + 1 >= arguments.size()) return {std::nullopt, name + ": missing value"};
            value = arguments[++i];
        }
        if (name == "--quit-after") {
            auto seconds = parseSeconds(*value);
            if (!seconds)
                return {std::nullopt, "--quit-after: not a number of seconds: \"" + *value + "\""};
            options.quitAfterSeconds = seconds;
            continue;
        }
        if (name == "--download-timeout") {
            auto seconds = parseSeconds(*value);
            if (!seconds || *seconds == 0)
                return {std::nullopt,
                        "--download-timeout: not a positive number of seconds: \"" + *value + "\""};
            options.downloadTimeoutSeconds = seconds;
            continue;
        }
        if (name == "--layout") {
            auto layout = wholeNumber(*value);
            if (!layout) return {std::nullopt, "--layout: not a whole number: \"" + *value + "\""};
            options.pageLayout = *layout;
            layoutGiven = true;
            continue;
        }
        if (name == "--share-result") {
            char* end = nullptr;
            long code = std::strtol(value->c_str(), &end, 10);
            if (value->empty() || *end != '\0' || code < 100 || code > 999)
                return {std::nullopt, "--share-result: not a response code: \"" + *value + "\""};
            options.shareResult = static_cast<int>(code);
            continue;
        }
        if (auto choice = choiceOptions.find(name); choice != choiceOptions.end()) {
            const auto& [target, words] = choice->second;
            if (std::find(words.begin(), words.end(), *value) == words.end()) {
                std::string allowed;
                for (const auto& word : words) allowed += (allowed.empty() ? "" : "|") + word;
                return {std::nullopt, name + ": one of " + allowed + ", not \"" + *value + "\""};
            }
            *target = *value;
            if (name == "--open-urls") openURLsGiven = true;
            continue;
        }
        if (value->empty()) return {std::nullopt, name + ": empty value"};
        if ((name == "--wechat-api" || name == "--update-server") && !app::isWebAddress(*value))
            return {std::nullopt, name + ": not an http or https address: \"" + *value + "\""};
        *textOptions.at(name) = *value;
    }

    bool remote = options.command == Command::Push || options.command == Command::OpenURL ||
                  options.command == Command::DumpViews || options.command == Command::Tap ||
                  options.command == Command::OpenPage;
    if (remote &&
        (!options.site.empty() || !options.logFile.empty() || options.quitAfterSeconds ||
         !options.screenshotFile.empty() || !options.dumpViewsFile.empty() ||
         !options.albumDirectory.empty() || options.shareResult || options.downloadTimeoutSeconds ||
         !options.cameraDirectory.empty() || !options.wechatChoice.empty() ||
         !options.payChoice.empty() || !options.feedbackChoice.empty() ||
         !options.adsChoice.empty() || !options.wechatApiURL.empty() ||
         !options.updateServerURL.empty() || !options.updateVersion.empty() || openURLsGiven))
        return {std::nullopt,
                "push, open-url, dump-views, tap and open-page take only --data-dir (and "
                "open-page --layout)"};
    if (layoutGiven && options.command != Command::OpenPage)
        return {std::nullopt, "--layout: only open-page opens a page to lay out"};
    if (options.command == Command::Demo && !options.site.empty())
        return {std::nullopt, "demo: --site is the demo site's own address; leave it out"};
    if (options.command != Command::Demo && !options.updateVersion.empty())
        return {std::nullopt, "--update-version: only the demo has an update descriptor to offer"};
    return {options, ""};
}

foundation::Result<std::string> remoteArgument(const Options& options, std::istream& input,
                                               std::size_t limit) {
    if (options.argument != "-") return options.argument;
    std::string text;
    char buffer[64 * 1024];
    bool ended = false;
    while (!ended && text.size() <= limit) {
        input.read(buffer, sizeof buffer);
        text.append(buffer, static_cast<std::size_t>(input.gcount()));
        ended = !input;
    }
    if (!ended) ended = input.peek() == std::istream::traits_type::eof();
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' ||
                             text.back() == '\t'))
        text.pop_back();
    if (!ended || text.size() > limit)
        return foundation::failure("standard input holds more than " + std::to_string(limit) +
                                   " bytes");
    if (text.empty()) return foundation::failure("nothing on standard input");
    return text;
}

}  // namespace shell

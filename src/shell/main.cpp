// `qrln`: the desktop runner. Runs the application in a window (or under
// xvfb-run without a screen), runs it on the embedded demo site, or hands a
// push payload, an incoming URL or a tap to an application already running,
// or prints the description of its screen.
#include <webkit/webkit.h>

#include <charconv>
#include <cstdlib>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "DemoServer.h"
#include "PaymentService.h"
#include "UpdateService.h"
#include "app/AppConfig.h"
#include "shell/CommandLine.h"
#include "shell/ControlClient.h"
#include "shell/ControlProtocol.h"
#include "shell/ControlSocket.h"
#include "shell/Environment.h"
#include "shell/Runner.h"

namespace {

std::string versionText() {
    return std::string(app::kApplicationName) + " (qrln) " + app::AppConfig{}.bundleVersion +
           "\nWebKitGTK " + std::to_string(webkit_get_major_version()) + "." +
           std::to_string(webkit_get_minor_version()) + "." +
           std::to_string(webkit_get_micro_version()) + "\n";
}

std::string commandName(shell::Command command) {
    switch (command) {
        case shell::Command::Push:
            return "push";
        case shell::Command::OpenURL:
            return "open-url";
        case shell::Command::DumpViews:
            return "dump-views";
        case shell::Command::Tap:
            return "tap";
        case shell::Command::OpenPage:
            return "open-page";
        default:
            return "";
    }
}

// The coordinate as the shortest text that reads back as the same number.
std::string numberText(double value) {
    char text[64];
    auto written = std::to_chars(text, text + sizeof text, value);
    return std::string(text, written.ptr);
}

// The screen's description, indented for a reader; as it came when it is
// not JSON after all.
std::string readableDescription(const std::string& text) {
    auto description = nlohmann::ordered_json::parse(text, nullptr, false);
    if (description.is_discarded()) return text;
    return description.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

int sendToRunningApplication(const shell::Options& options) {
    std::string name = commandName(options.command);
    std::string line = name;
    if (options.command == shell::Command::Push || options.command == shell::Command::OpenURL) {
        // The request line is the verb, a space and the argument.
        auto argument =
            shell::remoteArgument(options, std::cin, shell::kMaxRequestBytes - name.size() - 1);
        if (!argument) {
            std::cerr << "qrln " << name << ": " << argument.error() << '\n';
            return 1;
        }
        line += " " + *argument;
    } else if (options.command == shell::Command::Tap) {
        line += " " + numberText(options.tapX) + " " + numberText(options.tapY);
    } else if (options.command == shell::Command::OpenPage) {
        line += " " + std::to_string(options.pageLayout) + " " + options.argument;
    }
    std::string socket = shell::ControlSocket::pathFor(shell::resolveDataDirectory(options));
    auto reply = shell::sendControlLine(socket, line);
    if (!reply.delivered) {
        std::cerr << "qrln " << name << ": " << reply.text << '\n';
        return 1;
    }
    if (!reply.ok) {
        std::cerr << "qrln " << name << ": the application refused: " << reply.text << '\n';
        return 1;
    }
    if (options.command == shell::Command::DumpViews)
        std::cout << readableDescription(reply.text) << '\n';
    else if (!reply.text.empty())
        std::cout << reply.text << '\n';
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    auto parsed = shell::parseCommandLine(arguments);
    if (!parsed.options) {
        std::cerr << "qrln: " << parsed.error << "\n\n" << shell::usage();
        return 2;
    }
    shell::Options options = *parsed.options;
    // There is no payment service here but the demo's: it signs what the
    // payment stand-in answers, in the demo and in any other run.
    demo::PaymentService::install();

    switch (options.command) {
        case shell::Command::Help:
            std::cout << shell::usage();
            return 0;
        case shell::Command::Version:
            std::cout << versionText();
            return 0;
        case shell::Command::Push:
        case shell::Command::OpenURL:
        case shell::Command::DumpViews:
        case shell::Command::Tap:
        case shell::Command::OpenPage:
            return sendToRunningApplication(options);
        case shell::Command::Demo: {
            shell::prepareEnvironment();
            demo::DemoServer site;
            // The version the demo's update server offers (its own default
            // when not given).
            if (!options.updateVersion.empty())
                demo::UpdateService::setOfferedVersion(options.updateVersion);
            if (!site.start()) {
                std::cerr << "qrln demo: " << site.error() << '\n';
                return 1;
            }
            std::cerr << "qrln demo: the demo site runs at " << site.rootURL() << '\n';
            options.site = site.rootURL();
            // WeChat's API answers from the demo site too, unless told otherwise.
            if (options.wechatApiURL.empty())
                options.wechatApiURL = "http://127.0.0.1:" + std::to_string(site.port());
            // So does the update server.
            if (options.updateServerURL.empty())
                options.updateServerURL = "http://127.0.0.1:" + std::to_string(site.port());
            shell::Runner runner(options);
            return runner.run(argc, argv);
        }
        case shell::Command::Run:
            break;
    }
    shell::prepareEnvironment();
    shell::Runner runner(options);
    return runner.run(argc, argv);
}

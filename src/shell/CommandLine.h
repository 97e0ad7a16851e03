#pragma once
// The `qrln` command line: what to do and with which options.
//
//   qrln [options]              run the application
//   qrln demo [options]         run it on the embedded demo site
//   qrln push JSON [--data-dir DIR]      hand a push payload to the running app
//   qrln open-url URL [--data-dir DIR]   hand it an incoming URL
//   qrln dump-views [--data-dir DIR]     print its screen's description
//   qrln tap X Y [--data-dir DIR]        tap its window at X, Y
//   qrln open-page URL [--layout N] [--data-dir DIR]
//                                        push a web container with layout N
// A JSON or URL of "-" is read from standard input, for payloads longer than
// one command-line argument may be.
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Result.h"

namespace shell {

enum class Command { Run, Demo, Push, OpenURL, DumpViews, Tap, OpenPage, Help, Version };

struct Options {
    Command command = Command::Run;
    double tapX = 0, tapY = 0;  // where tap taps, in window points
    std::string site;           // empty: the compiled-in root URL
    std::string dataDirectory;  // empty: the default under the user's data folder
    std::string logFile;
    std::optional<double> quitAfterSeconds;
    std::string screenshotFile;
    std::string dumpViewsFile;
    std::string albumDirectory;  // empty: the user's pictures folder
    // The share stand-in's answer to every post (200: shared).
    std::optional<int> shareResult;
    // How long a page's picture download for the album may take in all
    // (nothing: the built-in 30 s); tests shorten it to see a dead server fail.
    std::optional<double> downloadTimeoutSeconds;
    // Where the camera stand-in takes its "photos" from (empty: no camera).
    std::string cameraDirectory;
    // The vendor stand-ins' answers; empty: they show their own screen and
    // wait for a tap (or, for the ads and feedback, succeed).
    std::string wechatChoice;    // approve | deny
    std::string payChoice;       // approve | cancel | tamper
    std::string feedbackChoice;  // ok | error | error-no-msg
    std::string adsChoice;       // ok | fail
    // Servers the demo and tests put in place of the compiled-in hosts.
    std::string wechatApiURL;
    std::string updateServerURL;
    // demo only: the version the demo's update descriptor offers.
    std::string updateVersion;
    // What happens to the addresses the application opens: "system" hands
    // web addresses to the desktop's default handler, "log" only logs them
    // (tests and CI).
    std::string openURLs = "system";
    std::string argument;  // the JSON of push, the URL of open-url; "-": standard input
    // open-page only: the navigation-bar layout of the page it opens (what a
    // pushed page has unless told otherwise).
    int pageLayout = 2;
};

struct ParseResult {
    std::optional<Options> options;  // nothing on error
    std::string error;
};

ParseResult parseCommandLine(const std::vector<std::string>& arguments);
std::string usage();

// The JSON or URL to send: the argument itself, or for "-" what `input`
// holds up to its end, without the line breaks and blanks that end it. Input
// longer than `limit` bytes is refused unread past the limit.
foundation::Result<std::string> remoteArgument(const Options& options, std::istream& input,
                                               std::size_t limit);

}  // namespace shell

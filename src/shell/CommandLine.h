#pragma once
// The `qrln` command line: what to do and with which options.
//
//   qrln [options]              run the application
//   qrln demo [options]         run it on the embedded demo site
//   qrln push JSON [--data-dir DIR]      hand a push payload to the running app
//   qrln open-url URL [--data-dir DIR]   hand it an incoming URL
#include <optional>
#include <string>
#include <vector>

namespace shell {

enum class Command { Run, Demo, Push, OpenURL, Help };

struct Options {
    Command command = Command::Run;
    std::string site;           // empty: the compiled-in root URL
    std::string dataDirectory;  // empty: the default under the user's data folder
    std::string logFile;
    std::optional<double> quitAfterSeconds;
    std::string screenshotFile;
    std::string dumpViewsFile;
    std::string argument;  // the JSON of push, the URL of open-url
};

struct ParseResult {
    std::optional<Options> options;  // nothing on error
    std::string error;
};

ParseResult parseCommandLine(const std::vector<std::string>& arguments);
std::string usage();

}  // namespace shell

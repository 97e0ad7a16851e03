#pragma once
// A page that asks the application for a picture upload once it has loaded:
// its own page functions first (the popup and reply callbacks the command
// names), then the upload command with the given sizes (none: left out).
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace e2e {

inline std::string uploadAskingPage(const std::string& title, const std::string& uploadURL,
                                    std::optional<int> width, std::optional<int> height,
                                    const std::string& pageFunctions) {
    nlohmann::json args = {
        {"uploadCgi", uploadURL}, {"callbackWeb", "uploaded"}, {"uploadName", "portrait"}};
    if (width) args["uploadWidth"] = *width;
    if (height) args["uploadHeight"] = *height;
    return "<!doctype html><html><head><meta charset='utf-8'><title>" + title +
           "</title></head><body><p>" + title + "</p><script>\n" + pageFunctions +
           "var args = " + args.dump() +
           ";\n"
           "args.uploadCgi = encodeURIComponent(args.uploadCgi);\n"
           "window.addEventListener('load', function () {\n"
           "  setTimeout(function () {\n"
           "    location.href = 'qrlncall://app_util_uploadPic?p=' +\n"
           "        encodeURIComponent(JSON.stringify(args));\n"
           "  }, 300);\n"
           "});\n"
           "</script></body></html>";
}

}  // namespace e2e

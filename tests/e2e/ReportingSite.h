#pragma once
// A site whose pages say when they have run: each page asks for /report with
// its name and what navigator.userAgent says ("page" and "ua" parameters).
// The pages are blue from edge to edge, so a screenshot can tell the page
// from the bars.
#include <httplib.h>

#include <optional>
#include <string>
#include <vector>

#include "RecordingServer.h"

namespace e2e {

class ReportingSite : public RecordingServer {
public:
    struct Page {
        std::string path;
        std::string name;
        std::string title;  // the name when empty
    };

    explicit ReportingSite(const std::vector<Page>& pages) {
        for (const auto& page : pages)
            serve(page.path, page.name, page.title.empty() ? page.name : page.title);
        get("/report", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("ok", "text/plain");
        });
        start();
    }

    std::optional<Hit> reportFrom(const std::string& pageName) {
        for (auto& hit : hitsFor("/report"))
            if (hit.param("page") == pageName) return hit;
        return std::nullopt;
    }
    bool reported(const std::string& pageName) { return reportFrom(pageName).has_value(); }

private:
    void serve(const std::string& path, const std::string& name, const std::string& title) {
        std::string html =
            "<!doctype html><html><head><meta charset='utf-8'><title>" + title +
            "</title></head><body style='margin:0;background:#3366cc'><p>" + name +
            "</p><script>fetch('/report?page=" + name +
            "&ua=' + encodeURIComponent(navigator.userAgent));</script></body></html>";
        get(path, [html](const httplib::Request&, httplib::Response& response) {
            response.set_content(html, "text/html; charset=utf-8");
        });
    }
};

}  // namespace e2e

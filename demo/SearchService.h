#pragma once
// The site's search API, served by the demo: GET /ajax/searchShenqis with
// "keyword", "psign" and "ua". The signature must be the MD5 of the shared
// salt, "|" and the keyword; then the reply lists the demo's results whose
// title, description or tags contain the keyword (letter case ignored), each
// with a picture and a page that the demo site serves under /search/.
//
// A few keywords show the other replies: "error" gives status 0, "nojson"
// a body that is no JSON. A wrong signature gives status -1.
#include <httplib.h>

#include <string>

namespace demo {

class SearchService {
public:
    static constexpr const char* kPath = "/ajax/searchShenqis";
    // Adds the route to the server (before it starts).
    static void addRoutes(httplib::Server& server);
    // The reply for a request (the host is the address the pages live at,
    // "127.0.0.1:PORT"); the content type goes into contentType.
    static std::string reply(const std::string& host, const std::string& keyword,
                             const std::string& signature, std::string& contentType);
};

}  // namespace demo

#pragma once
// The demo's update server: "GET /ios/quorlinapp.xml" answers an update
// descriptor offering a version (by default the application's own, so no
// alert shows; `qrln demo --update-version V` offers V). Its minimum version
// sorts before the application's, so a newer offer may be postponed.
#include <httplib.h>

#include <string>

namespace demo {

class UpdateService {
public:
    static constexpr const char* kPath = "/ios/quorlinapp.xml";
    static constexpr const char* kMinimumVersion = "0.9";
    // Adds the route to the server (before it starts).
    static void addRoutes(httplib::Server& server);
    // The version offered from now on.
    static void setOfferedVersion(std::string version);
    static std::string offeredVersion();
    // The descriptor for a server reached at `host` ("127.0.0.1:8080").
    static std::string descriptor(const std::string& host);
};

}  // namespace demo

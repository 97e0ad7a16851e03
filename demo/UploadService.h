#pragma once
// A local stand-in for a site's picture upload address: "POST /upload"
// takes the app's multipart form (a field "name" naming the file field, and
// the picture under that field) and answers with a JSON object that names
// what it received: the form name, the file field and file name, the
// picture's type, its size in bytes and in pixels (upright), and the Cookie
// header.
#include <httplib.h>

#include <string>

namespace demo {

class UploadService {
public:
    static constexpr const char* kPath = "/upload";
    // Adds the route to the server (before it starts).
    static void addRoutes(httplib::Server& server);
    // The answer for one request, with its HTTP status.
    static std::string describe(const httplib::Request& request, int* status);
};

}  // namespace demo

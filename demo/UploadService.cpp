#include "UploadService.h"

#include <nlohmann/json.hpp>

#include "platform/graphics/Image.h"

namespace demo {

namespace {

using Json = nlohmann::ordered_json;

std::string dumped(const Json& json) {
    // Bytes that are no UTF-8 are replaced rather than refused.
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

std::string UploadService::describe(const httplib::Request& request, int* status) {
    Json reply = Json::object();
    *status = 400;
    if (!request.is_multipart_form_data()) {
        reply["error"] = "not a multipart form";
        return dumped(reply);
    }
    if (!request.has_file("name")) {
        reply["error"] = "no field \"name\"";
        return dumped(reply);
    }
    std::string field = request.get_file_value("name").content;
    reply["name"] = field;
    reply["cookie"] = request.get_header_value("Cookie");
    if (field == "name" || !request.has_file(field)) {
        reply["error"] = "no file under the field \"" + field + "\"";
        return dumped(reply);
    }
    const auto& file = request.get_file_value(field);
    reply["field"] = file.name;
    reply["filename"] = file.filename;
    reply["contentType"] = file.content_type;
    reply["bytes"] = file.content.size();
    reply["jpeg"] = file.content.rfind("\xff\xd8\xff", 0) == 0;
    auto picture = graphics::Image::fromData(file.content);
    if (picture) {
        reply["width"] = static_cast<int>((*picture)->size().width);
        reply["height"] = static_cast<int>((*picture)->size().height);
    } else {
        reply["width"] = nullptr;
        reply["height"] = nullptr;
    }
    *status = 200;
    reply["received"] = true;
    return dumped(reply);
}

void UploadService::addRoutes(httplib::Server& server) {
    server.Post(kPath, [](const httplib::Request& request, httplib::Response& response) {
        int status = 400;
        std::string body = describe(request, &status);
        response.status = status;
        response.set_content(body, "application/json; charset=utf-8");
    });
}

}  // namespace demo

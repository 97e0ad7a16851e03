#include "web/UploadRequest.h"

#include <glib.h>

namespace app {

namespace {

constexpr const char* kNull = "(null)";

std::string boundaryLine() {
    return std::string("\r\n--") + kUploadBoundary + "\r\n";
}

}  // namespace

foundation::SynchronousRequestLimits& uploadRequestLimits() {
    static foundation::SynchronousRequestLimits limits;
    return limits;
}

std::string uploadContentType() {
    return std::string("multipart/form-data; boundary=") + kUploadBoundary;
}

std::string uploadRequestBody(const std::string& formName, const std::string& jpeg) {
    std::string body;
    body.reserve(jpeg.size() + 2 * formName.size() + 400);
    body += boundaryLine();
    body += "Content-Disposition: form-data; name=\"name\"\r\n\r\n";
    body += formName;
    body += boundaryLine();
    body += "Content-Disposition: form-data; name=\"" + formName + "\"; filename=\"" +
            kUploadFileName + "\"\r\n";
    body += "Content-Type: application/octet-stream\r\n\r\n";
    body += jpeg;
    body += std::string("\r\n--") + kUploadBoundary + "--\r\n";
    return body;
}

std::optional<std::string> uploadReplyText(const std::string& body) {
    // NUL bytes are valid UTF-8 and stay in the text.
    if (!g_utf8_validate_len(body.data(), body.size(), nullptr)) return std::nullopt;
    return body;
}

std::string uploadReplyCall(const std::string& callbackName,
                            const std::optional<std::string>& replyText) {
    return "javascript:" + (callbackName.empty() ? std::string(kNull) : callbackName) + "(" +
           (replyText ? *replyText : std::string(kNull)) + ")";
}

}  // namespace app

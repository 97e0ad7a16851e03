#include "web/UploadRequest.h"

#include "platform/foundation/UTF8.h"

namespace app {

namespace {

constexpr const char* kNull = "(null)";

// The form name as browsers write a field name into multipart/form-data:
// a double quote as %22, CR as %0D, LF as %0A, every other byte as it is (a
// "%" too). Then no name can close the quoted name early, start a header or
// hold the boundary line, which begins with CR LF. The name's field carries
// the same bytes as the file field's name, so that a server finds the one by
// the other.
std::string escapedName(const std::string& name) {
    std::string escaped;
    escaped.reserve(name.size());
    for (char c : name) {
        switch (c) {
            case '"':
                escaped += "%22";
                break;
            case '\r':
                escaped += "%0D";
                break;
            case '\n':
                escaped += "%0A";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

std::string boundaryLine() {
    return std::string("\r\n--") + kUploadBoundary + "\r\n";
}

}  // namespace

UploadRequestLimits& uploadRequestLimits() {
    static UploadRequestLimits limits;
    return limits;
}

foundation::HTTPRequest uploadRequest(const std::string& url, std::string body,
                                      const std::string& cookieHeader) {
    foundation::HTTPRequest request;
    request.method = "POST";
    request.url = url;
    request.headers.push_back("Content-Type: " + uploadContentType());
    if (!cookieHeader.empty()) request.headers.push_back("Cookie: " + cookieHeader);
    request.body = std::move(body);
    request.limits = uploadRequestLimits();
    request.failOnErrorStatus = false;
    return request;
}

std::string uploadFailureText(const std::string& error) {
    if (error.rfind("timed out", 0) == 0 || error.rfind("transfer failed", 0) == 0) return error;
    return "transfer failed: " + error;
}

std::string uploadContentType() {
    return std::string("multipart/form-data; boundary=") + kUploadBoundary;
}

std::string uploadRequestBody(const std::string& formName, const std::string& jpeg) {
    const std::string name = escapedName(formName);
    std::string body;
    body.reserve(jpeg.size() + 2 * name.size() + 400);
    body += boundaryLine();
    body += "Content-Disposition: form-data; name=\"name\"\r\n\r\n";
    body += name;
    body += boundaryLine();
    body += "Content-Disposition: form-data; name=\"" + name + "\"; filename=\"" + kUploadFileName +
            "\"\r\n";
    body += "Content-Type: application/octet-stream\r\n\r\n";
    body += jpeg;
    body += std::string("\r\n--") + kUploadBoundary + "--\r\n";
    return body;
}

std::optional<std::string> uploadReplyText(const std::string& body) {
    // NUL bytes are valid UTF-8 and stay in the text.
    if (!foundation::isValidUTF8(body)) return std::nullopt;
    return body;
}

std::string uploadReplyCall(const std::string& callbackName,
                            const std::optional<std::string>& replyText) {
    return "javascript:" + (callbackName.empty() ? std::string(kNull) : callbackName) + "(" +
           (replyText ? *replyText : std::string(kNull)) + ")";
}

}  // namespace app

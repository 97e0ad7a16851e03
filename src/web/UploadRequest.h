#pragma once
// The wire format of a picture upload and what the page hears of its reply:
// the multipart body, its content type, the reply text and the call that
// hands it to the page.
#include <optional>
#include <string>

#include "platform/foundation/DataLoader.h"

namespace app {

// 27 hyphens, then 29 digits.
inline constexpr const char* kUploadBoundary =
    "---------------------------14737809831466499882746641449";
inline constexpr const char* kUploadFileName = "upload.jpg";
inline constexpr const char* kCloseUploadPopupScript = "javascript:closeUploadPopup()";
inline constexpr const char* kStartUploadPopupScript = "javascript:startUploadPopup()";

// "multipart/form-data; boundary=" and the boundary.
std::string uploadContentType();

// The body: CR LF, the boundary line, the field "name" carrying the form
// name, the boundary line, the JPEG under the field of that same name with
// the file name "upload.jpg", the closing delimiter. The name is escaped in
// both places as browsers escape field names (double quote %22, CR %0D, LF
// %0A; nothing else), so that whatever the page names it, the body holds
// exactly these two parts.
std::string uploadRequestBody(const std::string& formName, const std::string& jpeg);

// The reply body read as UTF-8: the text, or nothing when the bytes are no
// valid UTF-8. An empty body (or a failed request) gives the empty text.
std::optional<std::string> uploadReplyText(const std::string& body);

// "javascript:NAME(REPLY)": the reply put in unchanged, so that the page
// reads it as a script expression. A missing name or reply is written as
// "(null)", as the platform's string formatting writes a null object.
std::string uploadReplyCall(const std::string& callbackName,
                            const std::optional<std::string>& replyText);

// The upload's limits: as the platform's URL loader, a request that moves
// nothing for a minute has failed. Tests shorten them; assigning {} gives
// these back.
struct UploadRequestLimits : foundation::LoadLimits {
    UploadRequestLimits() : foundation::LoadLimits{15, 600, 16 * 1024 * 1024, 60} {}
};

// The upload's connect, idle and total time-outs and reply size limit.
UploadRequestLimits& uploadRequestLimits();

// The POST of `body` to `url` with the multipart content type, and the
// page's cookies when there are any; any HTTP status is a reply.
foundation::HTTPRequest uploadRequest(const std::string& url, std::string body,
                                      const std::string& cookieHeader);

// What the upload log says of a request that got no reply: a time-out as
// such, anything else as a failed transfer.
std::string uploadFailureText(const std::string& error);

}  // namespace app

// Fuzz target: the bytes an upload address answers with, as the upload
// hands them to the page: read as UTF-8 into the reply text and put,
// unescaped on purpose, into the call of the page's callback.
//
// Input: byte 0 picks the callback name (bit 0: none, else "uploaded");
// the rest is the reply body. Checked: a body that is valid UTF-8 (a NUL
// byte is U+0000, valid like any other character) gives exactly
// "javascript:NAME(BODY)"; any other body gives the failure form
// "javascript:NAME((null))"; a missing name is written "(null)"; the
// multipart body around the same bytes always opens with CR LF and ends
// with the closing delimiter.
#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "web/UploadRequest.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

// Valid UTF-8 with NUL bytes allowed: every piece between NULs is valid
// to GLib, which refuses the NUL itself.
bool validWithNul(const std::string& bytes) {
    std::size_t start = 0;
    for (;;) {
        std::size_t nul = bytes.find('\0', start);
        std::size_t end = nul == std::string::npos ? bytes.size() : nul;
        if (!g_utf8_validate_len(bytes.data() + start, end - start, nullptr)) return false;
        if (nul == std::string::npos) return true;
        start = nul + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string name = (data[0] & 1) ? "" : "uploaded";
    const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);

    auto text = app::uploadReplyText(body);
    const bool valid = validWithNul(body);
    check(text.has_value() == valid);
    if (text) check(*text == body);

    const std::string call = app::uploadReplyCall(name, text);
    const std::string shownName = name.empty() ? "(null)" : name;
    const std::string argument = valid ? body : "(null)";
    check(call == "javascript:" + shownName + "(" + argument + ")");

    // The same bytes as a form name and as the picture: the framing holds.
    const std::string form = app::uploadRequestBody(body, body);
    const std::string closing = std::string("\r\n--") + app::kUploadBoundary + "--\r\n";
    check(form.compare(0, 4, "\r\n--") == 0);
    check(form.size() >= closing.size() &&
          form.compare(form.size() - closing.size(), closing.size(), closing) == 0);
    return 0;
}

// Fuzz target: the page's form name in the upload's multipart body.
//
// Input: the form name, any bytes. Checked: the body splits at the
// boundary's delimiter into exactly its two parts and the closing one; the
// name's field has one header and the escaped name as its value; the file's
// field has its two headers, its name (a quoted string with nothing that
// ends it early) the same escaped name, and the picture's bytes unchanged.
// The escaping is the browsers' for field names: a double quote as %22, CR
// as %0D, LF as %0A, every other byte as it is.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "web/UploadRequest.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

std::string browserEscaped(const std::string& name) {
    std::string out;
    for (char c : name)
        out += c == '"' ? "%22" : c == '\r' ? "%0D" : c == '\n' ? "%0A" : std::string(1, c);
    return out;
}

// A part after its boundary line: CR LF, header lines, an empty line, the
// content. Gives the header lines and the content.
struct Part {
    std::vector<std::string> headers;
    std::string content;
};

Part splitPart(const std::string& part) {
    check(part.compare(0, 2, "\r\n") == 0);
    const std::size_t end = part.find("\r\n\r\n", 2);
    check(end != std::string::npos);
    Part out;
    for (std::size_t at = 2; at <= end;) {
        std::size_t next = part.find("\r\n", at);
        out.headers.push_back(part.substr(at, next - at));
        at = next + 2;
    }
    out.content = part.substr(end + 4);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string name(reinterpret_cast<const char*>(data), size);
    const std::string jpeg("\xff\xd8\xff\xe0 picture \r\n-- bytes \xff\xd9", 24);
    const std::string body = app::uploadRequestBody(name, jpeg);

    const std::string delimiter = std::string("\r\n--") + app::kUploadBoundary;
    std::vector<std::size_t> at;
    for (std::size_t found = body.find(delimiter); found != std::string::npos;
         found = body.find(delimiter, found + 1))
        at.push_back(found);
    check(at.size() == 3);
    check(at[0] == 0);
    check(body.compare(at[2], std::string::npos, delimiter + "--\r\n") == 0);

    const std::string written = browserEscaped(name);
    check(written.find_first_of("\"\r\n") == std::string::npos);

    const Part first = splitPart(body.substr(delimiter.size(), at[1] - delimiter.size()));
    check(first.headers ==
          std::vector<std::string>{"Content-Disposition: form-data; name=\"name\""});
    check(first.content == written);

    const Part second =
        splitPart(body.substr(at[1] + delimiter.size(), at[2] - at[1] - delimiter.size()));
    check(second.headers.size() == 2);
    const std::string opening = "Content-Disposition: form-data; name=\"";
    const std::string& disposition = second.headers[0];
    check(disposition.compare(0, opening.size(), opening) == 0);
    // The quoted name ends at the first quote, and the header there.
    const std::size_t quote = disposition.find('"', opening.size());
    check(quote != std::string::npos);
    check(disposition.substr(opening.size(), quote - opening.size()) == written);
    check(disposition.substr(quote) == "\"; filename=\"upload.jpg\"");
    check(second.headers[1] == "Content-Type: application/octet-stream");
    check(second.content == jpeg);
    return 0;
}

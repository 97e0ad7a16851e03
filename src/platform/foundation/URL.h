#pragma once
// A parsed URL in the platform's manner: scheme, host (letter case kept),
// path, query, and the absolute text exactly as given.
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace foundation {

class URL {
public:
    // Nothing when the text has no scheme ("letters, digits, + - ." then ":").
    static std::optional<URL> parse(const std::string& text);

    const std::string& absoluteString() const { return text_; }
    const std::string& scheme() const { return scheme_; }  // as written
    const std::string& host() const { return host_; }      // empty when none
    const std::string& path() const { return path_; }
    const std::string& query() const { return query_; }  // after '?', before '#'
    int port() const { return port_; }                   // -1 when none

private:
    std::string text_, scheme_, host_, path_, query_;
    int port_ = -1;
};

struct URLRequest {
    std::string url;  // the text as given; may not parse
    std::string method = "GET";
};

// Percent-decoding: every %XX replaced by its byte. Nothing when an escape is
// malformed or the bytes are not valid UTF-8.
std::optional<std::string> percentDecode(const std::string& text);
// Percent-encoding of everything but unreserved characters.
std::string percentEncode(const std::string& text);

// How a query's '+' reads: as itself, or as a space (as a form writes it).
enum class QueryPlus { Literal, Space };

// The items of a query ("a=1&b=%7B"), values percent-decoded (one that does
// not decode is empty): an item without '=' has an empty value, one without
// a name is left out, and the first of a repeated name counts.
std::map<std::string, std::string> queryItems(const std::string& query,
                                              QueryPlus plus = QueryPlus::Literal);

// A query value that is a whole decimal integer ("-12"); nothing for any
// other text, a sign alone, a plus sign or a number out of range.
std::optional<long long> queryInteger(std::string_view value);

}  // namespace foundation

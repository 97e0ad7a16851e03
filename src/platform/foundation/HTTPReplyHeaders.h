#pragma once
// What the HTTP client reads in a reply's headers, as the server wrote them:
// the media type of its Content-Type and whether the client accepts it, and
// how long its Cache-Control lets the reply be kept. Plain functions of the
// header texts, so that any text a server sends can be tried on them.
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace foundation {

// The type without its parameters, trimmed and in lower case:
// "Application/JSON; charset=utf-8" gives "application/json".
std::string mediaType(std::string_view contentType);

// The types joined by ", ", as an Accept header lists them.
std::string mediaTypeList(const std::set<std::string>& types);

// Why a reply with this Content-Type is refused, or nothing when its media
// type is one of `accepted` (media types as mediaType gives them).
std::optional<std::string> contentTypeRefusal(std::string_view contentType,
                                              const std::set<std::string>& accepted);

// How many seconds a reply may be kept, from its Cache-Control header: the
// first "max-age=" (letter case ignored) followed by a whole positive number.
// Nothing when the reply may not be kept: "no-store" or "no-cache" anywhere,
// no max-age, or one that is no such number.
std::optional<double> freshSeconds(std::string_view cacheControl);

}  // namespace foundation

#pragma once
// The search screen's pieces that hold no state: the signed request's
// address, the reading of the search API's reply, and the history filter.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace app {

// One result of a search reply. A field the reply gives as anything but a
// text is absent.
struct SearchResultItem {
    std::optional<std::string> headImg;  // the picture's address
    std::optional<std::string> title;
    std::optional<std::string> desc;
    std::optional<std::string> url;  // the result's page
    bool operator==(const SearchResultItem&) const = default;
};

// The path of the site's search API.
inline constexpr const char* kSearchPath = "/ajax/searchShenqis";

// The signature of a keyword: MD5 of the salt, "|" and the keyword as typed,
// in 32 lower-case hexadecimal digits.
std::string searchSignature(const std::string& keyword);

// Escapes a whole address once, as the platform's "adding percent escapes"
// does: every byte that may not stand in a URL (controls, space, '"', '%',
// '<', '>', '[', '\', ']', '^', '`', '{', '|', '}', DEL and every byte of a
// non-ASCII character) becomes %XX in upper-case hex; everything else stays,
// '&', '=', '?', '#', '/', ':' and ';' included.
std::string addingPercentEscapes(const std::string& text);

// The search request's address: "http://" and the host (and port) of the
// site's root address, then "/ajax/searchShenqis?keyword=K&psign=S&ua=U" with
// the three values put in unchanged, the whole escaped once. Nothing when the
// site's root address has no host.
std::optional<std::string> searchRequestURL(const std::string& siteRootURL,
                                            const std::string& keyword,
                                            const std::string& userAgent);

// The reply's "status" read as an integer: a number (its integer part,
// limited to the range of a 32-bit integer), a boolean (1 or 0), or a text
// that starts, after white space, with an optionally signed integer. A reply
// that is no object, a missing status or any other value gives 0.
int searchReplyStatus(const nlohmann::json& reply);

// The reply's "data" items in reply order; items that are no object are left
// out. Nothing when the reply is no object or "data" is missing or no list.
std::optional<std::vector<SearchResultItem>> searchReplyItems(const nlohmann::json& reply);

// The entries that contain the text, ignoring letter case and diacritics
// (both sides are decomposed, case-folded and stripped of combining marks),
// in their stored order.
std::vector<std::string> historyEntriesContaining(const std::vector<std::string>& entries,
                                                  const std::string& text);

}  // namespace app

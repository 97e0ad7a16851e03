// Fuzz target: a reply's Content-Type and Cache-Control as a server writes
// them, through what the HTTP client reads of them: the media type and its
// acceptance, and how long the reply may be kept.
//
// Input: up to three lines: the Content-Type, the Cache-Control, and a type
// the caller adds to the client's accepted set (as the search screen adds
// "text/html"); a missing line is an absent header.
//
// Checked: the media type is the type before any ";", without blanks around
// it and in lower case, whatever the parameters, the blanks before it and the
// letter case; a reply is refused exactly when its media type is not in the
// set, with a refusal that quotes a long type cut short. The time a reply may
// be kept follows a model of the rule written here: the first "max-age="
// with a whole positive number that fits, unless "no-store" or "no-cache"
// stands anywhere.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/foundation/HTTPReplyHeaders.h"

namespace {

void check(bool holds) {
    if (!holds) std::abort();
}

std::string lower(std::string text) {
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The keeping rule, written out digit by digit.
std::optional<double> modelFreshSeconds(const std::string& cacheControl) {
    const std::string text = lower(cacheControl);
    if (text.find("no-store") != std::string::npos || text.find("no-cache") != std::string::npos)
        return std::nullopt;
    auto at = text.find("max-age=");
    if (at == std::string::npos) return std::nullopt;
    std::size_t digit = at + 8;
    if (digit >= text.size() || !std::isdigit(static_cast<unsigned char>(text[digit])))
        return std::nullopt;  // a sign, a blank, nothing: no positive number
    constexpr long kMost = std::numeric_limits<long>::max();
    long value = 0;
    for (; digit < text.size() && std::isdigit(static_cast<unsigned char>(text[digit])); ++digit) {
        const int next = text[digit] - '0';
        if (value > (kMost - next) / 10) return std::nullopt;  // does not fit
        value = value * 10 + next;
    }
    if (value == 0) return std::nullopt;
    return static_cast<double>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string lines[3];
    for (auto& line : lines) {
        auto end = input.find('\n');
        line = std::string(input.substr(0, end));
        input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
    }
    const std::string& contentType = lines[0];
    const std::string& cacheControl = lines[1];

    // The media type.
    const std::string type = foundation::mediaType(contentType);
    check(type.find(';') == std::string::npos);
    check(type == lower(type));
    check(type.empty() || (!isBlank(type.front()) && !isBlank(type.back())));
    check(foundation::mediaType(type) == type);
    const std::string head = contentType.substr(0, contentType.find(';'));
    check(lower(head).find(type) != std::string::npos);
    check(foundation::mediaType(head + "; charset=utf-8") == type);
    check(foundation::mediaType(" \t" + contentType) == type);
    std::string upper = contentType;
    for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    check(foundation::mediaType(upper) == type);

    // Its acceptance, by the client's own set and one the caller added.
    std::set<std::string> accepted = {"application/json", "text/json", "text/javascript"};
    if (!lines[2].empty()) accepted.insert(foundation::mediaType(lines[2]));
    const auto refusal = foundation::contentTypeRefusal(contentType, accepted);
    check(refusal.has_value() == (type.empty() || !accepted.count(type)));
    if (refusal) {
        // "... (accepted: LIST)", with the type before it cut short.
        const std::string list = foundation::mediaTypeList(accepted) + ")";
        check(refusal->size() > list.size() &&
              refusal->compare(refusal->size() - list.size(), list.size(), list) == 0);
        check(refusal->size() - list.size() < 300);
    }

    // How long it may be kept.
    const auto seconds = foundation::freshSeconds(cacheControl);
    check(seconds == modelFreshSeconds(cacheControl));
    return 0;
}

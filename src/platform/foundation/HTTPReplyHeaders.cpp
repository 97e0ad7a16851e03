#include "platform/foundation/HTTPReplyHeaders.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "platform/foundation/Log.h"

namespace foundation {

namespace {

std::string lowercase(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

std::string_view trimmed(std::string_view text) {
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

std::string mediaTypeList(const std::set<std::string>& types) {
    std::string out;
    for (const auto& type : types) out += (out.empty() ? "" : ", ") + type;
    return out;
}

std::string mediaType(std::string_view contentType) {
    return lowercase(trimmed(contentType.substr(0, contentType.find(';'))));
}

std::optional<std::string> contentTypeRefusal(std::string_view contentType,
                                              const std::set<std::string>& accepted) {
    std::string type = mediaType(contentType);
    if (type.empty()) return "no content type (accepted: " + mediaTypeList(accepted) + ")";
    if (accepted.count(type)) return std::nullopt;
    return "unaccepted content type \"" + Log::excerpt(type, 100) +
           "\" (accepted: " + mediaTypeList(accepted) + ")";
}

std::optional<double> freshSeconds(std::string_view cacheControl) {
    std::string text = lowercase(cacheControl);
    if (text.find("no-store") != std::string::npos || text.find("no-cache") != std::string::npos)
        return std::nullopt;
    auto at = text.find("max-age=");
    if (at == std::string::npos) return std::nullopt;
    const char* begin = text.data() + at + 8;
    const char* end = text.data() + text.size();
    long seconds = 0;
    auto [next, error] = std::from_chars(begin, end, seconds);
    if (error != std::errc() || next == begin || seconds <= 0) return std::nullopt;
    return static_cast<double>(seconds);
}

}  // namespace foundation

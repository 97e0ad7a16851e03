#include "screens/SearchSupport.h"

#include <glib.h>

#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>

#include "app/AppConfig.h"
#include "platform/foundation/URL.h"
#include "support/Digest.h"

namespace app {

namespace {

bool mayStandInURL(unsigned char byte) {
    if (byte < 0x21 || byte > 0x7e) return false;
    return std::strchr("\"%<>[\\]^`{|}", byte) == nullptr;
}

// Decomposed, case-folded, without combining marks: "É" and "e" fold alike.
std::string folded(const std::string& text) {
    gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    gchar* decomposed = g_utf8_normalize(valid, -1, G_NORMALIZE_DEFAULT);
    g_free(valid);
    if (!decomposed) return {};
    gchar* caseless = g_utf8_casefold(decomposed, -1);
    g_free(decomposed);
    std::string out;
    for (const gchar* p = caseless; *p; p = g_utf8_next_char(p)) {
        gunichar c = g_utf8_get_char(p);
        if (g_unichar_ismark(c)) continue;
        out.append(p, static_cast<std::size_t>(g_utf8_next_char(p) - p));
    }
    g_free(caseless);
    return out;
}

int clampedToInt(double value) {
    if (std::isnan(value)) return 0;
    value = std::trunc(value);
    if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(value);
}

// The leading integer of a text, as the platform's text-to-integer reading
// does: white space skipped, a sign, digits; out of range saturates.
int leadingInteger(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1) break;
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

std::optional<std::string> textField(const nlohmann::json& item, const char* key) {
    auto it = item.find(key);
    if (it == item.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

}  // namespace

std::string searchSignature(const std::string& keyword) {
    return md5HexString(std::string(kSearchSalt) + "|" + keyword);
}

std::string addingPercentEscapes(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char byte : text) {
        if (mayStandInURL(byte)) {
            out += static_cast<char>(byte);
        } else {
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 15];
        }
    }
    return out;
}

std::optional<std::string> searchRequestURL(const std::string& siteRootURL,
                                            const std::string& keyword,
                                            const std::string& userAgent) {
    auto root = foundation::URL::parse(siteRootURL);
    if (!root || root->host().empty()) return std::nullopt;
    std::string host = root->host();
    if (root->port() >= 0) host += ":" + std::to_string(root->port());
    std::string text = "http://" + host + kSearchPath + "?keyword=" + keyword +
                       "&psign=" + searchSignature(keyword) + "&ua=" + userAgent;
    return addingPercentEscapes(text);
}

int searchReplyStatus(const nlohmann::json& reply) {
    if (!reply.is_object()) return 0;
    auto it = reply.find("status");
    if (it == reply.end()) return 0;
    const auto& status = *it;
    if (status.is_boolean()) return status.get<bool>() ? 1 : 0;
    if (status.is_number_integer()) {
        if (status.is_number_unsigned()) {
            auto value = status.get<std::uint64_t>();
            return value > static_cast<std::uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(value);
        }
        auto value = status.get<std::int64_t>();
        if (value > INT_MAX) return INT_MAX;
        if (value < INT_MIN) return INT_MIN;
        return static_cast<int>(value);
    }
    if (status.is_number_float()) return clampedToInt(status.get<double>());
    if (status.is_string()) return leadingInteger(status.get<std::string>());
    return 0;
}

std::optional<std::vector<SearchResultItem>> searchReplyItems(const nlohmann::json& reply) {
    if (!reply.is_object()) return std::nullopt;
    auto data = reply.find("data");
    if (data == reply.end() || !data->is_array()) return std::nullopt;
    std::vector<SearchResultItem> items;
    for (const auto& entry : *data) {
        if (!entry.is_object()) continue;
        items.push_back({textField(entry, "headImg"), textField(entry, "title"),
                         textField(entry, "desc"), textField(entry, "url")});
    }
    return items;
}

std::vector<std::string> historyEntriesContaining(const std::vector<std::string>& entries,
                                                  const std::string& text) {
    std::string needle = folded(text);
    std::vector<std::string> found;
    for (const auto& entry : entries)
        if (folded(entry).find(needle) != std::string::npos) found.push_back(entry);
    return found;
}

}  // namespace app

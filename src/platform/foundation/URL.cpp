#include "platform/foundation/URL.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "platform/foundation/UTF8.h"

namespace foundation {

std::optional<URL> URL::parse(const std::string& text) {
    auto colon = text.find(':');
    if (colon == std::string::npos || colon == 0) return std::nullopt;
    if (!std::isalpha(static_cast<unsigned char>(text[0]))) return std::nullopt;
    for (size_t i = 1; i < colon; ++i) {
        char c = text[i];
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return std::nullopt;
    }
    URL url;
    url.text_ = text;
    url.scheme_ = text.substr(0, colon);
    std::string rest = text.substr(colon + 1);
    if (auto hash = rest.find('#'); hash != std::string::npos) rest.resize(hash);
    if (auto q = rest.find('?'); q != std::string::npos) {
        url.query_ = rest.substr(q + 1);
        rest.resize(q);
    }
    if (rest.rfind("//", 0) == 0) {
        rest.erase(0, 2);
        auto slash = rest.find('/');
        std::string authority = rest.substr(0, slash);
        url.path_ = slash == std::string::npos ? "" : rest.substr(slash);
        if (auto at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
        if (!authority.empty() && authority[0] == '[') {
            auto close = authority.find(']');
            url.host_ =
                authority.substr(1, close == std::string::npos ? std::string::npos : close - 1);
            if (close != std::string::npos && close + 1 < authority.size() &&
                authority[close + 1] == ':')
                url.port_ = std::atoi(authority.c_str() + close + 2);
        } else if (auto pc = authority.rfind(':'); pc != std::string::npos) {
            url.host_ = authority.substr(0, pc);
            if (pc + 1 < authority.size()) url.port_ = std::atoi(authority.c_str() + pc + 1);
        } else {
            url.host_ = authority;
        }
    } else {
        url.path_ = rest;
    }
    return url;
}

std::optional<std::string> percentDecode(const std::string& text) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size()) return std::nullopt;
        int hi = hex(text[i + 1]), lo = hex(text[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    // "%00" is a character like any other.
    if (!isValidUTF8(out)) return std::nullopt;
    return out;
}

std::string percentEncode(const std::string& text) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

std::map<std::string, std::string> queryItems(const std::string& query, QueryPlus plus) {
    std::map<std::string, std::string> items;
    std::size_t start = 0;
    while (start <= query.size()) {
        auto end = query.find('&', start);
        if (end == std::string::npos) end = query.size();
        auto item = query.substr(start, end - start);
        auto equals = item.find('=');
        std::string name = item.substr(0, equals);
        std::string value = equals == std::string::npos ? "" : item.substr(equals + 1);
        // Before decoding, so that an escaped "%2B" stays a plus.
        if (plus == QueryPlus::Space) std::replace(value.begin(), value.end(), '+', ' ');
        if (!name.empty()) items.emplace(name, percentDecode(value).value_or(""));
        start = end + 1;
    }
    return items;
}

std::optional<long long> queryInteger(std::string_view value) {
    long long number = 0;
    const char* end = value.data() + value.size();
    auto [next, error] = std::from_chars(value.data(), end, number);
    if (error != std::errc() || next != end || value.empty()) return std::nullopt;
    return number;
}

}  // namespace foundation

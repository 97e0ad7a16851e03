#pragma once
// How a web view's own user agent travels to the web process.
//
// WebKit's settings only take a user agent that parses as HTTP product
// tokens and comments, so an agent containing "{", "}", ":" or ";" is
// refused. The UI process therefore sets a carrier agent instead: WebKit's
// own agent followed by one extra product token whose version is the wanted
// agent in hexadecimal. WebKit hands the carrier to every web process that
// serves the view, in order with the view's loads; the web-process extension
// finds the token in the outgoing User-Agent header and puts the decoded
// agent in its place. Shared, header-only, by the engine and the extension.
#include <optional>
#include <string>
#include <string_view>

namespace engine::carrier {

inline constexpr std::string_view kToken = " CarriedAgent/";

inline std::string encode(std::string_view baseAgent, std::string_view agent) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out(baseAgent);
    out += kToken;
    for (unsigned char c : agent) {
        out += kDigits[c >> 4];
        out += kDigits[c & 0x0f];
    }
    return out;
}

// The agent carried by a User-Agent header; nothing when the header carries
// none or the token is malformed.
inline std::optional<std::string> decode(std::string_view header) {
    auto at = header.rfind(kToken);
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view hex = header.substr(at + kToken.size());
    if (hex.empty() || hex.size() % 2 != 0) return std::nullopt;
    auto value = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::string agent;
    agent.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int high = value(hex[i]), low = value(hex[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        char c = static_cast<char>(high * 16 + low);
        // A header value never holds line breaks or NUL.
        if (c == '\r' || c == '\n' || c == '\0') return std::nullopt;
        agent += c;
    }
    return agent;
}

}  // namespace engine::carrier

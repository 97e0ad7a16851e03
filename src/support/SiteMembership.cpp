#include "support/SiteMembership.h"

#include <arpa/inet.h>
#include <libpsl.h>

#include <algorithm>
#include <cctype>
#include <optional>

#include "platform/foundation/URL.h"

namespace app {

namespace {

// The URL's host in lower case, without a final dot; nothing when it has
// none.
std::optional<std::string> hostOf(const std::string& address) {
    auto url = foundation::URL::parse(address);
    if (!url || url->host().empty()) return std::nullopt;
    std::string host = url->host();
    std::transform(host.begin(), host.end(), host.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (!host.empty() && host.back() == '.') host.pop_back();
    if (host.empty()) return std::nullopt;
    return host;
}

bool isAddressByNumber(const std::string& host) {
    if (host.front() == '[') return true;
    in_addr v4{};
    in6_addr v6{};
    return inet_pton(AF_INET, host.c_str(), &v4) == 1 ||
           inet_pton(AF_INET6, host.c_str(), &v6) == 1;
}

std::optional<std::string> registrableDomain(const std::string& host) {
    const psl_ctx_t* list = psl_builtin();
    if (!list) return std::nullopt;
    const char* domain = psl_registrable_domain(list, host.c_str());
    if (!domain) return std::nullopt;
    return std::string(domain);
}

}  // namespace

bool pageBelongsToSite(const std::string& pageURL, const std::string& siteRootURL) {
    auto page = hostOf(pageURL);
    auto site = hostOf(siteRootURL);
    if (!page || !site) return false;
    if (*page == *site) return true;
    if (isAddressByNumber(*page) || isAddressByNumber(*site)) return false;
    auto pageDomain = registrableDomain(*page);
    return pageDomain && pageDomain == registrableDomain(*site);
}

}  // namespace app

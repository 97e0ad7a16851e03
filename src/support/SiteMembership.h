#pragma once
// Whether a page belongs to the application's own site: its host is the
// host of the site's root address, or a host under the same registrable
// domain ("m.quorlin.com" with "www.quorlin.com"; the public suffix list
// decides what a registrable domain is, so "a.com.cn" and "b.com.cn" are
// strangers). An address given by number (127.0.0.1, [::1]) belongs only
// when it is the very same host. Scheme and port do not count; a page
// without a host (about:, data:, file:) never belongs.
#include <string>

namespace app {

bool pageBelongsToSite(const std::string& pageURL, const std::string& siteRootURL);

}  // namespace app

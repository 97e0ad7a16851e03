#pragma once
// Reads the cookies that the web views' shared network session holds for an
// address from WebKit's cookie manager, session cookies included (the cookie
// file only has those with an expiry date).
#include <string>

#include "platform/engine/WebEngine.h"

namespace engine {

// Main thread; `done` runs on the main thread on a later turn with the
// Cookie header value ("a=1; b=2"), empty when there are none or the
// manager fails (a log line says why).
void readWebKitCookies(const std::string& url, CookieCallback done);

}  // namespace engine

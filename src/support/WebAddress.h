#pragma once
// Which addresses from outside (push payloads, incoming URLs) may be loaded in
// a web view: only web pages. A "javascript:" or "data:" address would run
// script in the container, and a "file:" address would show local files to a
// page that can send them, with the device token in its user agent, anywhere.
#include <string>

namespace app {

// True for an absolute http or https address (scheme in any letter case)
// with a host.
bool isWebAddress(const std::string& address);

}  // namespace app

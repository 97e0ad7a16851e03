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

// The rule for every address a web view of the application is given: true
// for a web address; otherwise false, after the log line
// "WHO: not opening "ADDRESS": only http and https pages are opened" (the
// address cut as outside text is).
bool admitWebAddress(const std::string& address, const std::string& who);

}  // namespace app

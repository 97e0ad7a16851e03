#pragma once
// What the runner does with the addresses the application asks the system to
// open (the update alert's download page, the menu's review page). Web
// addresses go to the desktop's default handler; every other scheme is
// refused: no handler here answers the store's "itms-apps", and a "file:" or
// "javascript:" address from a downloaded descriptor must reach none.
#include <functional>
#include <string>

namespace shell {

// --open-urls: hand web addresses to the desktop, or only log them (tests and
// CI, which must never start a browser).
enum class URLOpening { System, Log };

// Hands an address to the desktop and returns at once; the outcome is logged
// when it comes.
using URLLauncher = std::function<void(const std::string& url)>;

// True for an address that may go to the desktop: http or https, with a host.
bool opensOnDesktop(const std::string& url);

// The desktop's default handler for the address's scheme, through GIO,
// without blocking the main loop. A failure (no handler on this machine) is
// a log line.
void launchOnDesktop(const std::string& url);

// The opener the runner installs in ui::Application: web addresses go to
// `launcher` when `mode` is System and are only logged when it is Log; every
// other address is refused with a log line. True when the address was handed
// on.
std::function<bool(const std::string&)> makeURLOpener(URLOpening mode,
                                                      URLLauncher launcher = launchOnDesktop);

}  // namespace shell

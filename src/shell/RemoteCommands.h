#pragma once
// What `qrln push` and `qrln open-url` ask of the running application,
// delivered as the system would: a push payload to the application's remote
// notification entry, a URL to its open-URL entry. One request line in, one
// answer line out ("ok ..." or "error: ..."). An answer never repeats the
// request, and a refused request is logged cut short (foundation::Log::excerpt).
#include <string>

namespace shell {

std::string runRemoteCommand(const std::string& line);

}  // namespace shell

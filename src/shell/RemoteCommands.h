#pragma once
// What `qrln push`, `qrln open-url`, `qrln dump-views` and `qrln tap` ask of
// the running application, delivered as the system would: a push payload to
// the application's remote notification entry, a URL to its open-URL entry,
// a tap to the window as a mouse click goes; or the screen's description
// (ViewDump) read. One request line in, one answer line out ("ok ..." or
// "error: ..."). An answer never repeats the request, and a refused request
// is logged cut short (foundation::Log::excerpt).
//
//   push JSON          -> ok
//   open-url URL       -> ok handled | ok not handled
//   dump-views         -> ok {the description as one line of JSON}
//   tap X Y            -> ok          (X, Y in window points)
#include <string>

namespace shell {

std::string runRemoteCommand(const std::string& line);

}  // namespace shell

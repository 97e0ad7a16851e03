#pragma once
// What `qrln push`, `qrln open-url`, `qrln dump-views`, `qrln tap` and
// `qrln open-page` ask of the running application, delivered as the system
// would: a push payload to the application's remote notification entry, a URL
// to its open-URL entry, a tap to the window as a mouse click goes, a page to
// the road a pushed page takes (with a layout of its own); or the screen's
// description (ViewDump) read. One request line in, one answer line out ("ok ..." or
// "error: ..."). An answer never repeats the request, and a refused request
// is logged cut short (foundation::Log::excerpt).
//
//   push JSON          -> ok
//   open-url URL       -> ok handled | ok not handled
//   dump-views         -> ok {the description as one line of JSON}
//   tap X Y            -> ok          (X, Y in window points)
//   open-page N URL    -> ok          (a web container with layout N pushed)
#include <string>

namespace shell {

std::string runRemoteCommand(const std::string& line);

}  // namespace shell

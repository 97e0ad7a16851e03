#pragma once
// What travels through the control socket: one request line from `qrln push`,
// `qrln open-url`, `qrln dump-views`, `qrln tap` or `qrln open-page`, one
// answer line back ("ok ...", "error: ..."). Shared by the application's side
// (ControlSocket) and the command line's (ControlClient).
#include <cstddef>

namespace shell {

// The longest request line accepted, without its line break. A longer one is
// cut off as soon as it passes this, not once it ends.
inline constexpr std::size_t kMaxRequestBytes = std::size_t{1} << 20;

// The longest answer line, without its line break. The screen's description
// is the longest answer there is: a few kilobytes for a page with its bar,
// growing with every row and sheet on screen. The application refuses to
// send a longer description, and the client stops reading past it.
inline constexpr std::size_t kMaxReplyBytes = std::size_t{16} << 20;

// The answer to a client that finds every connection taken; the client tries
// again until its own deadline.
inline constexpr const char* kBusyAnswer = "error: busy";

}  // namespace shell

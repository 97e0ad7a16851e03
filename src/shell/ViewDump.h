#pragma once
// The screen's description for `qrln dump-views` (through the control
// socket) and `--dump-views FILE` (just before quitting): one JSON object,
// the same for both.
//
//   "controllers": the key window's navigation stack, bottom first, in
//                  short: each screen's class, navigation title, left and
//                  right bar items (class, frame in window points, whether
//                  it is on screen, the resource picture of a button's
//                  background) and, for a web container, its address;
//   "screen", "statusBar", "windows": everything on screen, window by
//                  window, as ui::describeScreen writes it.
#include <nlohmann/json.hpp>
#include <string>

namespace shell {

nlohmann::ordered_json describeScreen();
// The description as text: one line when indent is negative, else indented
// by that many blanks. Text that is not UTF-8 (a page's title, say) comes
// out with replacement characters instead of failing.
std::string screenDescriptionText(int indent);
// False (and a log line) when the file cannot be written.
bool writeScreenDescription(const std::string& path);

}  // namespace shell

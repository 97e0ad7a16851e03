#pragma once
// A PNG of the phone screen at the screen's scale: the key window's views,
// the pages of its page views (from each engine's own snapshot, which comes
// asynchronously) and the status bar.
#include <functional>
#include <string>

namespace shell {

class Screenshot {
public:
    // Asks every shown page for its picture, then draws and writes the PNG.
    // A page that has not answered within deadlineSeconds is left blank.
    // `done` runs once, on the main loop, with whether the file was written.
    static void take(const std::string& path, double deadlineSeconds,
                     std::function<void(bool written)> done);
};

}  // namespace shell

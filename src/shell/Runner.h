#pragma once
// Runs the application in a desktop window: applies the command line to the
// configuration and the platform, opens the window, opens the control socket
// once the application has a window, and quits when asked (timer, window
// closed, SIGINT or SIGTERM), writing the screenshot and the view dump first.
#include <glib.h>

#include <memory>

#include "shell/CommandLine.h"
#include "shell/ControlSocket.h"
#include "shell/DesktopWindow.h"

namespace shell {

// The data directory the options name, absolute; the default when none.
std::string resolveDataDirectory(const Options& options);

class Runner {
public:
    explicit Runner(Options options);
    ~Runner();
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    // Returns the process's exit status.
    int run(int argc, char** argv);

private:
    bool prepare();
    void beginQuit();
    void finishQuit();
    void teardown();
    static gboolean onQuitAfter(gpointer self);
    static gboolean onWatchLaunch(gpointer self);
    static gboolean onSignal(gpointer self);

    Options options_;
    std::string dataDirectory_;
    std::unique_ptr<DesktopWindow> window_;
    std::unique_ptr<ControlSocket> control_;
    bool quitting_ = false;
    bool outputFailed_ = false;
    guint quitTimer_ = 0;
    guint launchWatch_ = 0;
    guint interruptWatch_ = 0;
    guint terminateWatch_ = 0;
};

}  // namespace shell

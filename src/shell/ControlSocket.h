#pragma once
// The running application's door for `qrln push` and `qrln open-url`: a unix
// socket in the data directory, served on the main loop without ever
// blocking it. A client sends one line ("push JSON" or "open-url URL"); the
// handler runs on the main loop and its answer goes back as one line
// ("ok ..." or "error: ..."). See ControlConnection for one client's course
// and ControlLimits for the bounds every client is held to.
#include <glib.h>
#include <sys/types.h>

#include <map>
#include <memory>
#include <string>

#include "shell/ControlConnection.h"

namespace shell {

class ControlSocket {
public:
    using Handler = ControlConnection::Handler;

    static std::string pathFor(const std::string& dataDirectory);

    ControlSocket(std::string path, Handler handler, ControlLimits limits = {});
    // Stops listening, drops every client and removes the socket file.
    ~ControlSocket();
    ControlSocket(const ControlSocket&) = delete;
    ControlSocket& operator=(const ControlSocket&) = delete;

    // Listens; a socket file left by an application that is gone is
    // replaced, a live one is not, and anything else by that name (a regular
    // file, a folder, a link) is left alone. False with the reason in
    // `error`.
    bool start(std::string& error);
    bool isListening() const { return listener_ >= 0; }
    const std::string& path() const { return path_; }
    std::size_t connectionCount() const { return connections_.size(); }

private:
    static gboolean onAcceptable(gint fd, GIOCondition condition, gpointer self);
    static gboolean onAcceptRetry(gpointer self);
    // False when accepting has to pause.
    bool acceptPending();
    void turnAway(int fd);
    void pauseAccepting(int error);

    std::string path_;
    Handler handler_;
    ControlLimits limits_;
    int listener_ = -1;
    // The socket file this object made: only that one is removed.
    dev_t device_ = 0;
    ino_t inode_ = 0;
    guint acceptWatch_ = 0;
    guint retryTimer_ = 0;
    bool acceptTroubleLogged_ = false;
    bool fullLogged_ = false;
    std::map<ControlConnection*, std::unique_ptr<ControlConnection>> connections_;
};

}  // namespace shell

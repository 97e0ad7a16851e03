#pragma once
// One client of the control socket, on the main loop and never blocking it:
// reads one request line (ControlRequestReader), hands it to the handler,
// writes the answer as the client takes it, then closes. A client that does
// not finish its request, or does not take its answer, within its time is
// dropped.
#include <glib.h>

#include <functional>
#include <memory>
#include <string>

#include "shell/ControlRequestReader.h"

namespace shell {

struct ControlLimits {
    std::size_t maxRequestBytes = kMaxRequestBytes;
    // Connections open at once; more are answered "busy" and closed, so idle
    // clients cannot use up the process's file descriptors.
    std::size_t maxConnections = 32;
    // From connecting to the request's line break: idle and trickling
    // clients alike are closed after this.
    guint requestMilliseconds = 5000;
    // For the client to take its answer.
    guint replyMilliseconds = 5000;
    // How long accepting pauses after it failed (out of descriptors).
    guint acceptRetryMilliseconds = 1000;
};

class ControlConnection {
public:
    using Handler = std::function<std::string(const std::string& line)>;
    // Called once, when the connection is over; may destroy the connection.
    using Finished = std::function<void(ControlConnection*)>;

    // Takes over `fd`, a non-blocking connected socket.
    ControlConnection(int fd, const ControlLimits& limits, Handler handler, Finished finished);
    // Closes the socket; no callback comes after.
    ~ControlConnection();
    ControlConnection(const ControlConnection&) = delete;
    ControlConnection& operator=(const ControlConnection&) = delete;

private:
    static gboolean onReadable(gint fd, GIOCondition condition, gpointer self);
    static gboolean onWritable(gint fd, GIOCondition condition, gpointer self);
    static gboolean onDeadline(gpointer self);

    // Each returns false once the connection has been finished (and may be
    // gone): the caller touches nothing after that.
    bool readAvailable();
    bool respond(const std::string& request);
    bool writeAvailable();
    void startTimer(guint milliseconds);
    void finish();

    int fd_;
    ControlLimits limits_;
    Handler handler_;
    Finished finished_;
    ControlRequestReader reader_;
    std::string answer_;
    std::size_t written_ = 0;
    guint readWatch_ = 0;
    guint writeWatch_ = 0;
    guint timer_ = 0;
    // Cleared on destruction: a handler that ends the connection's owner
    // leaves nothing for the caller to touch.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace shell

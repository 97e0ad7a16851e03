#include "shell/ControlConnection.h"

#include <glib-unix.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/foundation/Log.h"

namespace shell {

namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;

// The answer travels as one line, whatever the handler wrote.
std::string asLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    text += '\n';
    return text;
}

}  // namespace

ControlConnection::ControlConnection(int fd, const ControlLimits& limits, Handler handler,
                                     Finished finished)
    : fd_(fd),
      limits_(limits),
      handler_(std::move(handler)),
      finished_(std::move(finished)),
      reader_(limits.maxRequestBytes) {
    readWatch_ = g_unix_fd_add(fd_, G_IO_IN, onReadable, this);
    startTimer(limits_.requestMilliseconds);
}

ControlConnection::~ControlConnection() {
    *alive_ = false;
    for (guint* source : {&readWatch_, &writeWatch_, &timer_}) {
        if (*source) g_source_remove(*source);
        *source = 0;
    }
    ::close(fd_);
}

gboolean ControlConnection::onReadable(gint, GIOCondition, gpointer data) {
    return static_cast<ControlConnection*>(data)->readAvailable() ? G_SOURCE_CONTINUE
                                                                  : G_SOURCE_REMOVE;
}

gboolean ControlConnection::onWritable(gint, GIOCondition, gpointer data) {
    return static_cast<ControlConnection*>(data)->writeAvailable() ? G_SOURCE_CONTINUE
                                                                   : G_SOURCE_REMOVE;
}

gboolean ControlConnection::onDeadline(gpointer data) {
    auto* self = static_cast<ControlConnection*>(data);
    self->timer_ = 0;
    if (self->answer_.empty())
        foundation::Log::writef(
            "control: no complete request within %u ms (%zu bytes came); "
            "client dropped",
            self->limits_.requestMilliseconds, self->reader_.received());
    else
        foundation::Log::writef(
            "control: the client did not take its answer within %u ms; "
            "client dropped",
            self->limits_.replyMilliseconds);
    self->finish();
    return G_SOURCE_REMOVE;
}

void ControlConnection::startTimer(guint milliseconds) {
    if (timer_) g_source_remove(timer_);
    timer_ = g_timeout_add(milliseconds, onDeadline, this);
}

bool ControlConnection::readAvailable() {
    char chunk[kChunkBytes];
    using State = ControlRequestReader::State;
    for (;;) {
        ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        if (n < 0) {
            foundation::Log::writef("control: cannot read a request: %s", std::strerror(errno));
            finish();
            return false;
        }
        State state =
            n == 0 ? reader_.finish() : reader_.feed({chunk, static_cast<std::size_t>(n)});
        if (state == State::Reading) continue;
        // One request per connection: nothing more is read.
        g_source_remove(readWatch_);
        readWatch_ = 0;
        if (state == State::TooLong) {
            foundation::Log::writef(
                "control: a request passed %zu bytes without a line break; "
                "client dropped",
                reader_.limit());
            answer_ = asLine("error: request too long");
        } else if (state == State::Empty || reader_.line().empty()) {
            answer_ = asLine("error: empty request");
        } else {
            respond(reader_.line());
            return false;
        }
        startTimer(limits_.replyMilliseconds);
        if (writeAvailable()) writeWatch_ = g_unix_fd_add(fd_, G_IO_OUT, onWritable, this);
        return false;
    }
}

bool ControlConnection::respond(const std::string& line) {
    // The handler may end the application, and this connection with it: it
    // works on copies, and nothing is touched after it unless still alive.
    std::string request = line;
    Handler handler = handler_;
    auto alive = alive_;
    std::string answer = handler ? handler(request) : "error: no handler";
    if (!*alive) return false;
    answer_ = asLine(std::move(answer));
    startTimer(limits_.replyMilliseconds);
    if (!writeAvailable()) return false;
    writeWatch_ = g_unix_fd_add(fd_, G_IO_OUT, onWritable, this);
    return true;
}

bool ControlConnection::writeAvailable() {
    while (written_ < answer_.size()) {
        ssize_t n = ::send(fd_, answer_.data() + written_, answer_.size() - written_, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        // No room: the rest goes when the client has read some.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        // The client left before its answer; nobody to tell.
        if (n < 0) break;
        written_ += static_cast<std::size_t>(n);
    }
    finish();
    return false;
}

void ControlConnection::finish() {
    for (guint* source : {&readWatch_, &writeWatch_, &timer_}) {
        if (*source) g_source_remove(*source);
        *source = 0;
    }
    ::shutdown(fd_, SHUT_RDWR);
    // The owner destroys this connection here.
    Finished finished = std::move(finished_);
    finished_ = nullptr;
    if (finished) finished(this);
}

}  // namespace shell

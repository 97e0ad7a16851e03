#include "shell/ControlSocket.h"

#include <glib-unix.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/foundation/Log.h"
#include "shell/ControlProtocol.h"

namespace shell {

namespace {

// Connections the kernel holds for us until we accept them.
constexpr int kBacklog = 64;
// Accepted in one turn of the main loop, so a flood of clients cannot keep
// the window from its own work.
constexpr int kAcceptsPerTurn = 64;

bool makeAddress(const std::string& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// True when some process accepts connections on the socket file.
bool someoneListens(const sockaddr_un& address) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    bool listening =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return listening;
}

std::string describeKind(mode_t mode) {
    if (S_ISREG(mode)) return "a regular file";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISLNK(mode)) return "a symbolic link";
    return "not a socket";
}

}  // namespace

std::string ControlSocket::pathFor(const std::string& dataDirectory) {
    return (std::filesystem::path(dataDirectory) / "qrln.sock").string();
}

ControlSocket::ControlSocket(std::string path, Handler handler, ControlLimits limits)
    : path_(std::move(path)), handler_(std::move(handler)), limits_(limits) {}

ControlSocket::~ControlSocket() {
    for (guint* source : {&acceptWatch_, &retryTimer_}) {
        if (*source) g_source_remove(*source);
        *source = 0;
    }
    connections_.clear();
    if (listener_ < 0) return;
    ::close(listener_);
    // Only our own socket: the name may have been taken over since.
    struct stat now;
    if (::lstat(path_.c_str(), &now) == 0 && S_ISSOCK(now.st_mode) && now.st_dev == device_ &&
        now.st_ino == inode_)
        ::unlink(path_.c_str());
}

bool ControlSocket::start(std::string& error) {
    if (listener_ >= 0) return true;
    sockaddr_un address;
    if (!makeAddress(path_, address)) {
        error = "socket path too long: " + path_;
        return false;
    }
    struct stat existing;
    if (::lstat(path_.c_str(), &existing) == 0) {
        if (!S_ISSOCK(existing.st_mode)) {
            // Someone's file, not ours to delete.
            error = path_ + " is " + describeKind(existing.st_mode) +
                    ", not a socket; it is left as it is";
            return false;
        }
        if (someoneListens(address)) {
            error = "another application already listens on " + path_;
            return false;
        }
        // Left behind by an application that ended without cleaning up.
        ::unlink(path_.c_str());
    }

    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::string("cannot make a socket: ") + std::strerror(errno);
        return false;
    }
    // Only the user may hand the application pushes and URLs.
    mode_t previous = ::umask(0077);
    bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    int bindError = errno;
    ::umask(previous);
    if (!bound || ::listen(fd, kBacklog) != 0) {
        int why = bound ? errno : bindError;
        ::close(fd);
        if (bound) ::unlink(path_.c_str());
        error = "cannot listen on " + path_ + ": " + std::strerror(why);
        return false;
    }
    struct stat made;
    if (::lstat(path_.c_str(), &made) == 0) {
        device_ = made.st_dev;
        inode_ = made.st_ino;
    }
    listener_ = fd;
    acceptWatch_ = g_unix_fd_add(listener_, G_IO_IN, onAcceptable, this);
    return true;
}

gboolean ControlSocket::onAcceptable(gint, GIOCondition, gpointer data) {
    auto* self = static_cast<ControlSocket*>(data);
    if (self->acceptPending()) return G_SOURCE_CONTINUE;
    self->acceptWatch_ = 0;
    return G_SOURCE_REMOVE;
}

gboolean ControlSocket::onAcceptRetry(gpointer data) {
    auto* self = static_cast<ControlSocket*>(data);
    self->retryTimer_ = 0;
    self->acceptWatch_ = g_unix_fd_add(self->listener_, G_IO_IN, onAcceptable, self);
    return G_SOURCE_REMOVE;
}

bool ControlSocket::acceptPending() {
    for (int i = 0; i < kAcceptsPerTurn; ++i) {
        int fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK) return true;
            if (errno == EINTR || errno == ECONNABORTED) continue;
            // Out of descriptors or memory: the connection stays queued and
            // the socket stays readable, so retrying at once would spin.
            pauseAccepting(errno);
            return false;
        }
        if (acceptTroubleLogged_) {
            foundation::Log::write("control: accepting connections again");
            acceptTroubleLogged_ = false;
        }
        if (connections_.size() >= limits_.maxConnections) {
            turnAway(fd);
            continue;
        }
        auto connection = std::make_unique<ControlConnection>(fd, limits_, handler_,
                                                              [this](ControlConnection* finished) {
                                                                  connections_.erase(finished);
                                                                  // One line for each time the door
                                                                  // fills up, not one per client.
                                                                  if (connections_.empty())
                                                                      fullLogged_ = false;
                                                              });
        ControlConnection* key = connection.get();
        connections_.emplace(key, std::move(connection));
    }
    return true;
}

void ControlSocket::turnAway(int fd) {
    if (!fullLogged_) {
        foundation::Log::writef("control: %zu connections open; turning further clients away",
                                connections_.size());
        fullLogged_ = true;
    }
    std::string answer = std::string(kBusyAnswer) + "\n";
    // Best effort: a fresh socket has room for a short line.
    ssize_t sent = ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    (void)sent;
    ::close(fd);
}

void ControlSocket::pauseAccepting(int error) {
    if (!acceptTroubleLogged_) {
        foundation::Log::writef("control: cannot accept a connection: %s; trying again every %u ms",
                                std::strerror(error), limits_.acceptRetryMilliseconds);
        acceptTroubleLogged_ = true;
    }
    retryTimer_ = g_timeout_add(limits_.acceptRetryMilliseconds, onAcceptRetry, this);
}

}  // namespace shell

#include "shell/ControlClient.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace shell {

namespace {

struct FileDescriptor {
    int fd = -1;
    ~FileDescriptor() {
        if (fd >= 0) ::close(fd);
    }
};

bool writeAll(int fd, const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

ControlReply sendControlLine(const std::string& socketPath, const std::string& line,
                             double timeoutSeconds) {
    ControlReply reply;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socketPath.size() >= sizeof address.sun_path) {
        reply.text = "socket path too long: " + socketPath;
        return reply;
    }
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);

    FileDescriptor sock{::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    if (sock.fd < 0) {
        reply.text = std::string("cannot make a socket: ") + std::strerror(errno);
        return reply;
    }
    if (::connect(sock.fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        reply.text = errno == ENOENT || errno == ECONNREFUSED
                         ? "no running application listens on " + socketPath
                         : "cannot reach " + socketPath + ": " + std::strerror(errno);
        return reply;
    }
    // One line: a payload's own line breaks are JSON white space at most.
    std::string message = line;
    for (char& c : message)
        if (c == '\n' || c == '\r') c = ' ';
    message += '\n';
    if (!writeAll(sock.fd, message)) {
        reply.text = std::string("cannot send: ") + std::strerror(errno);
        return reply;
    }
    ::shutdown(sock.fd, SHUT_WR);

    std::string answer;
    auto deadline = std::chrono::steady_clock::now() +
                    std::chrono::milliseconds(static_cast<long>(timeoutSeconds * 1000));
    char buffer[4096];
    while (answer.find('\n') == std::string::npos) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        if (left <= 0) {
            reply.text = "no answer from the application in time";
            return reply;
        }
        pollfd waiting{sock.fd, POLLIN, 0};
        int ready = ::poll(&waiting, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) continue;
        ssize_t n = ::recv(sock.fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    if (auto end = answer.find('\n'); end != std::string::npos) answer.resize(end);
    if (answer.empty()) {
        reply.text = "the application closed the connection without an answer";
        return reply;
    }
    reply.delivered = true;
    if (answer == "ok" || answer.rfind("ok ", 0) == 0) {
        reply.ok = true;
        reply.text = answer.size() > 3 ? answer.substr(3) : "";
    } else {
        reply.text = answer.rfind("error: ", 0) == 0 ? answer.substr(7) : answer;
    }
    return reply;
}

}  // namespace shell

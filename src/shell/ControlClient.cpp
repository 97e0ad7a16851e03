#include "shell/ControlClient.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "shell/ControlProtocol.h"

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

using Clock = std::chrono::steady_clock;

// Between two offers to an application that was busy.
constexpr auto kBusyPause = std::chrono::milliseconds(100);
constexpr std::size_t kReadBytes = 64 * 1024;

// One connection: sends the line, returns the answer line, or nothing with
// the reason in `reply`.
ControlReply sendOnce(const std::string& socketPath, const std::string& message,
                      Clock::time_point deadline, std::size_t maxAnswerBytes, std::string& answer) {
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
    // Bounds the wait for a place in the application's queue and for room
    // to send: an application that stopped taking clients cannot hold us.
    auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
    if (left.count() <= 0) left = std::chrono::microseconds(1);
    timeval limit{static_cast<time_t>(left.count() / 1000000),
                  static_cast<suseconds_t>(left.count() % 1000000)};
    ::setsockopt(sock.fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    if (::connect(sock.fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (errno == ENOENT || errno == ECONNREFUSED)
            reply.text = "no running application listens on " + socketPath;
        else if (errno == EAGAIN || errno == EINPROGRESS)
            reply.text = "the application did not take the connection in time";
        else
            reply.text = "cannot reach " + socketPath + ": " + std::strerror(errno);
        return reply;
    }
    // An application that refuses the request (busy, too long) may answer
    // and close before all of it is sent: its answer is read all the same.
    std::string sendError;
    if (writeAll(sock.fd, message))
        ::shutdown(sock.fd, SHUT_WR);
    else
        sendError = std::string("cannot send: ") + std::strerror(errno);

    answer.clear();
    // The screen's description runs to many kilobytes: read it in large
    // pieces, and look for the line break only in each new piece.
    std::string buffer(kReadBytes, '\0');
    std::size_t end = std::string::npos;
    while (end == std::string::npos) {
        auto waitLeft =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (waitLeft <= 0) {
            reply.text = !sendError.empty() ? sendError : "no answer from the application in time";
            return reply;
        }
        pollfd waiting{sock.fd, POLLIN, 0};
        int ready = ::poll(&waiting, 1, static_cast<int>(waitLeft));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) continue;
        ssize_t n = ::recv(sock.fd, buffer.data(), buffer.size(), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        std::size_t before = answer.size();
        answer.append(buffer.data(), static_cast<std::size_t>(n));
        end = answer.find('\n', before);
        if (end == std::string::npos && answer.size() > maxAnswerBytes) {
            reply.text = "the answer passed " + std::to_string(maxAnswerBytes) +
                         " bytes without ending; it was not read further";
            answer.clear();
            return reply;
        }
    }
    if (end != std::string::npos) answer.resize(end);
    if (answer.size() > maxAnswerBytes) {
        reply.text = "the answer is " + std::to_string(answer.size()) + " bytes long; at most " +
                     std::to_string(maxAnswerBytes) + " are taken";
        answer.clear();
        return reply;
    }
    if (answer.empty()) {
        reply.text = !sendError.empty() ? sendError
                                        : "the application closed the connection without an answer";
        return reply;
    }
    reply.delivered = true;
    return reply;
}

}  // namespace

ControlReply sendControlLine(const std::string& socketPath, const std::string& line,
                             double timeoutSeconds, std::size_t maxAnswerBytes) {
    if (line.size() > kMaxRequestBytes) {
        ControlReply refused;
        refused.text = "the request is " + std::to_string(line.size()) +
                       " bytes long; the application takes at most " +
                       std::to_string(kMaxRequestBytes);
        return refused;
    }
    // One line: a payload's own line breaks are JSON white space at most.
    std::string message = line;
    for (char& c : message)
        if (c == '\n' || c == '\r') c = ' ';
    message += '\n';

    auto deadline =
        Clock::now() + std::chrono::milliseconds(static_cast<long>(timeoutSeconds * 1000));
    std::string answer;
    ControlReply reply = sendOnce(socketPath, message, deadline, maxAnswerBytes, answer);
    // Every connection taken: offered again once some are let go.
    while (reply.delivered && answer == kBusyAnswer && Clock::now() + kBusyPause < deadline) {
        std::this_thread::sleep_for(kBusyPause);
        reply = sendOnce(socketPath, message, deadline, maxAnswerBytes, answer);
    }
    if (!reply.delivered) return reply;
    if (answer == "ok" || answer.rfind("ok ", 0) == 0) {
        reply.ok = true;
        reply.text = answer.size() > 3 ? answer.substr(3) : "";
    } else {
        reply.text = answer.rfind("error: ", 0) == 0 ? answer.substr(7) : answer;
    }
    return reply;
}

}  // namespace shell

#include "shell/ControlSocket.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/foundation/Log.h"

namespace shell {

namespace {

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

}  // namespace

struct ControlSocket::Connection {
    GSocketConnection* connection;
    GDataInputStream* input;
    ControlSocket* owner;
    std::shared_ptr<bool> ownerAlive;

    ~Connection() {
        g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
        g_object_unref(input);
        g_object_unref(connection);
    }
};

std::string ControlSocket::pathFor(const std::string& dataDirectory) {
    return (std::filesystem::path(dataDirectory) / "qrln.sock").string();
}

ControlSocket::ControlSocket(std::string path, Handler handler)
    : path_(std::move(path)), handler_(std::move(handler)) {}

ControlSocket::~ControlSocket() {
    *alive_ = false;
    if (!service_) return;
    g_cancellable_cancel(cancellable_);
    g_socket_service_stop(service_);
    g_socket_listener_close(G_SOCKET_LISTENER(service_));
    g_signal_handlers_disconnect_by_data(service_, this);
    g_object_unref(service_);
    g_object_unref(cancellable_);
    ::unlink(path_.c_str());
}

bool ControlSocket::start(std::string& error) {
    if (service_) return true;
    sockaddr_un address;
    if (!makeAddress(path_, address)) {
        error = "socket path too long: " + path_;
        return false;
    }
    std::error_code ec;
    if (std::filesystem::exists(path_, ec)) {
        if (someoneListens(address)) {
            error = "another application already listens on " + path_;
            return false;
        }
        // Left behind by an application that ended without cleaning up.
        ::unlink(path_.c_str());
    }

    GSocketAddress* socketAddress = g_socket_address_new_from_native(&address, sizeof address);
    if (!socketAddress) {
        error = "cannot make a socket address for " + path_;
        return false;
    }
    GSocketService* service = g_socket_service_new();
    GError* gerror = nullptr;
    // Only the user may hand the application pushes and URLs.
    mode_t previous = ::umask(0077);
    gboolean added = g_socket_listener_add_address(G_SOCKET_LISTENER(service), socketAddress,
                                                   G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_DEFAULT,
                                                   nullptr, nullptr, &gerror);
    ::umask(previous);
    g_object_unref(socketAddress);
    if (!added) {
        error = "cannot listen on " + path_ + ": " + (gerror ? gerror->message : "unknown error");
        if (gerror) g_error_free(gerror);
        g_object_unref(service);
        return false;
    }
    service_ = service;
    cancellable_ = g_cancellable_new();
    g_signal_connect(service_, "incoming", G_CALLBACK(onIncoming), this);
    g_socket_service_start(service_);
    return true;
}

gboolean ControlSocket::onIncoming(GSocketService*, GSocketConnection* connection, GObject*,
                                   gpointer data) {
    auto* self = static_cast<ControlSocket*>(data);
    auto* client = new Connection{
        G_SOCKET_CONNECTION(g_object_ref(connection)),
        g_data_input_stream_new(g_io_stream_get_input_stream(G_IO_STREAM(connection))), self,
        self->alive_};
    g_data_input_stream_read_line_async(client->input, G_PRIORITY_DEFAULT, self->cancellable_,
                                        onLine, client);
    return TRUE;
}

void ControlSocket::onLine(GObject* stream, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Connection> client(static_cast<Connection*>(data));
    GError* gerror = nullptr;
    gsize length = 0;
    char* line =
        g_data_input_stream_read_line_finish(G_DATA_INPUT_STREAM(stream), result, &length, &gerror);
    if (gerror) {
        bool cancelled = g_error_matches(gerror, G_IO_ERROR, G_IO_ERROR_CANCELLED);
        if (!cancelled)
            foundation::Log::writef("control: cannot read a request: %s", gerror->message);
        g_error_free(gerror);
        g_free(line);
        return;
    }
    if (!*client->ownerAlive) {
        g_free(line);
        return;
    }
    std::string reply;
    if (!line || length == 0) {
        reply = "error: empty request";
    } else if (length > kMaxLine) {
        foundation::Log::writef("control: request of %zu bytes refused",
                                static_cast<size_t>(length));
        reply = "error: request too long";
    } else {
        std::string request(line, length);
        reply = client->owner->handler_ ? client->owner->handler_(request) : "error: no handler";
    }
    g_free(line);
    reply += '\n';
    GOutputStream* output = g_io_stream_get_output_stream(G_IO_STREAM(client->connection));
    if (!g_output_stream_write_all(output, reply.data(), reply.size(), nullptr, nullptr, &gerror)) {
        foundation::Log::writef("control: cannot answer: %s", gerror ? gerror->message : "?");
        if (gerror) g_error_free(gerror);
    }
}

}  // namespace shell

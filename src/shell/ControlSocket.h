#pragma once
// The running application's door for `qrln push` and `qrln open-url`: a unix
// socket in the data directory. A client sends one line ("push JSON" or
// "open-url URL"); the handler runs on the main loop and its answer goes back
// as one line ("ok ..." or "error: ...").
#include <gio/gio.h>

#include <functional>
#include <memory>
#include <string>

namespace shell {

class ControlSocket {
public:
    using Handler = std::function<std::string(const std::string& line)>;
    static constexpr std::size_t kMaxLine = 1 << 20;

    static std::string pathFor(const std::string& dataDirectory);

    ControlSocket(std::string path, Handler handler);
    // Stops listening and removes the socket file.
    ~ControlSocket();
    ControlSocket(const ControlSocket&) = delete;
    ControlSocket& operator=(const ControlSocket&) = delete;

    // Listens; a socket file left by an application that is gone is
    // replaced, a live one is not. False with the reason in `error`.
    bool start(std::string& error);
    bool isListening() const { return service_ != nullptr; }
    const std::string& path() const { return path_; }

private:
    struct Connection;
    static gboolean onIncoming(GSocketService* service, GSocketConnection* connection,
                               GObject* source, gpointer self);
    static void onLine(GObject* stream, GAsyncResult* result, gpointer connection);

    std::string path_;
    Handler handler_;
    GSocketService* service_ = nullptr;
    GCancellable* cancellable_ = nullptr;
    // Cleared on destruction: a reply in flight finds nobody to ask.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace shell

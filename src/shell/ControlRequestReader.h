#pragma once
// Collects one request line from the bytes a control client sends, however
// they are split, and refuses it as soon as it passes the size limit, so a
// client that never sends a line break cannot make the application hold
// more than the limit. Knows nothing of sockets.
#include <cstddef>
#include <string>
#include <string_view>

#include "shell/ControlProtocol.h"

namespace shell {

class ControlRequestReader {
public:
    enum class State {
        Reading,   // no line break yet: feed more
        Complete,  // line() holds the request
        TooLong,   // passed the limit: stop reading, drop the client
        Empty,     // the client ended without sending anything
    };

    explicit ControlRequestReader(std::size_t limit = kMaxRequestBytes) : limit_(limit) {}

    // Takes the next bytes. Once the state is no longer Reading, further
    // bytes are ignored (one request per connection).
    State feed(std::string_view bytes);
    // The client closed its sending side: what came without a line break is
    // the request.
    State finish();

    State state() const { return state_; }
    // The request without its line break (and without a carriage return
    // before it); only meaningful once Complete.
    const std::string& line() const { return buffer_; }
    // Every byte taken so far, including the ones that passed the limit.
    std::size_t received() const { return received_; }
    std::size_t limit() const { return limit_; }

private:
    State complete();

    std::size_t limit_;
    std::string buffer_;
    std::size_t received_ = 0;
    State state_ = State::Reading;
};

}  // namespace shell

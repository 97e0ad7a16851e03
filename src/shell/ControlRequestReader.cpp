#include "shell/ControlRequestReader.h"

namespace shell {

ControlRequestReader::State ControlRequestReader::feed(std::string_view bytes) {
    if (state_ != State::Reading) return state_;
    received_ += bytes.size();
    auto end = bytes.find('\n');
    std::string_view part = bytes.substr(0, end);
    // Checked before anything is kept: the buffer never grows past the limit.
    if (buffer_.size() + part.size() > limit_) {
        buffer_.clear();
        buffer_.shrink_to_fit();
        return state_ = State::TooLong;
    }
    buffer_.append(part);
    if (end == std::string_view::npos) return state_;
    return complete();
}

ControlRequestReader::State ControlRequestReader::finish() {
    if (state_ != State::Reading) return state_;
    if (received_ == 0) return state_ = State::Empty;
    return complete();
}

ControlRequestReader::State ControlRequestReader::complete() {
    if (!buffer_.empty() && buffer_.back() == '\r') buffer_.pop_back();
    return state_ = State::Complete;
}

}  // namespace shell

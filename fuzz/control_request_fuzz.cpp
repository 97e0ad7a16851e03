// Fuzz target: the control socket's request reader. The bytes a client sends,
// split into pieces of a size the input picks, under a limit the input picks
// (small, so that cutting off is reached), checked against a plain model of
// the rule: the first line, unless it passes the limit before its line break.
//
// Input: byte 0 picks the limit (1 to 256), byte 1 the piece size (1 to 64),
// the rest is what the client sends before closing its side.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "shell/ControlRequestReader.h"

namespace {

using State = shell::ControlRequestReader::State;

void check(bool holds) {
    if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t limit = 1 + data[0];
    const std::size_t piece = 1 + data[1] % 64;
    const std::string_view sent(reinterpret_cast<const char*>(data + 2), size - 2);

    shell::ControlRequestReader reader(limit);
    for (std::size_t at = 0; at < sent.size(); at += piece) {
        State state = reader.feed(sent.substr(at, piece));
        // Never more kept than the limit, whatever was sent.
        check(reader.line().size() <= limit);
        if (state != State::Reading) break;
    }
    const State state = reader.finish();

    // The model.
    const auto end = sent.find('\n');
    const std::string_view first = sent.substr(0, end);
    State expected = State::Complete;
    std::string line(first);
    if (first.size() > limit)
        expected = State::TooLong;
    else if (sent.empty())
        expected = State::Empty;
    if (!line.empty() && line.back() == '\r') line.pop_back();

    check(state == expected);
    if (state == State::Complete) {
        check(reader.line() == line);
        check(reader.line().find('\n') == std::string::npos);
    }
    if (state == State::TooLong) check(reader.line().empty());
    // Finished is final: more bytes change nothing.
    check(reader.feed("more\n") == state);
    return 0;
}

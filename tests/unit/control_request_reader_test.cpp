// The control socket's request reader, without a socket: one line however
// the bytes are split, and a client that streams without a line break is cut
// off as soon as it passes the limit, not when (if ever) its line ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/ControlRequestReader.h"

namespace {

using State = shell::ControlRequestReader::State;

TEST(ControlRequestReader, CollectsOneLineHoweverItIsSplit) {
    struct Case {
        const char* name;
        std::size_t limit;
        std::vector<std::string> chunks;
        bool closes;  // the client ends its sending side after the chunks
        State state;
        std::string line;
    };
    const std::string atLimit(16, 'a');
    const Case cases[] = {
        {"one chunk", 16, {"push {}\n"}, false, State::Complete, "push {}"},
        {"byte by byte", 16, {"p", "u", "s", "h", "\n"}, false, State::Complete, "push"},
        {"carriage return before the break",
         16,
         {"open-url x\r\n"},
         false,
         State::Complete,
         "open-url x"},
        {"bytes after the break are not read",
         16,
         {"a\nbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"},
         false,
         State::Complete,
         "a"},
        {"a second line is not read", 16, {"a\n", "b\n"}, false, State::Complete, "a"},
        {"the limit itself is taken", 16, {atLimit + "\n"}, false, State::Complete, atLimit},
        {"the limit in pieces",
         16,
         {"aaaaaaaa", "aaaaaaaa", "\n"},
         false,
         State::Complete,
         atLimit},
        {"one byte past the limit, no break yet", 16, {atLimit + "a"}, false, State::TooLong, ""},
        {"past the limit in pieces", 16, {"aaaaaaaaaa", "aaaaaaa"}, false, State::TooLong, ""},
        {"past the limit before its break", 16, {atLimit + "a\n"}, false, State::TooLong, ""},
        {"no break yet", 16, {"push {"}, false, State::Reading, ""},
        {"ended without a break", 16, {"open-url x"}, true, State::Complete, "open-url x"},
        {"ended without a byte", 16, {}, true, State::Empty, ""},
        {"an empty line", 16, {"\n"}, false, State::Complete, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        shell::ControlRequestReader reader(c.limit);
        for (const auto& chunk : c.chunks) reader.feed(chunk);
        if (c.closes) reader.finish();
        EXPECT_EQ(reader.state(), c.state);
        if (c.state != State::Reading) {
            EXPECT_EQ(reader.line(), c.line);
        }
    }
}

// The whole point of cutting off early: a client that keeps streaming after
// the limit costs nothing more, and nothing it sends later is taken.
TEST(ControlRequestReader, HoldsNoMoreThanTheLimitWhateverComes) {
    shell::ControlRequestReader reader;  // the real limit
    EXPECT_EQ(reader.limit(), shell::kMaxRequestBytes);
    const std::string chunk(64 * 1024, 'x');
    State state = State::Reading;
    int chunks = 0;
    while (state == State::Reading && chunks < 1000) {
        state = reader.feed(chunk);
        ++chunks;
    }
    EXPECT_EQ(state, State::TooLong);
    EXPECT_EQ(chunks, 17);  // 16 chunks are exactly the limit
    EXPECT_LE(reader.line().capacity(), shell::kMaxRequestBytes);
    EXPECT_EQ(reader.feed("\n"), State::TooLong);
    EXPECT_EQ(reader.finish(), State::TooLong);
    EXPECT_TRUE(reader.line().empty());
}

}  // namespace

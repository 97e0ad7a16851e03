// Fuzz target: what `qrln push`, `open-url`, `dump-views`, `tap` and
// `open-page` clients send, after the control socket's reader has taken the
// request line: the runner's own dispatch (shell::runRemoteCommand) with the
// push payload's checks, the open-URL routing, the numbers of a tap and of a
// page's layout, and the screen's description, against the application
// launched in-process on the scripted engine (no window system, no WebKit).
//
// Input: what clients send, one after the other: each connection's bytes go
// through a ControlRequestReader, and the request line it gives is run; the
// next client's bytes start after the line break (at most eight clients).
// Between requests the main loop runs and the clock moves on a second, so
// pushed pages, sheets and timers settle as on screen.
//
// Checked: every answer is one line, "ok ..." or a short "error: ..." that
// never repeats the request; each verb answers in its own form (the
// description is a JSON object); a tap is taken only when both numbers are
// finite, and always when both are plain decimal numbers; an accepted
// open-page adds one container with that address and a layout that is the
// whole number given, and a refused request adds nothing; a page
// opened by a push is a web page; the stack and the alerts grow by at most
// one a request; log lines stay short.
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "FuzzedApplication.h"
#include "LaunchedApplication.h"
#include "shell/ControlRequestReader.h"
#include "shell/RemoteCommands.h"

namespace {

using fuzzing::check;

constexpr std::size_t kLongestLogLine = 4096;
constexpr std::size_t kMaxRequests = 8;
// The longest refusal: a fixed text, whatever the request held.
constexpr std::size_t kLongestError = 120;

// A number as from_chars reads it: finite, the whole text.
bool plainFiniteNumber(const std::string& text) {
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

// What strtod makes of the whole text, with no blank before it.
bool finiteAsTyped(const std::string& text) {
    if (text.empty() || text.front() == ' ' || text.front() == '\t' || text.front() == '\n' ||
        text.front() == '\v' || text.front() == '\f' || text.front() == '\r')
        return false;
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(value);
}

bool startsWithWebScheme(const std::string& address) {
    std::string head = address.substr(0, 8);
    for (auto& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return head.rfind("http://", 0) == 0 || head.rfind("https://", 0) == 0;
}

std::size_t stackSize(const app::AppDelegate& delegate) {
    auto navigation = fuzzing::navigationOf(delegate);
    return navigation ? navigation->viewControllers().size() : 0;
}

void checkAnswer(const std::string& line, const std::string& answer,
                 const app::AppDelegate& delegate, std::size_t stackBefore) {
    check(answer.find('\n') == std::string::npos && answer.find('\r') == std::string::npos);
    const auto space = line.find(' ');
    const std::string verb = line.substr(0, space);
    const std::string argument = space == std::string::npos ? "" : line.substr(space + 1);
    const std::size_t stackAfter = stackSize(delegate);
    if (answer.rfind("error: ", 0) == 0) {
        check(answer.size() < kLongestError);
        if (argument.size() >= kLongestError) check(answer.find(argument) == std::string::npos);
        if (verb == "push" || verb == "open-page") check(stackAfter == stackBefore);
        if (verb == "tap") {
            const auto split = argument.find(' ');
            check(split == std::string::npos || !plainFiniteNumber(argument.substr(0, split)) ||
                  !plainFiniteNumber(argument.substr(split + 1)));
        }
        return;
    }
    if (verb == "push") {
        check(answer == "ok");
        check(stackAfter <= stackBefore + 1);
        if (stackAfter == stackBefore + 1) {
            auto payload = nlohmann::ordered_json::parse(argument, nullptr, false);
            check(payload.is_object() && payload.contains("url") && payload["url"].is_string() &&
                  startsWithWebScheme(payload["url"].get<std::string>()));
        }
    } else if (verb == "open-url") {
        check(answer == "ok handled" || answer == "ok not handled");
    } else if (verb == "dump-views") {
        check(argument.empty() && answer.rfind("ok ", 0) == 0);
        auto description = nlohmann::json::parse(answer.substr(3), nullptr, false);
        check(description.is_object());
    } else if (verb == "tap") {
        check(answer == "ok");
        const auto split = argument.find(' ');
        check(split != std::string::npos && finiteAsTyped(argument.substr(0, split)) &&
              finiteAsTyped(argument.substr(split + 1)));
    } else if (verb == "open-page") {
        check(answer == "ok");
        const auto split = argument.find(' ');
        check(split != std::string::npos);
        const std::string address = argument.substr(split + 1);
        check(startsWithWebScheme(address));
        check(stackAfter == stackBefore + 1);
        auto top = std::dynamic_pointer_cast<app::WebViewController>(
            fuzzing::navigationOf(delegate)->topViewController());
        check(top && top->url == address);
        // The layout: a whole decimal number in range, and no other text.
        const std::string layout = argument.substr(0, split);
        int number = 0;
        auto [end, error] = std::from_chars(layout.data(), layout.data() + layout.size(), number);
        check(error == std::errc() && end == layout.data() + layout.size() &&
              top->nTitleType == number);
    } else {
        // Only the five verbs are answered "ok".
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::setUpFuzzedApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view sent(reinterpret_cast<const char*>(data), size);
    foundation::Log::clear();
    auto delegate = fuzzing::launchApplication();

    std::size_t requests = 0;
    while (requests < kMaxRequests && !sent.empty()) {
        shell::ControlRequestReader reader;
        auto state = reader.feed(sent);
        if (state == shell::ControlRequestReader::State::Reading) state = reader.finish();
        const auto end = sent.find('\n');
        sent = end == std::string_view::npos ? std::string_view() : sent.substr(end + 1);
        if (state != shell::ControlRequestReader::State::Complete) continue;
        ++requests;
        const std::size_t stackBefore = stackSize(*delegate);
        const std::string answer = shell::runRemoteCommand(reader.line());
        checkAnswer(reader.line(), answer, *delegate, stackBefore);
        fuzzing::settle();
        foundation::RunLoop::main().advance(1);
        fuzzing::settle();
        check(stackSize(*delegate) <= 1 + requests);
        check(ui::AlertView::visibleAlerts().size() <= requests);
    }
    fuzzing::checkLogLinesShorterThan(kLongestLogLine);

    fuzzing::tearDownApplication(delegate);
    return 0;
}

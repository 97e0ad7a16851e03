// Fuzz target: a push payload as `qrln push` hands it over, through the
// checks the application runs before its remote-notification entry sees it
// (depth before parsing, JSON, an object), then walked the way the
// application walks it next (the push client writes it out whole). Nothing
// accepted may be deeper than the limit, and refusals are logged short.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/foundation/JsonText.h"
#include "platform/foundation/Log.h"
#include "shell/PushPayload.h"

namespace {

void check(bool holds) {
    if (!holds) std::abort();
}

// An excerpt (300 bytes), its length note and the words around it.
constexpr std::size_t kLongestLogLine = 1000;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    foundation::Log::setEchoToStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    foundation::Log::clear();
    auto payload = shell::readPushPayload(text);
    if (payload) {
        check(payload->is_object());
        check(foundation::jsonNestingDepth(text) <= foundation::kMaxJsonDepth);
        std::string written = payload->dump();
        check(!written.empty());
        check(foundation::Log::lines().empty());
    } else {
        check(!payload.error().empty());
        check(payload.error().find('\n') == std::string::npos);
        auto lines = foundation::Log::lines();
        check(lines.size() == 1);
        check(lines[0].size() < kLongestLogLine);
    }
    return 0;
}

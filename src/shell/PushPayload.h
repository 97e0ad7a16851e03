#pragma once
// A push payload from outside (`qrln push`), checked before the application
// is handed it: JSON no deeper than foundation::kMaxJsonDepth (refused before
// it is parsed, so nothing walks a hostile nesting), and an object. A refusal
// is logged in short; its error is the answer for the client.
#include <nlohmann/json.hpp>
#include <string_view>

#include "platform/foundation/Result.h"

namespace shell {

foundation::Result<nlohmann::ordered_json> readPushPayload(std::string_view text);

}  // namespace shell

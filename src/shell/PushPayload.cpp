#include "shell/PushPayload.h"

#include <string>

#include "platform/foundation/JsonText.h"
#include "platform/foundation/Log.h"

namespace shell {

foundation::Result<nlohmann::ordered_json> readPushPayload(std::string_view text) {
    using foundation::Log;
    auto parsed = foundation::parseJson<nlohmann::ordered_json>(text);
    if (!parsed) {
        if (foundation::jsonNestingDepth(text) > foundation::kMaxJsonDepth) {
            Log::write("control: push payload refused, nested deeper than " +
                       std::to_string(foundation::kMaxJsonDepth) +
                       " levels: " + Log::excerpt(std::string(text)));
            return foundation::failure("the payload is nested deeper than " +
                                       std::to_string(foundation::kMaxJsonDepth) + " levels");
        }
        // The parser's message quotes the text it stopped at: cut it too.
        Log::write("control: push payload is not valid JSON (" + Log::excerpt(parsed.error()) +
                   "): " + Log::excerpt(std::string(text)));
        return foundation::failure("the payload is not valid JSON");
    }
    if (!parsed->is_object()) {
        Log::write("control: push payload is not a JSON object: " +
                   Log::excerpt(std::string(text)));
        return foundation::failure("the payload must be a JSON object");
    }
    return std::move(parsed).value();
}

}  // namespace shell

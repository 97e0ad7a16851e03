#include "web/QVZCallbackURL.h"

#include <string_view>

#include "platform/foundation/JsonText.h"
#include "platform/foundation/Log.h"

namespace app {

using foundation::Log;

namespace {

// The text between the first and the second "=" of the first "&" piece of
// what follows the first "?" (of the whole text when there is no "?").
std::optional<std::string> firstQueryValue(std::string_view text) {
    if (auto question = text.find('?'); question != std::string_view::npos)
        text.remove_prefix(question + 1);
    text = text.substr(0, text.find('&'));
    auto equals = text.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    text.remove_prefix(equals + 1);
    return std::string(text.substr(0, text.find('=')));
}

}  // namespace

QVZCallbackURL QVZCallbackURL::initWithUrl(const foundation::URL& url) {
    QVZCallbackURL command;
    command.methodName_ = url.host();
    if (auto value = firstQueryValue(url.absoluteString()))
        command.methodParams_ = dictionaryWithJsonString(*value);
    return command;
}

std::optional<std::string> QVZCallbackURL::decodeFromPercentEscapeString(const std::string& text) {
    return foundation::percentDecode(text);
}

std::optional<nlohmann::json> QVZCallbackURL::dictionaryWithJsonString(const std::string& text) {
    auto decoded = decodeFromPercentEscapeString(text);
    if (!decoded) {
        Log::write("json解析失败：a percent escape is malformed or the text is not UTF-8");
        return std::nullopt;
    }
    auto parsed = foundation::parseJson(*decoded);
    if (!parsed) {
        // The library's message quotes the text it stopped at; keep it short.
        Log::write("json解析失败：" + Log::excerpt(parsed.error()));
        return std::nullopt;
    }
    if (parsed->is_array()) {
        Log::write("command parameters are a JSON array, not an object: ignored");
        return std::nullopt;
    }
    if (!parsed->is_object()) {
        Log::write("json解析失败：JSON text is not an object or an array (a bare " +
                   std::string(parsed->type_name()) + ")");
        return std::nullopt;
    }
    return std::move(parsed.value());
}

std::optional<nlohmann::json> QVZCallbackURL::getParamNamed(const std::string& name) const {
    if (!methodParams_) return std::nullopt;
    auto it = methodParams_->find(name);
    if (it == methodParams_->end()) return std::nullopt;
    return *it;
}

}  // namespace app

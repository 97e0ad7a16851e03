#pragma once
// One page command, parsed from a URL of the command scheme: the command
// name, which is the URL's host, and the command's parameters, the JSON
// object that the URL's first query value carries percent-encoded.
//
// The page writes "qrlncall://NAME?KEY=VALUE": only the text between the
// first and the second "=" of the first "&" piece of the query is read; the
// key is free. Parsing never fails: what cannot be read gives no parameters
// and a log line that says why.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/foundation/URL.h"

namespace app {

class QVZCallbackURL {
public:
    static QVZCallbackURL initWithUrl(const foundation::URL& url);

    // The URL's host as written (letter case kept); empty when it has none.
    const std::string& methodName() const { return methodName_; }
    // A JSON object, or nothing when the URL carries no value or the value
    // is not a percent-encoded JSON object.
    const std::optional<nlohmann::json>& methodParams() const { return methodParams_; }

    // Percent-decodes the text and parses it as a JSON object. Nothing when
    // an escape is malformed, the bytes are not UTF-8, the JSON is broken or
    // nested too deeply, or it is not an object (a bare value, an array);
    // each refusal is logged.
    static std::optional<nlohmann::json> dictionaryWithJsonString(const std::string& text);
    // Every percent escape replaced and the bytes read as UTF-8; nothing when
    // an escape is malformed (a "%" without two hexadecimal digits) or the
    // bytes are not UTF-8. A "+" stays a plus sign.
    static std::optional<std::string> decodeFromPercentEscapeString(const std::string& text);

    // The value of that name in the parameters, whatever its JSON type.
    std::optional<nlohmann::json> getParamNamed(const std::string& name) const;

private:
    std::string methodName_;
    std::optional<nlohmann::json> methodParams_;
};

}  // namespace app

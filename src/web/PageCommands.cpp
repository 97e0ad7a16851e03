#include "web/PageCommands.h"

#include <cctype>
#include <cmath>
#include <limits>

#include "platform/foundation/Log.h"
#include "web/WebViewController.h"

namespace app {

using foundation::Log;

namespace {

using C = WebViewController;
constexpr bool kAgain = true;

const std::vector<PageCommand>& table() {
    static const std::vector<PageCommand> commands = {
        {"app_util_openNewWindow",
         {{"title"}, {"link"}, {"sharebutton", kAgain}, {"longclick"}},
         &C::commandOpenNewWindow},
        {"app_util_uploadPic",
         {{"uploadCgi", kAgain},
          {"callbackWeb"},
          {"uploadName"},
          {"uploadWidth", false, ParamKind::Integer},
          {"uploadHeight", false, ParamKind::Integer}},
         &C::commandUploadPic},
        {"app_share_login", {}, &C::commandLogin},
        {"app_share_refresh", {}, &C::commandRefresh},
        {"app_share_shareToWeixin",
         {{"title"}, {"url"}, {"imageUrl"}, {"content"}},
         &C::commandShareToWeixin},
        {"app_share_shareToCircle",
         {{"title"}, {"url"}, {"imageUrl"}, {"content"}},
         &C::commandShareToCircle},
        {"app_share_copyLink", {{"url", kAgain}}, &C::commandCopyLink},
        {"app_share_shareFromPage",
         {{"content", kAgain}, {"url", kAgain}, {"imageUrl", kAgain}, {"title", kAgain}},
         &C::commandShareFromPage},
        {"app_share_shareImgFromPage", {{"imageUrl", kAgain}}, &C::commandShareImgFromPage},
        {"app_share_shareToQQ",
         {{"content", kAgain}, {"url", kAgain}, {"imageUrl", kAgain}, {"title", kAgain}},
         &C::commandShareToQQ},
        {"app_share_saveImag", {{"imageUrl", kAgain}}, &C::commandSaveImag},
        {"app_share_setShareInfo",
         {{"content", kAgain}, {"url", kAgain}, {"imageUrl", kAgain}, {"title", kAgain}},
         &C::commandSetShareInfo},
        {"app_share_orders", {{"tansid"}}, &C::commandOrders},
    };
    return commands;
}

void refuse(const PageCommand& command, const PageCommandParam& param, const std::string& why) {
    Log::write(std::string(command.name) + ": parameter \"" + param.name + "\" " + why +
               "; taken as absent");
}

std::optional<std::string> readText(const PageCommand& command, const PageCommandParam& param,
                                    const nlohmann::json& value) {
    if (!value.is_string()) {
        refuse(command, param, std::string("is a JSON ") + value.type_name() + ", not text");
        return std::nullopt;
    }
    auto text = value.get<std::string>();
    if (!param.decodedAgain) return text;
    auto decoded = WebViewController::decodeFromPercentEscapeString(text);
    if (!decoded) refuse(command, param, "has a malformed percent escape or is not UTF-8");
    return decoded;
}

std::int32_t readInteger(const PageCommand& command, const PageCommandParam& param,
                         const nlohmann::json& value) {
    constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    if (value.is_string()) return leadingInteger(value.get<std::string>());
    if (value.is_number_unsigned()) {
        auto n = value.get<std::uint64_t>();
        return n > static_cast<std::uint64_t>(kMax) ? kMax : static_cast<std::int32_t>(n);
    }
    if (value.is_number_integer()) {
        auto n = value.get<std::int64_t>();
        return n < kMin ? kMin : n > kMax ? kMax : static_cast<std::int32_t>(n);
    }
    if (value.is_number_float()) {
        // Only the integer part counts; out of range is clamped, never
        // converted (that would be undefined).
        double n = std::trunc(value.get<double>());
        return n <= kMin ? kMin : n >= kMax ? kMax : static_cast<std::int32_t>(n);
    }
    refuse(command, param, std::string("is a JSON ") + value.type_name() + ", not a number");
    return 0;
}

}  // namespace

std::span<const PageCommand> pageCommands() {
    return table();
}

const PageCommand* findPageCommand(const std::string& name) {
    for (const auto& command : table())
        if (name == command.name) return &command;
    return nullptr;
}

PageCommandArguments readPageCommandArguments(const PageCommand& command,
                                              const QVZCallbackURL& url) {
    PageCommandArguments arguments;
    arguments.reserve(command.params.size());
    for (const auto& param : command.params) {
        PageCommandValue value;
        if (auto json = url.getParamNamed(param.name)) {
            if (param.kind == ParamKind::Integer)
                value.integer = readInteger(command, param, *json);
            else
                value.text = readText(command, param, *json);
        }
        arguments.push_back(std::move(value));
    }
    return arguments;
}

std::int32_t leadingInteger(const std::string& text) {
    constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::int64_t magnitude = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude > kMax + 1) break;  // clamped below; no overflow
    }
    std::int64_t n = negative ? -magnitude : magnitude;
    return static_cast<std::int32_t>(n < kMin ? kMin : n > kMax ? kMax : n);
}

}  // namespace app

#include "share/WeixinShareHandler.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <cmath>
#include <numbers>

#include "app/AppConfig.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/URL.h"
#include "platform/ui/AlertView.h"

namespace app {

using foundation::Log;
using services::WeChatClient;

namespace {

std::shared_ptr<WeixinShareHandler>& shared() {
    static std::shared_ptr<WeixinShareHandler> handler;
    return handler;
}

// WeChat's API is slow at worst, never silent for long: a request that has
// not answered in this time has failed.
foundation::LoadLimits& fetchLimits() {
    static foundation::LoadLimits limits{10, 20, 1024 * 1024};
    return limits;
}

// Share pictures are small; a server that takes longer has failed.
const foundation::LoadLimits kPictureLimits{10, 20, 16 * 1024 * 1024};

// The API host without a final "/", then the path and query.
std::string apiURL(const std::string& pathAndQuery) {
    std::string host = config().weChatAPI;
    while (!host.empty() && host.back() == '/') host.pop_back();
    return host + pathAndQuery;
}

// 128 bits from the system's random source, as hexadecimal digits; nothing
// when the source fails.
std::optional<std::string> freshLoginState() {
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1) return std::nullopt;
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string state;
    for (unsigned char byte : bytes) {
        state += kDigits[byte >> 4];
        state += kDigits[byte & 0x0f];
    }
    return state;
}

cairo_filter_t filterFor(InterpolationQuality quality) {
    switch (quality) {
        case InterpolationQuality::None:
            return CAIRO_FILTER_NEAREST;
        case InterpolationQuality::Low:
            return CAIRO_FILTER_FAST;
        case InterpolationQuality::High:
            return CAIRO_FILTER_BEST;
        default:
            return CAIRO_FILTER_GOOD;
    }
}

}  // namespace

std::shared_ptr<WeixinShareHandler> WeixinShareHandler::sharedHandler() {
    auto& handler = shared();
    if (!handler) handler = std::shared_ptr<WeixinShareHandler>(new WeixinShareHandler());
    // WeChat's answers reach the WeChat client through the share client's
    // return-URL handling; the client hands them to this handler.
    WeChatClient::setDelegate(handler);
    return handler;
}

void WeixinShareHandler::resetShared() {
    shared().reset();
}

void WeixinShareHandler::setFetchLimits(foundation::LoadLimits limits) {
    fetchLimits() = limits;
}

// --- login -------------------------------------------------------------------

void WeixinShareHandler::weiXinLoginwithHandle(LoginCompletion completion) {
    auto state = freshLoginState();
    if (!state) {
        Log::write("WeChat login: no random state to be had; the login is not sent");
        return;
    }
    logincallback = std::move(completion);
    awaitedState_ = *state;
    services::SendAuthReq request;
    request.scope = kLoginScope;
    request.state = *state;
    WeChatClient::sendReq(request);
}

bool WeixinShareHandler::takeLoginAnswer(const std::string& state) {
    const std::string shown = " (state \"" + Log::excerpt(state, 64) + "\")";
    if (!awaitedState_) {
        Log::write("WeChat login: an answer with no login waiting, dropped" + shown);
        return false;
    }
    const std::string& awaited = *awaitedState_;
    if (state.size() != awaited.size() ||
        CRYPTO_memcmp(state.data(), awaited.data(), awaited.size()) != 0) {
        Log::write("WeChat login: an answer with another state than the login's, dropped" + shown);
        return false;
    }
    awaitedState_.reset();
    return true;
}

void WeixinShareHandler::getWeixinInfowithErrCode(std::int32_t errCode,
                                                  const std::optional<std::string>& respCode) {
    if (!logincallback) return;
    if (errCode != 0) {
        Log::write("WeChat login: refused (errCode " + std::to_string(errCode) + ")");
        auto done = logincallback;
        done(std::nullopt);
        return;
    }
    std::string url = apiURL(weixin_login::tokenRequestPath(
        config().weChatAppId, config().weChatAppSecret, respCode.value_or(kNullText)));
    fetch(url, "token", [this](const std::optional<nlohmann::json>& reply) {
        getUserInfoWithTokenId(weixin_login::replyValue(reply, "access_token"),
                               weixin_login::replyValue(reply, "openid"));
    });
}

void WeixinShareHandler::getUserInfoWithTokenId(const std::string& accessToken,
                                                const std::string& openId) {
    std::string url = apiURL(weixin_login::profileRequestPath(accessToken, openId));
    fetch(url, "profile", [this](const std::optional<nlohmann::json>& reply) {
        if (!logincallback) return;
        auto done = logincallback;
        done(weixin_login::profileOf(reply));
    });
}

void WeixinShareHandler::fetch(
    const std::string& url, const char* what,
    std::function<void(const std::optional<nlohmann::json>&)> continuation) {
    // The step holds the handler until it has run.
    auto self = shared_from_this();
    std::string step = what;
    // An HTTP error status still brings a reply: its body is read like any
    // other, and only a failed transfer ends the login here.
    foundation::HTTPRequest request;
    request.url = url;
    request.limits = fetchLimits();
    request.failOnErrorStatus = false;
    foundation::DataLoader::send(
        request, [self, step, continuation = std::move(continuation)](
                     foundation::Result<foundation::HTTPResponse> response) {
            if (!response) {
                Log::write("WeChat login: the " + step + " request failed: " + response.error());
                return;
            }
            const std::string& body = response->body;
            auto reading = weixin_login::readReply(body);
            if (!reading.isText) {
                Log::write("WeChat login: the " + step + " reply is not UTF-8 text");
                return;
            }
            if (!reading.json)
                Log::write("WeChat login: the " + step +
                           " reply is no JSON: " + Log::excerpt(body, 200));
            continuation(reading.json);
        });
}

// --- messages ------------------------------------------------------------------

std::optional<double> WeixinShareHandler::thumbnailScaleFactor(std::size_t encodedBytes,
                                                               std::uint64_t maxKilobytes) {
    const std::uint64_t kilobytes = encodedBytes / 1000;
    if (maxKilobytes == 0 || kilobytes <= maxKilobytes) return std::nullopt;
    return std::sqrt(static_cast<double>(kilobytes / maxKilobytes));
}

std::shared_ptr<graphics::Image> WeixinShareHandler::scaledImage(
    const std::shared_ptr<graphics::Image>& image, std::uint64_t maxKilobytes) {
    if (!image) return nullptr;
    auto encoded = image->pngData();
    if (!encoded) encoded = image->jpegData(1.0);
    if (!encoded) return image;
    auto factor = thumbnailScaleFactor(encoded->size(), maxKilobytes);
    if (!factor) return image;
    auto size = image->size();
    graphics::Size drawn{size.width / *factor, size.height / *factor};
    graphics::ImageContext context(drawn, false, 1);
    image->drawInRect(context.cr(), graphics::Rect{{0, 0}, drawn});
    return context.image();
}

void WeixinShareHandler::withThumbnail(const std::string& image, bool wantJpeg,
                                       std::function<void(SharePicture)> done) {
    // The picture comes from the page's server and may be large or hostile:
    // downloading, decoding, measuring it as PNG for the thumbnail and
    // encoding it as JPEG all take the global queue, so neither a slow
    // server nor a huge picture freezes the screen.
    foundation::DataLoader::prepare();
    foundation::GlobalQueue::defaultPriority().async([image, wantJpeg, done = std::move(done)] {
        SharePicture result;
        foundation::HTTPRequest request;
        request.url = image;
        request.limits = kPictureLimits;
        auto body = foundation::DataLoader::perform(request);
        if (!body) {
            Log::write("WeChat share: no picture: " + body.error());
        } else {
            auto decoded = graphics::Image::fromData(body->body);
            if (decoded)
                result.picture = decoded.value();
            else
                Log::write("WeChat share: the picture is none: " + decoded.error());
        }
        result.thumb = result.picture ? scaledImage(result.picture, kThumbKilobytes)
                                      : graphics::Image::named(kThumbPlaceholder);
        if (!result.thumb) Log::write(std::string("WeChat share: no picture ") + kThumbPlaceholder);
        if (wantJpeg) {
            auto whole =
                result.picture ? result.picture : graphics::Image::named(kThumbPlaceholder);
            if (whole) result.jpeg = whole->jpegData(1.0).valueOr("");
        }
        foundation::asyncOnMain([done, result] { done(result); });
    });
}

void WeixinShareHandler::sendWebpage(const std::string& title, const std::string& description,
                                     const std::string& link, const std::string& image, int scene) {
    std::string page = link.empty() ? config().siteRootURL : link;
    withThumbnail(image, false, [title, description, page, scene](SharePicture shared) {
        services::SendMessageToWXReq request;
        request.bText = false;
        request.message.title = title;
        request.message.description = description;
        request.message.thumbImage = std::move(shared.thumb);
        request.message.mediaObject = services::WXWebpageObject{page};
        request.scene = scene;
        WeChatClient::sendReq(request);
    });
}

void WeixinShareHandler::sendLinkContent(const std::string& title, const std::string& text,
                                         const std::string& link, const std::string& image,
                                         ShareCompletion completion) {
    callback = std::move(completion);
    sendWebpage(title, text, link, image, services::kWXSceneSession);
}

void WeixinShareHandler::sendLinkContentToFriends(const std::string&, const std::string& text,
                                                  const std::string& link, const std::string& image,
                                                  ShareCompletion completion) {
    callback = std::move(completion);
    // Moments shows one line: the text.
    sendWebpage(text, text, link, image, services::kWXSceneTimeline);
}

void WeixinShareHandler::sendImage(const std::string& image, int scene) {
    withThumbnail(image, true, [scene](SharePicture shared) {
        services::SendMessageToWXReq request;
        request.bText = false;
        request.message.thumbImage = std::move(shared.thumb);
        services::WXImageObject object;
        object.imageData = std::move(shared.jpeg);
        request.message.mediaObject = std::move(object);
        request.scene = scene;
        WeChatClient::sendReq(request);
    });
}

void WeixinShareHandler::sendImageContent(const std::string& image, ShareCompletion completion) {
    callback = std::move(completion);
    sendImage(image, services::kWXSceneSession);
}

void WeixinShareHandler::sendImageContentToFriends(const std::string& image,
                                                   ShareCompletion completion) {
    callback = std::move(completion);
    sendImage(image, services::kWXSceneTimeline);
}

void WeixinShareHandler::sendText(const std::string& text, int scene) {
    services::SendMessageToWXReq request;
    request.bText = true;
    request.text = text;
    request.scene = scene;
    WeChatClient::sendReq(request);
}

void WeixinShareHandler::sendTextContent(const std::string& text) {
    sendText(text, services::kWXSceneSession);
}

void WeixinShareHandler::sendTextContentToFriends(const std::string& text) {
    sendText(text, services::kWXSceneTimeline);
}

void WeixinShareHandler::sendTextContentToFriends(const std::string& text,
                                                  ShareCompletion completion) {
    callback = std::move(completion);
    sendText(text, services::kWXSceneTimeline);
}

void WeixinShareHandler::sendMusicContent() {
    services::SendMessageToWXReq request;
    request.bText = false;
    request.message.title = "晚风";
    request.message.description = "示例乐队";
    request.message.thumbImage = graphics::Image::named(kThumbPlaceholder);
    request.message.mediaObject = services::WXMusicObject{
        "https://music.example.com/song/1024", "https://music.example.com/stream/1024.mp3"};
    request.scene = _scene;
    WeChatClient::sendReq(request);
}

std::shared_ptr<graphics::Image> WeixinShareHandler::scaledImage(const graphics::Image& image,
                                                                 graphics::Size size,
                                                                 InterpolationQuality quality) {
    graphics::Size pixels{std::floor(size.width), std::floor(size.height)};
    return newScaledImage(image, image.orientation(), pixels, quality);
}

std::shared_ptr<graphics::Image> WeixinShareHandler::newScaledImage(
    const graphics::Image& image, graphics::ImageOrientation orientation, graphics::Size size,
    InterpolationQuality quality) {
    const int width = static_cast<int>(size.width), height = static_cast<int>(size.height);
    if (width <= 0 || height <= 0 || image.pixelWidth() <= 0 || image.pixelHeight() <= 0)
        return nullptr;
    // No alpha: the first byte of each pixel is skipped.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    using graphics::ImageOrientation;
    double angle = 0;
    bool sideways = false;
    switch (orientation) {
        case ImageOrientation::Down:
            angle = std::numbers::pi;
            break;
        case ImageOrientation::Left:
            angle = std::numbers::pi / 2;
            sideways = true;
            break;
        case ImageOrientation::Right:
            angle = -std::numbers::pi / 2;
            sideways = true;
            break;
        default:
            break;
    }
    // Rotated about the centre; the drawing's width and height are
    // exchanged for a quarter turn.
    const double drawWidth = sideways ? height : width, drawHeight = sideways ? width : height;
    cairo_translate(cr, width / 2.0, height / 2.0);
    cairo_rotate(cr, angle);
    cairo_translate(cr, -drawWidth / 2, -drawHeight / 2);
    cairo_scale(cr, drawWidth / image.pixelWidth(), drawHeight / image.pixelHeight());
    cairo_set_source_surface(cr, image.surface(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), filterFor(quality));
    cairo_paint(cr);
    cairo_destroy(cr);
    auto result = graphics::Image::fromSurface(surface, 1, ImageOrientation::Up);
    cairo_surface_destroy(surface);
    return result;
}

// --- the WeChat client's delegate ----------------------------------------------

void WeixinShareHandler::onResp(const services::WeChatBaseResp& response) {
    if (dynamic_cast<const services::SendMessageToWXResp*>(&response)) {
        if (callback) {
            auto done = callback;
            done(response.errCode == 0);
        }
        return;
    }
    if (auto* auth = dynamic_cast<const services::SendAuthResp*>(&response)) {
        if (!takeLoginAnswer(auth->state)) return;
        getWeixinInfowithErrCode(auth->errCode, auth->code);
    }
}

void WeixinShareHandler::onReq(const services::WeChatBaseReq& request) {
    std::string title, message;
    if (dynamic_cast<const services::GetMessageFromWXReq*>(&request)) {
        title = "微信请求App提供内容";
        message = "微信请求App提供内容，App要调用sendResp:GetMessageFromWXResp返回给微信";
    } else if (auto* show = dynamic_cast<const services::ShowMessageFromWXReq*>(&request)) {
        const auto& shown = show->message;
        std::string extInfo;
        if (auto* extend = std::get_if<services::WXAppExtendObject>(&shown.mediaObject))
            extInfo = extend->extInfo;
        title = "微信请求App显示内容";
        message = "标题：" + shown.title + " \n内容：" + shown.description + " \n附带信息：" +
                  extInfo + " \n缩略图:" + std::to_string(shown.thumbDataLength) + " bytes\n\n";
    } else if (dynamic_cast<const services::LaunchFromWXReq*>(&request)) {
        title = "从微信启动";
        message = "这是从微信启动的消息";
    } else {
        return;
    }
    ui::AlertView::create(title, message, {}, "OK")->show();
}

}  // namespace app

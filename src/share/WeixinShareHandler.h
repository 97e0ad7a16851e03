#pragma once
// The application's own link to the WeChat client: the WeChat login (an
// authorisation through the WeChat client, then the authorisation-code
// exchange for a token and the user's profile at WeChat's API) and web-page,
// image, text and music messages to a chat or to Moments. One handler serves
// the process; it is the WeChat client's delegate, so WeChat's answers to its
// requests and WeChat's own requests come to it.
//
// Threads: everything runs on the main thread except the two API requests
// and the thumbnail download, which run on the global queue and continue on
// the main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/foundation/DataLoader.h"
#include "platform/graphics/Image.h"
#include "platform/services/WeChatClient.h"
#include "share/WeixinLoginReplies.h"

namespace app {

enum class InterpolationQuality { Default, None, Low, Medium, High };

class WeixinShareHandler : public services::WeChatClientDelegate,
                           public std::enable_shared_from_this<WeixinShareHandler> {
public:
    using ShareCompletion = std::function<void(bool success)>;
    // The profile dictionary, or nothing.
    using LoginCompletion = std::function<void(const std::optional<nlohmann::json>& profile)>;

    static constexpr const char* kLoginScope = "snsapi_userinfo";
    static constexpr const char* kThumbPlaceholder = "weixin_thumb.png";
    static constexpr std::uint64_t kThumbKilobytes = 32;
    // What a missing value of WeChat's replies is written as.
    static constexpr const char* kNullText = weixin_login::kNullText;

    // The process's handler, made on first use (main thread only). Each call
    // makes it the WeChat client's delegate.
    static std::shared_ptr<WeixinShareHandler> sharedHandler();
    // Tests: the next sharedHandler() makes a fresh handler.
    static void resetShared();
    // How long the token and profile requests may take (tests shorten it).
    static void setFetchLimits(foundation::LoadLimits limits);

    // --- login ---------------------------------------------------------------
    // Each login request carries a fresh random state. WeChat's answer
    // reaches the application as a URL that any program can open, so only
    // one answer that carries the state of the login under way is taken,
    // and the state is forgotten then; any other answer is logged and
    // dropped. A new login replaces the one that waits.
    void weiXinLoginwithHandle(LoginCompletion completion);
    void getWeixinInfowithErrCode(std::int32_t errCode, const std::optional<std::string>& respCode);
    void getUserInfoWithTokenId(const std::string& accessToken, const std::string& openId);

    // --- messages ------------------------------------------------------------
    // A web page to a chat; the link is the site's root URL when empty.
    void sendLinkContent(const std::string& title, const std::string& text, const std::string& link,
                         const std::string& image, ShareCompletion completion);
    // To Moments: the text is title and description; `title` is not used.
    void sendLinkContentToFriends(const std::string& title, const std::string& text,
                                  const std::string& link, const std::string& image,
                                  ShareCompletion completion);
    void sendImageContent(const std::string& image, ShareCompletion completion);
    void sendImageContentToFriends(const std::string& image, ShareCompletion completion);
    void sendTextContent(const std::string& text);
    void sendTextContentToFriends(const std::string& text);
    void sendTextContentToFriends(const std::string& text, ShareCompletion completion);
    void sendMusicContent();

    // The thumbnail rule: the picture itself when its PNG (else JPEG)
    // encoding takes at most `maxKilobytes` thousand bytes, else redrawn
    // smaller by thumbnailScaleFactor.
    static std::shared_ptr<graphics::Image> scaledImage(
        const std::shared_ptr<graphics::Image>& image, std::uint64_t maxKilobytes);
    // The factor by which an encoding of `encodedBytes` bytes is made
    // smaller: nothing when it stays as it is; otherwise the square root of
    // the whole quotient K / maxKilobytes, K = encodedBytes / 1000 (whole).
    static std::optional<double> thumbnailScaleFactor(std::size_t encodedBytes,
                                                      std::uint64_t maxKilobytes);
    // The picture redrawn upright at `size` whole pixels, at scale 1.
    static std::shared_ptr<graphics::Image> scaledImage(const graphics::Image& image,
                                                        graphics::Size size,
                                                        InterpolationQuality quality);
    // The stored pixels drawn into a new bitmap of `size` pixels, turned for
    // the orientation (down: half a turn; left and right: a quarter).
    static std::shared_ptr<graphics::Image> newScaledImage(const graphics::Image& image,
                                                           graphics::ImageOrientation orientation,
                                                           graphics::Size size,
                                                           InterpolationQuality quality);

    // --- the WeChat client's delegate ----------------------------------------
    void onReq(const services::WeChatBaseReq& request) override;
    void onResp(const services::WeChatBaseResp& response) override;

    // The completions of the last share and of the last login (main thread).
    ShareCompletion callback;
    LoginCompletion logincallback;

protected:
    WeixinShareHandler() = default;

private:
    // The fetch step: GET on the global queue; on the main thread, the
    // reply parsed as JSON (nothing when it is none) goes to `continuation`.
    // A failed transfer or a reply that is not UTF-8 ends here.
    void fetch(const std::string& url, const char* what,
               std::function<void(const std::optional<nlohmann::json>&)> continuation);
    // A share's picture, made ready off the main thread: its thumbnail (or
    // the placeholder), the picture itself (nothing when the download gave
    // none) and, when asked for, its JPEG (the placeholder's without one).
    struct SharePicture {
        std::shared_ptr<graphics::Image> thumb, picture;
        std::string jpeg;
    };
    // Downloads, decodes and encodes on the global queue; `done` gets the
    // result on the main thread.
    static void withThumbnail(const std::string& image, bool wantJpeg,
                              std::function<void(SharePicture)> done);
    void sendWebpage(const std::string& title, const std::string& description,
                     const std::string& link, const std::string& image, int scene);
    void sendImage(const std::string& image, int scene);
    void sendText(const std::string& text, int scene);

    // Whether WeChat's login answer with this state is the awaited one; if
    // so, no other answer is awaited from now on.
    bool takeLoginAnswer(const std::string& state);

    std::int32_t _scene = 0;
    // The state of the login request that waits for WeChat's answer.
    std::optional<std::string> awaitedState_;
};

}  // namespace app

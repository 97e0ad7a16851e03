// Sharing through the share client: the content sheet, the sheets' reports
// to the container, the QQ post and the album save's outcome.
#include "platform/foundation/Log.h"
#include "platform/foundation/WeakSelf.h"
#include "platform/services/ShareClient.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Pasteboard.h"
#include "share/ShareTileSheet.h"
#include "share/WeixinShareHandler.h"
#include "support/HUD.h"
#include "web/WebViewController.h"

namespace app {

using foundation::Log;
using services::ShareClient;

namespace {

// The share client fetches the picture itself; an empty address is none.
services::ShareURLResource pictureResource(const std::string& address) {
    services::ShareURLResource resource;
    resource.type = 1;
    if (!address.empty()) resource.url = address;
    return resource;
}

void setEntry(const char* target, const std::string& link, const std::string& title) {
    auto& entry = ShareClient::configuration().entries[target];
    entry.link = link;
    entry.title = title;
}

}  // namespace

void WebViewController::shareBtnClicked() {
    if (mbShowingShareTileSheet) return;
    mbShowingShareTileSheet = true;
    nShareFromWhere = 0;
    std::weak_ptr<ShareTileSheetDelegate> sheetDelegate = foundation::sharedSelf(this);
    ShareTileSheet::initWithTitle("将内容分享到", sheetDelegate, "取消",
                                  {"朋友圈", "微信好友", "QQ好友", "QQ空间"},
                                  {"moments", "wechat", "qq", "qqzone"})
        ->showInView(view());
}

void WebViewController::postShare(const char* target, const std::string& text) {
    ShareClient::post({target}, text, pictureResource(strShareImg),
                      [](services::ShareResponse response) {
                          if (response.responseCode == 200) Log::write("分享成功！");
                      });
}

void WebViewController::didClickOnImageIndex(std::int64_t index) {
    // Taken as a 32-bit value; above 3 (read unsigned) nothing is shared.
    const auto button = static_cast<std::uint32_t>(index);
    auto& config = ShareClient::configuration();
    if (nShareFromWhere == 1) {
        switch (button) {
            case 0:
                config.weChatMessageType = 2;
                postShare(ShareClient::kWeChatTimeline, "");
                break;
            case 1:
                config.weChatMessageType = 2;
                postShare(ShareClient::kWeChatSession, "");
                break;
            case 2:
                setEntry(ShareClient::kQQ, strShareLink, strShareTitle);
                config.qqMessageType = 1;
                postShare(ShareClient::kQQ, strShareText);
                break;
            default:
                break;
        }
    } else {
        switch (button) {
            case 0:
                // Moments shows one line: the text is its title.
                setEntry(ShareClient::kWeChatTimeline, strShareLink, strShareText);
                postShare(ShareClient::kWeChatTimeline, strShareText);
                break;
            case 1:
                setEntry(ShareClient::kWeChatSession, strShareLink, strShareTitle);
                postShare(ShareClient::kWeChatSession, strShareText);
                break;
            case 2:
                setEntry(ShareClient::kQQ, strShareLink, strShareTitle);
                postShare(ShareClient::kQQ, strShareText);
                break;
            case 3:
                setEntry(ShareClient::kQzone, strShareLink, strShareTitle);
                postShare(ShareClient::kQzone, strShareText);
                break;
            default:
                break;
        }
    }
    Log::write(std::to_string(static_cast<std::int32_t>(button)));
}

void WebViewController::didClickOnCancelButton() {
    Log::write("didClickOnCancelButton");
}

void WebViewController::disAppear() {
    Log::write("disAppear");
    mbShowingShareTileSheet = false;
}

void WebViewController::shareToQQ() {
    // No message type is set: an image share's QQ type 1 still applies.
    setEntry(ShareClient::kQQ, strShareLink, strShareTitle);
    postShare(ShareClient::kQQ, strShareText);
}

void WebViewController::imageDidFinishSavingWithError(const std::shared_ptr<graphics::Image>&,
                                                      const foundation::Status& error) {
    if (!error) {
        Log::write("save picture: " + error.error());
        HUD::showError("保存失败");
    } else {
        HUD::showSuccess("成功保存到相册");
    }
}

void WebViewController::actionSheetClickedButtonAtIndex(std::int64_t buttonIndex,
                                                        std::int64_t numberOfButtons) {
    // No screen makes this action sheet; the handler stays as the share
    // menu it once served would use it.
    if (buttonIndex == numberOfButtons - 1) return;
    const bool image = nShareFromWhere != 0;
    switch (buttonIndex) {
        case 0:
            if (image)
                WeixinShareHandler::sharedHandler()->sendImageContent(strShareImg, nullptr);
            else
                WeixinShareHandler::sharedHandler()->sendLinkContent(
                    strShareTitle, strShareText, strShareLink, strShareImg, nullptr);
            break;
        case 1:
            if (image)
                WeixinShareHandler::sharedHandler()->sendImageContentToFriends(strShareImg,
                                                                               nullptr);
            else
                WeixinShareHandler::sharedHandler()->sendLinkContentToFriends(
                    strShareTitle, strShareText, strShareLink, strShareImg, nullptr);
            break;
        case 2:
            if (nShareFromWhere == 1) {
                saveImageToAlbum(strShareImg);
            } else if (auto link = decodeFromPercentEscapeString(strShareLink)) {
                ui::Pasteboard::general().setString(*link);
                ui::AlertView::create(std::nullopt, "内容已复制到剪切板！", {}, "确定")->show();
            }
            break;
        default:
            break;
    }
}

}  // namespace app

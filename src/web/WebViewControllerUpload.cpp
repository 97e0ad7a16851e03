// Picture upload: from the photo album (or the camera) through the crop
// editor to the page's upload address, and the reply back to the page.
//
// Every way out ends with the page's closeUploadPopup: a cancelled album
// after the picker has gone, a cancelled crop before it goes, a sent
// picture after the request has finished (with the reply call first).
//
// An upload takes the page's fields when it starts (uploadTask_), so a
// later command cannot change an upload under way; while a picker is on
// screen a second upload command is refused.
#include <atomic>

#include "platform/engine/WebEngine.h"
#include "platform/foundation/DataLoader.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/WeakSelf.h"
#include "platform/ui/Screen.h"
#include "support/ImageHelpers.h"
#include "support/WebAddress.h"
#include "web/ImageEditor.h"
#include "web/UploadCropPlan.h"
#include "web/UploadRequest.h"
#include "web/WebViewController.h"

namespace app {

using foundation::Log;

namespace {

std::atomic<int> gUploadsUnderWay{0};

// Page scripts' results are only logged, when they come.
void runPageScript(const std::shared_ptr<ui::WebView>& page, const std::string& script) {
    if (page) page->evaluateJavaScript(script);
}

}  // namespace

int uploadsUnderWay() {
    return gUploadsUnderWay.load();
}

void WebViewController::openGallery() {
    if (picker_library_) {
        Log::write("app_util_uploadPic: a picture picker is already on screen; refused");
        return;
    }
    // Before anything shows: the page has nothing to close, and may ask again.
    if (auto why = uploadSizeRefusal(uploadimgWidth, uploadimgHeight)) {
        Log::write("app_util_uploadPic: refused, no picker: " + *why);
        return;
    }
    uploadTask_ = UploadTask{strUploadUrl,   strUploadName,   strWebcallback,
                             uploadimgWidth, uploadimgHeight, {}};
    runPageScript(webView, kStartUploadPopupScript);

    auto picker = ui::ImagePickerController::create();
    picker->setSourceType(ui::ImagePickerSourceType::PhotoLibrary);
    picker->setAllowsEditing(false);
    picker->setDelegate(foundation::weakSelf(this));
    picker_library_ = picker;
    presentViewController(picker, true);
    if (presentedViewController() != picker) {
        // Nothing shows (no window): the upload ends as a cancel does.
        Log::write("app_util_uploadPic: the picture picker cannot show; upload ended");
        picker_library_.reset();
        runPageScript(webView, kCloseUploadPopupScript);
        return;
    }

    if (uploadTask_.height != 0 && uploadTask_.width != 0) {
        auto plan =
            uploadCropPlan(uploadTask_.width, uploadTask_.height, ui::Screen::main().scale());
        imageEditor = ImageEditor::initWithNibName(ImageEditor::kNibName);
        imageEditor->setCropSize({plan.boxWidth, plan.boxHeight});
        imageEditor->setOutputWidth(plan.outputWidth);
        const float factor = plan.factor;
        imageEditor->setDoneCallback(foundation::weakCall(
            this, [factor](WebViewController& self, std::shared_ptr<graphics::Image> picture,
                           bool cancelled) { self.uploadCropDone(picture, cancelled, factor); }));
    }
}

void WebViewController::openCamera() {
    if (picker_library_) {
        Log::write("openCamera: a picture picker is already on screen; refused");
        return;
    }
    if (!ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerSourceType::Camera)) {
        Log::write("openCamera: this device has no camera");
        return;
    }
    auto picker = ui::ImagePickerController::create();
    picker->setSourceType(ui::ImagePickerSourceType::Camera);
    picker->setAllowsEditing(true);
    picker->setDelegate(foundation::weakSelf(this));
    picker_library_ = picker;
    presentViewController(picker, true);
    if (presentedViewController() != picker) picker_library_.reset();
}

void WebViewController::imagePickerControllerDidFinishPickingMediaWithInfo(
    ui::ImagePickerController&, const ui::ImagePickerMediaInfo& info) {
    auto picture = info.originalImage;
    if (!picker_library_) return;
    if (uploadTask_.height != 0 && uploadTask_.width != 0 && imageEditor) {
        imageEditor->setSourceImage(picture);
        imageEditor->setPreviewImage(nullptr);
        imageEditor->reset(false);
        picker_library_->pushViewController(imageEditor, false);
        return;
    }
    picker_library_->dismissViewController(
        true, foundation::weakCall(this, [picture](WebViewController& self) {
            self.picker_library_.reset();
            auto upright = picture ? scaledImage(*picture, picture->size(), 0) : nullptr;
            self.queueUpload(upright);
        }));
}

void WebViewController::imagePickerControllerDidCancel(ui::ImagePickerController&) {
    if (!picker_library_) return;
    picker_library_->dismissViewController(true,
                                           foundation::weakCall(this, [](WebViewController& self) {
                                               self.picker_library_.reset();
                                               runPageScript(self.webView, kCloseUploadPopupScript);
                                           }));
}

void WebViewController::navigationControllerWillShowViewController(ui::NavigationController&,
                                                                   ui::ViewController& screen,
                                                                   bool) {
    if (!picker_library_ ||
        picker_library_->sourceType() != ui::ImagePickerSourceType::PhotoLibrary)
        return;
    auto navigation = picker_library_->navigation();
    if (!navigation || navigation->viewControllers().size() != 1) return;
    if (!ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerSourceType::Camera))
        return;
    auto camera = ui::Button::create(ui::ButtonType::System, ui::Rect::make(0, 0, 50, 30));
    camera->setTitle("相机", ui::ControlState::Normal);
    camera->setTitleColor(ui::Color::rgb(0, 122 / 255.0, 1), ui::ControlState::Normal);
    camera->addTarget(ui::ControlEvent::TouchUpInside,
                      foundation::weakCall(
                          this, [](WebViewController& self, ui::Control& sender,
                                   const ui::TouchEvent&) { self.changeToSourceCamera(sender); }));
    screen.navigationItem().setLeftBarButtonItems({ui::BarButtonItem::create(camera)});
}

void WebViewController::changeToSourceCamera(ui::Control&) {
    if (picker_library_) picker_library_->setSourceType(ui::ImagePickerSourceType::Camera);
}

void WebViewController::uploadCropDone(const std::shared_ptr<graphics::Image>& picture,
                                       bool cancelled, float factor) {
    if (cancelled) {
        runPageScript(webView, kCloseUploadPopupScript);
    } else {
        std::shared_ptr<graphics::Image> toSend = picture;
        if (picture) {
            double pixelWidth = picture->size().width * picture->scale();
            double pixelHeight = picture->size().height * picture->scale();
            double askedWidth = static_cast<double>(uploadTask_.width);
            double askedHeight = static_cast<double>(uploadTask_.height);
            if (uploadCropNeedsRedraw(pixelWidth, pixelHeight, askedWidth, askedHeight, factor))
                toSend = resizeImageToSize(*picture, {askedWidth, askedHeight});
        }
        queueUpload(toSend);
    }
    if (!picker_library_) return;
    picker_library_->dismissViewController(
        true,
        foundation::weakCall(this, [](WebViewController& self) { self.picker_library_.reset(); }));
}

void WebViewController::queueUpload(std::shared_ptr<graphics::Image> picture) {
    UploadTask task = uploadTask_;
    std::weak_ptr<WebViewController> weak = foundation::sharedSelf(this);
    foundation::DataLoader::prepare();
    ++gUploadsUnderWay;
    auto start = [weak, picture = std::move(picture)](UploadTask taken) {
        foundation::GlobalQueue::defaultPriority().async([weak, picture, taken = std::move(taken)] {
            auto container = weak.lock();
            if (!container) {
                Log::write("upload: the page's window is gone; nothing sent");
                --gUploadsUnderWay;
                return;
            }
            container->imageUpload(picture, taken);
            --gUploadsUnderWay;
            // The window is let go on the main thread, where it lives.
            foundation::asyncOnMain([keep = std::move(container)] {});
        });
    };
    if (!isWebAddress(task.url)) {
        // No cookies belong to it; the request fails as the loader fails.
        start(std::move(task));
        return;
    }
    // The engine's store answers on the main thread; the task starts then.
    std::string address = task.url;
    engine::cookiesForURL(address, [start, task = std::move(task)](std::string cookies) mutable {
        task.cookieHeader = std::move(cookies);
        start(std::move(task));
    });
}

void WebViewController::imageUpload(const std::shared_ptr<graphics::Image>& picture,
                                    const UploadTask& task) {
    std::string jpeg;
    if (!picture) {
        Log::write("upload: no picture; the file part is empty");
    } else if (auto encoded = picture->jpegData(1.0)) {
        jpeg = std::move(*encoded);
    } else {
        Log::write("upload: " + encoded.error() + "; the file part is empty");
    }

    std::string body;
    if (!isWebAddress(task.url)) {
        Log::write("upload: " + Log::excerpt(task.url, 200) +
                   ": refused address (only http and https)");
    } else if (auto reply = foundation::DataLoader::perform(uploadRequest(
                   task.url, uploadRequestBody(task.name, jpeg), task.cookieHeader))) {
        body = std::move(reply->body);
    } else {
        Log::write("upload: " + Log::excerpt(task.url, 200) + ": " +
                   uploadFailureText(reply.error()));
    }
    std::optional<std::string> text = uploadReplyText(body);
    Log::write(text ? Log::excerpt(*text, 2000) : std::string("(null)"));

    auto callBack = [this, &task, &text] {
        std::string call = uploadReplyCall(task.callback, text);
        if (webView)
            webView->evaluateJavaScript(call, [](std::optional<std::string> result) {
                Log::write("status=" + (result ? Log::excerpt(*result) : std::string("(null)")));
            });
        runPageScript(webView, kCloseUploadPopupScript);
    };
    if (foundation::RunLoop::main().isLoopThread()) {
        Log::write("main thread");
        callBack();
        return;
    }
    Log::write("sub thread");
    foundation::syncOnMain([&callBack] {
        Log::write("sub thread start to run js");
        callBack();
    });
}

}  // namespace app

// The update check at every activation: the descriptor is downloaded on the
// global queue and evaluated on the main thread, which may show the update
// alert; any reply ends the store-review state.
#include <memory>

#include "app/AppConfig.h"
#include "app/AppDelegate.h"
#include "app/Globals.h"
#include "app/UpdateDescriptor.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/WeakSelf.h"
#include "platform/ui/Application.h"
#include "platform/ui/StyledAlertView.h"
#include "support/WebAddress.h"

namespace app {

namespace {

constexpr const char* kPostponeTitle = "下次再说";

// The descriptor is a few hundred bytes; anything near this is no descriptor.
constexpr std::size_t kMaxDescriptorBytes = 1024 * 1024;

void openUpdateAddress(const std::string& address) {
    // An empty or malformed address makes no URL, and nothing opens.
    if (address.empty() || !foundation::URL::parse(address)) {
        foundation::Log::write("update: no address to open (\"" +
                               foundation::Log::excerpt(address) + "\")");
        return;
    }
    ui::Application::shared().openURL(address);
}

}  // namespace

std::string AppDelegate::updateDescriptorURL() {
    std::string server = config().updateServer;
    while (!server.empty() && server.back() == '/') server.pop_back();
    return server + kUpdateDescriptorPath;
}

foundation::LoadLimits& AppDelegate::updateDownloadLimits() {
    static foundation::LoadLimits* limits = [] {
        auto* made = new foundation::LoadLimits();
        made->maxBytes = kMaxDescriptorBytes;
        return made;
    }();
    return *limits;
}

void AppDelegate::applicationDidBecomeActive(ui::Application&) {
    if (gUpdateAlertShowing) return;
    foundation::HTTPRequest request;
    request.url = updateDescriptorURL();
    // Said here, on the main thread: no update server is configured (tests
    // run so), and no download could give data.
    if (!isWebAddress(request.url)) {
        foundation::Log::write("update: no update server to ask (\"" +
                               foundation::Log::excerpt(request.url) + "\")");
        return;
    }
    request.limits = updateDownloadLimits();
    // A plain download: whatever the server answers is the data.
    request.failOnErrorStatus = false;
    foundation::DataLoader::prepare();
    // The delegate is held weakly: a download still under way keeps nothing
    // alive, and its answer for a delegate that is gone is dropped.
    std::weak_ptr<AppDelegate> weak = foundation::weakSelf(this);
    foundation::GlobalQueue::defaultPriority().async([weak, request = std::move(request)] {
        auto reply = foundation::DataLoader::perform(request);
        // No data (the failure is logged): nothing happens until the next
        // activation.
        if (!reply) return;
        // Nobody left to evaluate it: the main thread need not be bothered.
        if (weak.expired()) return;
        const std::string& data = reply->body;
        // The task waits while the main thread evaluates the descriptor.
        foundation::syncOnMain([&weak, &data] {
            if (auto self = weak.lock()) self->fetchedUpdateInfo(data);
        });
    });
}

void AppDelegate::fetchedUpdateInfo(const std::string& data) {
    // Any reply ends the review state, whether or not it parses.
    if (gInReview) {
        gInReview = false;
        foundation::UserDefaults::standard().setObject(kReviewedKey, "1");
    }

    const std::string installed = config().bundleVersion;
    const UpdateDescriptor descriptor = UpdateDescriptor::read(data);
    if (!versionSortsAfter(descriptor.version, installed)) return;
    const bool mayPostpone = versionSortsAfter(installed, descriptor.minversion);
    const std::string message = updateMessage(descriptor.text);

    auto& appearance = ui::StyledAlertView::appearance();
    appearance.shadowRadius = 20;
    appearance.viewBackgroundColor = ui::Color::rgb(1, 1, 1, 1);

    auto alert = ui::StyledAlertView::create(descriptor.title, message);
    alert->addButton(descriptor.button1, ui::StyledAlertView::ButtonKind::Default,
                     [address = descriptor.url](ui::StyledAlertView&) {
                         gUpdateAlertShowing = false;
                         openUpdateAddress(address);
                     });
    if (mayPostpone)
        alert->addButton(kPostponeTitle, ui::StyledAlertView::ButtonKind::Cancel,
                         [](ui::StyledAlertView&) {
                             gUpdateAlertShowing = false;
                             foundation::Log::write("next Clicked");
                         });
    alert->titleColor = ui::Color::rgb(0, 0, 0, 1);
    alert->titleFont = graphics::Font::systemFont(18);
    alert->messageColor = ui::Color::rgb(96.0 / 255, 96.0 / 255, 96.0 / 255, 1);
    alert->messageFont = graphics::Font::systemFont(12);
    alert->buttonFont = graphics::Font::systemFont(14);
    alert->cornerRadius = 10;
    alert->transitionStyle = ui::StyledAlertView::Transition::Bounce;

    gUpdateAlertShowing = true;
    alert->show();
}

}  // namespace app

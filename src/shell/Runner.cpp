#include "shell/Runner.h"

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>

#include "app/AppConfig.h"
#include "app/AppEntry.h"
#include "platform/engine/webkit/WebKitEngine.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileLock.h"
#include "platform/foundation/Keychain.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PrivateFiles.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/services/AdSettings.h"
#include "platform/services/FeedbackClient.h"
#include "platform/services/PaymentClient.h"
#include "platform/services/ShareClient.h"
#include "platform/services/WeChatClient.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/PhotoAlbum.h"
#include "shell/RemoteCommands.h"
#include "shell/Screenshot.h"
#include "shell/SystemClipboard.h"
#include "shell/URLOpener.h"
#include "shell/ViewDump.h"
#include "web/PictureDownload.h"

namespace shell {

namespace {

constexpr guint kLaunchWatchMilliseconds = 50;
// How long the pages get to hand over their pictures for a screenshot.
constexpr double kSnapshotDeadlineSeconds = 5;
constexpr const char* kLockFileName = "qrln.lock";

// Held for the life of the process: the kernel lets go when it ends.
std::optional<foundation::FileLock>& dataDirectoryLock() {
    static std::optional<foundation::FileLock> lock;
    return lock;
}

// Makes the data directory private (the line saying it was open to others
// goes to standard error: the log file is not open yet) and takes it for
// this process before anything else reads or writes in it: two instances on
// one directory would each make their own device token and overwrite each
// other's files. The `push` and `open-url` commands never come here; they
// talk to the holder through its socket.
bool claimDataDirectory(const std::string& directory) {
    if (auto made = foundation::makePrivateDirectory(directory); !made) {
        std::cerr << "qrln: cannot use data directory " << directory << ": " << made.error()
                  << '\n';
        return false;
    }
    std::string lockPath = (std::filesystem::path(directory) / kLockFileName).string();
    auto locked = foundation::FileLock::tryLock(lockPath);
    if (!locked) {
        std::cerr << "qrln: cannot use data directory " << directory << ": " << locked.error()
                  << '\n';
        return false;
    }
    if (!locked->has_value()) {
        pid_t holder = foundation::FileLock::holderOf(lockPath);
        std::cerr << "qrln: another instance is already running on the data directory "
                  << directory;
        if (holder > 0) std::cerr << " (process " << holder << ")";
        std::cerr << "; quit it first or choose another --data-dir\n";
        return false;
    }
    dataDirectoryLock() = std::move(*locked).value();
    return true;
}

}  // namespace

std::string resolveDataDirectory(const Options& options) {
    std::string directory =
        options.dataDirectory.empty() ? app::defaultDataDirectory() : options.dataDirectory;
    std::error_code ec;
    auto absolute = std::filesystem::absolute(directory, ec);
    return ec ? directory : absolute.lexically_normal().string();
}

Runner::Runner(Options options) : options_(std::move(options)) {}

Runner::~Runner() {
    teardown();
}

bool Runner::prepare() {
    dataDirectory_ = resolveDataDirectory(options_);
    // Before the log file, which may be in the data directory and which a
    // second instance must not empty under the running one's feet.
    if (!claimDataDirectory(dataDirectory_)) return false;
    if (!options_.logFile.empty()) {
        // One run per file: the log starts empty. Checked here, since the
        // log itself has nowhere to complain.
        if (!std::ofstream(options_.logFile, std::ios::trunc)) {
            std::cerr << "qrln: cannot write the log file " << options_.logFile << '\n';
            return false;
        }
        foundation::Log::setFile(options_.logFile);
    }
    foundation::Log::setEchoToStderr(true);
    // No other writer can be at work now: any temporary file of an atomic
    // write is what a killed run left.
    foundation::removeLeftoverTemporaryFiles(dataDirectory_);

    auto& config = app::config();
    if (!options_.site.empty()) config.siteRootURL = options_.site;
    config.dataDirectory = dataDirectory_;
    foundation::UserDefaults::standard().setStorageDirectory(dataDirectory_);
    foundation::Keychain::shared().setStorageDirectory(dataDirectory_);
    engine::WebKitEngine::setDataDirectory(dataDirectory_);
    if (!options_.albumDirectory.empty()) ui::PhotoAlbum::setDirectory(options_.albumDirectory);
    // The desktop has no camera; --camera DIR gives it one that "takes" the
    // folder's pictures.
    if (!options_.cameraDirectory.empty())
        ui::ImagePickerController::setCameraDirectory(options_.cameraDirectory);
    if (options_.shareResult) services::ShareClient::setPostResponseCode(*options_.shareResult);
    // The WeChat and payment stand-ins answer at once when told how; WeChat's
    // API may be a local server.
    if (!options_.wechatChoice.empty())
        services::WeChatClient::setAuthorizationChoice(options_.wechatChoice == "approve"
                                                           ? services::WeChatChoice::Approve
                                                           : services::WeChatChoice::Deny);
    if (options_.payChoice == "approve")
        services::PaymentClient::setChoice(services::PaymentChoice::Approve);
    if (options_.payChoice == "cancel")
        services::PaymentClient::setChoice(services::PaymentChoice::Cancel);
    if (options_.payChoice == "tamper")
        services::PaymentClient::setChoice(services::PaymentChoice::Tamper);
    if (!options_.wechatApiURL.empty()) config.weChatAPI = options_.wechatApiURL;
    // The update descriptor may come from another server (the demo's, a test's).
    if (!options_.updateServerURL.empty()) config.updateServer = options_.updateServerURL;
    if (!options_.feedbackChoice.empty())
        services::FeedbackClient::setAnswerChoice(options_.feedbackChoice);
    // The feedback service's screen shows the site's feedback page; a site
    // given on the command line (the demo's, a test's) carries its own
    // release notes too.
    services::FeedbackClient::setPageURL(config.siteRootURL + "feedback.html");
    if (!options_.site.empty()) config.releaseNotesURL = config.siteRootURL + "about.html";
    if (options_.adsChoice == "fail") services::AdSettings::setOutcome(services::AdOutcome::Fail);
    if (options_.downloadTimeoutSeconds)
        app::setPictureDownloadTimeout(*options_.downloadTimeoutSeconds);
    // The program's own files, next to the running executable (installed or
    // in the build tree), wherever it is started from.
    foundation::Bundle bundle(app::kBundleName);
    auto resources = bundle.dataPath("resources");
    if (resources.empty())
        foundation::Log::write("qrln: no resources folder beside " +
                               foundation::Bundle::executablePath() +
                               "; the bar buttons have no pictures");
    graphics::Image::setResourceDirectory(resources);
    engine::WebKitEngine::setExtensionDirectory(bundle.libraryPath("webext"));
    engine::WebKitEngine::install();

    if (!gtk_init_check()) {
        std::cerr << "qrln: cannot open a display (without a screen, run it under xvfb-run -a)\n";
        return false;
    }
    // Web addresses the application opens go to the desktop's own handler
    // (or, for tests, only to the log); other schemes go nowhere.
    ui::Application::shared().setURLOpener(
        makeURLOpener(options_.openURLs == "log" ? URLOpening::Log : URLOpening::System));
    connectSystemClipboard(gdk_display_get_default());
    // The window's icon comes from the icon theme; the program's own copy
    // serves where it is not installed (the build tree, a staged copy).
    GtkIconTheme* icons = gtk_icon_theme_get_for_display(gdk_display_get_default());
    if (!resources.empty()) gtk_icon_theme_add_search_path(icons, (resources + "/icons").c_str());
    if (!gtk_icon_theme_has_icon(icons, app::kBundleName))
        foundation::Log::write("qrln: no icon \"" + std::string(app::kBundleName) +
                               "\" in the icon theme; the window has none");
    // The main loop is GLib's default context, which GTK and WebKit use too.
    foundation::RunLoop::main().useRealClock();
    return true;
}

int Runner::run(int argc, char** argv) {
    if (!prepare()) return 1;

    window_ = std::make_unique<DesktopWindow>([this] { beginQuit(); });
    window_->present();
    launchWatch_ = g_timeout_add(kLaunchWatchMilliseconds, onWatchLaunch, this);
    interruptWatch_ = g_unix_signal_add(SIGINT, onSignal, this);
    terminateWatch_ = g_unix_signal_add(SIGTERM, onSignal, this);
    if (options_.quitAfterSeconds) {
        double milliseconds = std::min(*options_.quitAfterSeconds * 1000, double{G_MAXUINT});
        quitTimer_ = g_timeout_add(static_cast<guint>(milliseconds), onQuitAfter, this);
    }

    int status = app::appMain(argc, argv);
    teardown();
    // Asked-for output that could not be written fails the run.
    return outputFailed_ && status == 0 ? 1 : status;
}

gboolean Runner::onWatchLaunch(gpointer data) {
    auto* self = static_cast<Runner*>(data);
    // Pushes and URLs are for a launched application: open the door only
    // once it shows a window.
    if (!ui::Application::shared().keyWindow()) return G_SOURCE_CONTINUE;
    self->launchWatch_ = 0;
    auto control = std::make_unique<ControlSocket>(ControlSocket::pathFor(self->dataDirectory_),
                                                   runRemoteCommand);
    std::string error;
    if (control->start(error))
        self->control_ = std::move(control);
    else
        foundation::Log::write("control: " + error + "; push and open-url are not available");
    return G_SOURCE_REMOVE;
}

gboolean Runner::onQuitAfter(gpointer data) {
    auto* self = static_cast<Runner*>(data);
    self->quitTimer_ = 0;
    self->beginQuit();
    return G_SOURCE_REMOVE;
}

gboolean Runner::onSignal(gpointer data) {
    static_cast<Runner*>(data)->beginQuit();
    return G_SOURCE_CONTINUE;
}

void Runner::beginQuit() {
    if (quitting_) return;
    quitting_ = true;
    if (options_.screenshotFile.empty()) {
        finishQuit();
        return;
    }
    Screenshot::take(options_.screenshotFile, kSnapshotDeadlineSeconds, [this](bool written) {
        if (written)
            std::cerr << "qrln: screenshot written to " << options_.screenshotFile << '\n';
        else
            outputFailed_ = true;
        finishQuit();
    });
}

void Runner::finishQuit() {
    if (!options_.dumpViewsFile.empty() && !writeScreenDescription(options_.dumpViewsFile))
        outputFailed_ = true;
    foundation::RunLoop::main().quit();
}

void Runner::teardown() {
    for (guint* source : {&quitTimer_, &launchWatch_, &interruptWatch_, &terminateWatch_}) {
        if (*source) g_source_remove(*source);
        *source = 0;
    }
    control_.reset();
    if (!window_) return;
    // The application's views and web engines go while GTK still runs and
    // before the statics they use are destroyed.
    ui::Application::shared().reset();
    window_.reset();
}

}  // namespace shell

// The advertisements in the running application under Xvfb: the banner at
// the bottom of the start page (and the page at full height when the
// advertisements are told to fail), and the splash over the window when the
// review flag is clear.
#include <cairo.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "E2eProcess.h"
#include "E2eSupport.h"
#include "ReportingSite.h"
#include "platform/services/AdTestView.h"

namespace {

namespace fs = std::filesystem;
using e2e::Child;
using e2e::waitFor;

struct Pixel {
    int r, g, b;
    bool operator==(const Pixel&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Pixel& p) {
    return out << "rgb(" << p.r << ", " << p.g << ", " << p.b << ")";
}

Pixel fromColor(const graphics::Color& c) {
    return {static_cast<int>(c.red * 255 + 0.5), static_cast<int>(c.green * 255 + 0.5),
            static_cast<int>(c.blue * 255 + 0.5)};
}

const Pixel kPage{0x33, 0x66, 0xcc};  // the reporting site's blue
const Pixel kAdFill = fromColor(services::AdTestView::kFill);
const Pixel kAdMark = fromColor(services::AdTestView::kMark);
const Pixel kWhite{255, 255, 255};
const Pixel kLogoYellow{252, 204, 25};

// A PNG screenshot at scale 2, read pixel by pixel.
class Shot {
public:
    explicit Shot(const fs::path& path)
        : surface_(cairo_image_surface_create_from_png(path.c_str())) {
        cairo_surface_flush(surface_);
    }
    ~Shot() { cairo_surface_destroy(surface_); }
    Shot(const Shot&) = delete;
    Shot& operator=(const Shot&) = delete;
    bool ok() const { return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS; }
    int width() const { return cairo_image_surface_get_width(surface_); }
    int height() const { return cairo_image_surface_get_height(surface_); }
    // The pixel at a point of the phone screen (points, not pixels).
    Pixel at(double x, double y) const {
        const unsigned char* row =
            cairo_image_surface_get_data(surface_) +
            static_cast<int>(y * 2) * cairo_image_surface_get_stride(surface_);
        std::uint32_t argb = reinterpret_cast<const std::uint32_t*>(row)[static_cast<int>(x * 2)];
        return {static_cast<int>((argb >> 16) & 0xff), static_cast<int>((argb >> 8) & 0xff),
                static_cast<int>(argb & 0xff)};
    }

private:
    cairo_surface_t* surface_;
};

class AdsEndToEnd : public e2e::AppProcessTest {
protected:
    // Runs the application until the page has reported and the output
    // holds `until`, then has it quit with a screenshot.
    std::string runUntil(const std::string& name, const std::string& until,
                         std::vector<std::string> extra = {}) {
        shot_ = temp_.path() / (name + ".png");
        extra.insert(extra.end(), {"--screenshot", shot_.string()});
        auto app = launchApp(site_.url("/"), temp_.path() / (name + ".log"), name, extra);
        EXPECT_TRUE(waitFor([&] { return site_.reported("start"); }))
            << "the start page never reported:\n"
            << app->output();
        EXPECT_TRUE(waitFor([&] { return app->output().find(until) != std::string::npos; }))
            << "never seen: " << until << "\n"
            << app->output();
        app->signal(SIGTERM);
        auto status = app->wait();
        EXPECT_TRUE(status.has_value()) << "the app did not quit";
        if (status) {
            EXPECT_EQ(*status, 0) << app->output();
        }
        return app->output();
    }

    e2e::ReportingSite site_{{{"/", "start", "起始页"}}};
    fs::path shot_;
};

TEST_F(AdsEndToEnd, TheStartPageShowsItsBannerBelowThePage) {
    auto output = runUntil("banner", "[vendor] ads.banner.delegate.willDisplayAd");
    EXPECT_NE(output.find("[vendor] ads.banner.start(2873652, type 0, {0, 555, 375, 48})"),
              std::string::npos)
        << output;
    Shot shot(shot_);
    ASSERT_TRUE(shot.ok()) << "no screenshot at " << shot_;
    ASSERT_EQ(shot.width(), 750);
    ASSERT_EQ(shot.height(), 1334);
    // The page ends at 619 points, where the banner begins and fills the
    // bottom 48 points; its sides are marked.
    EXPECT_EQ(shot.at(350, 600), kPage);
    EXPECT_EQ(shot.at(350, 617), kPage);
    for (double x : {30.0, 345.0}) EXPECT_EQ(shot.at(x, 643), kAdFill) << x;
    // The marking stripes along its top edge.
    int marked = 0;
    for (double x = 0; x < 375; x += 0.5) marked += shot.at(x, 621) == kAdMark;
    EXPECT_GT(marked, 150);
}

TEST_F(AdsEndToEnd, WhenTheBannerFailsThePageKeepsItsFullHeight) {
    auto output =
        runUntil("failing", "[vendor] ads.banner.delegate.failedDisplayAd(0)", {"--ads", "fail"});
    EXPECT_NE(output.find("[vendor] ads.interstitial.delegate.interstitialDidFailToReceiveAd("),
              std::string::npos)
        << output;
    EXPECT_EQ(output.find("ads.banner.delegate.willDisplayAd"), std::string::npos) << output;
    Shot shot(shot_);
    ASSERT_TRUE(shot.ok()) << "no screenshot at " << shot_;
    for (double y : {600.0, 622.0, 643.0, 664.0}) EXPECT_EQ(shot.at(30, y), kPage) << y;
}

TEST_F(AdsEndToEnd, TheSplashCoversTheWindowOnceReviewed) {
    fs::create_directories(dataDir_);
    std::ofstream(dataDir_ / "defaults.json") << R"({"vemkoreviewed":"1"})";
    auto output = runUntil("splash", "[vendor] ads.splash.delegate.splashSuccessPresentScreen");
    EXPECT_NE(output.find("[vendor] ads.splash.loadAndDisplayUsingContainerView(2873645, "
                          "clickable YES, {0, 0, 375, 586})"),
              std::string::npos)
        << output;
    Shot shot(shot_);
    ASSERT_TRUE(shot.ok()) << "no screenshot at " << shot_;
    // The advertisement above, the white cover around the logo below it.
    for (double y : {100.0, 400.0, 570.0}) EXPECT_EQ(shot.at(30, y), kAdFill) << y;
    for (double y : {590.0, 620.0, 660.0}) EXPECT_EQ(shot.at(30, y), kWhite) << y;
    EXPECT_EQ(shot.at(134, 593), kLogoYellow);
    // Nothing of the page shows.
    EXPECT_NE(shot.at(350, 300), kPage);
}

}  // namespace

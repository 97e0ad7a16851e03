/*
 * Checks the app's support helpers: the MD5 hex digest of a string, one-pixel solid-colour images
 * and resizing that squeezes and stands pictures upright, the device identifier QVZUser keeps in
 * the keychain under service "com.drevan.qrln" and account "user", and the HUD calls that put
 * ProgressHUD views on the window made key last or on a given view. HUD timing is driven by
 * advancing the main run loop by hand, so no test waits in real time.
 */
#include <gtest/gtest.h>

#include <regex>

#include "AppTestSupport.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Window.h"
#include "support/Digest.h"
#include "support/HUD.h"
#include "support/ImageHelpers.h"
#include "support/QVZUser.h"

using testing_support::AppTest;
using testing_support::PlatformTest;

TEST(DigestTest, Md5OfUtf8BytesUpToTheFirstZero) {
    struct Case {
        std::string text, md5;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        // "中文" as UTF-8 bytes e4 b8 ad e6 96 87
        {"中文", "a7bac2239fcdcb3a067903d8077c4a07"},
        // Only the bytes before the embedded zero count.
        {std::string("abc\0def", 7), "900150983cd24fb0d6963f7d28e17f72"},
    };
    for (const auto& c : cases) {
        auto digest = app::md5HexString(c.text);
        EXPECT_EQ(digest, c.md5) << c.text;
        // Every result, the empty input's included, must be exactly 32 lowercase hex digits.
        EXPECT_TRUE(std::regex_match(digest, std::regex("[0-9a-f]{32}")));
    }
}

TEST(ImageHelpersTest, SolidColourIsOnePixelAndKeepsTransparency) {
    auto half = app::imageWithSolidColor(graphics::Color::rgb(0, 0, 0, 0.5));
    ASSERT_TRUE(half);
    EXPECT_EQ(half->pixelWidth(), 1);
    EXPECT_EQ(half->pixelHeight(), 1);
    EXPECT_EQ(half->scale(), 1);
    // The 0.01 tolerance leaves room for rounding in the stored channel.
    EXPECT_NEAR(half->pixelAt(0, 0).alpha, 0.5, 0.01);

    auto yellow = app::imageWithSolidColor(graphics::Color::rgb255(252, 204, 25));
    auto p = yellow->pixelAt(0, 0);
    // rgb255 takes 0–255 channels while pixels read back as 0..1, so each is scaled by 255 and
    // allowed half a step, e.g. 252 must land in 251.5..252.5.
    EXPECT_NEAR(p.red * 255, 252, 0.5);
    EXPECT_NEAR(p.green * 255, 204, 0.5);
    EXPECT_NEAR(p.blue * 255, 25, 0.5);
}

TEST(ImageHelpersTest, ResizeSqueezesWithoutCroppingAtScaleOne) {
    // Left half red, right half blue: after squeezing, both halves remain.
    graphics::ImageContext source({400, 300}, true, 2);
    source.fillRect(graphics::Rect::make(0, 0, 200, 300), graphics::Color::rgb(1, 0, 0));
    source.fillRect(graphics::Rect::make(200, 0, 200, 300), graphics::Color::rgb(0, 0, 1));
    auto picture = source.image();
    auto resized = app::resizeImageToSize(*picture, {300, 150});
    ASSERT_TRUE(resized);
    EXPECT_EQ(resized->pixelWidth(), 300);
    EXPECT_EQ(resized->pixelHeight(), 150);
    EXPECT_EQ(resized->scale(), 1);
    // x=10 and x=290 sit deep inside the red and blue halves; both colours showing there means
    // neither side was cut away.
    EXPECT_GT(resized->pixelAt(10, 75).red, 0.9);
    EXPECT_GT(resized->pixelAt(290, 75).blue, 0.9);
}

TEST(ImageHelpersTest, ResizeStandsARotatedPictureUpright) {
    // Stored 40x20 with the top half red; shown turned to the right it is
    // 20x40 and its right half is red.
    graphics::ImageContext stored({40, 20}, true, 1);
    stored.fillRect(graphics::Rect::make(0, 0, 40, 10), graphics::Color::rgb(1, 0, 0));
    stored.fillRect(graphics::Rect::make(0, 10, 40, 10), graphics::Color::rgb(0, 1, 0));
    // The same surface wrapped with orientation Right is shown as 20x40; resizing must bake that
    // turn into the pixels, so x=17 falls in the red right half and x=2 in the green left half at
    // mid-height y=20.
    auto turned = graphics::Image::fromSurface(stored.image()->surface(), 1,
                                               graphics::ImageOrientation::Right);
    auto upright = app::resizeImageToSize(*turned, {20, 40});
    EXPECT_GT(upright->pixelAt(17, 20).red, 0.9);
    EXPECT_GT(upright->pixelAt(2, 20).green, 0.9);
}

class DeviceIdentityTest : public PlatformTest {};

TEST_F(DeviceIdentityTest, MadeOnceThenReadBackFromTheKeychain) {
    app::QVZUser first;
    // On a fresh keychain the first call makes an uppercase 8-4-4-4-12 hex identifier and stores
    // it as the password for com.drevan.qrln/user.
    auto id = first.getUUID();
    ASSERT_TRUE(id);
    EXPECT_TRUE(std::regex_match(
        *id, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}")));
    EXPECT_EQ(foundation::Keychain::shared().password("com.drevan.qrln", "user"), id);

    // A new QVZUser has no cached value, so equality shows the identifier is read back from the
    // keychain, not made again.
    app::QVZUser second;  // a later launch
    EXPECT_EQ(second.getUUID(), id);
}

TEST_F(DeviceIdentityTest, SecondCallUsesTheCachedValue) {
    app::QVZUser user;
    auto id = user.getUUID();
    // Overwriting the stored value after the first call must not change what the same object
    // returns.
    ASSERT_TRUE(foundation::Keychain::shared().setPassword("CHANGED", "com.drevan.qrln", "user"));
    EXPECT_EQ(user.getUUID(), id);
}

TEST_F(DeviceIdentityTest, ResetReplacesTheStoredIdentifier) {
    app::QVZUser user;
    auto old = user.getUUID();
    // A fresh QVZUser reading back the new value shows the keychain entry itself was replaced.
    auto fresh = user.resetUUID();
    ASSERT_TRUE(fresh);
    EXPECT_NE(fresh, old);
    EXPECT_EQ(app::QVZUser().getUUID(), fresh);
}

TEST_F(DeviceIdentityTest, UnwritableKeychainStillGivesAnIdentifierForThisRun) {
    // A directory under /proc makes keychain writes fail; getUUID must still yield a value and
    // repeat it on the next call of the same object.
    foundation::Keychain::shared().setStorageDirectory("/proc/qrln-no-such-dir");
    app::QVZUser user;
    auto id = user.getUUID();
    EXPECT_TRUE(id);
    EXPECT_EQ(user.getUUID(), id);
}

class HudTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        back = ui::Window::create(ui::Rect::make(0, 0, 375, 667));
        back->makeKeyAndVisible();
        front = ui::Window::create(ui::Rect::make(0, 0, 375, 667));
        // front is made key after back, so the HUD helpers should choose front.
        front->makeKeyAndVisible();
    }
    static std::vector<std::shared_ptr<ui::ProgressHUD>> huds(const ui::View& view) {
        std::vector<std::shared_ptr<ui::ProgressHUD>> found;
        // Only direct subviews are searched, so a HUD nested deeper is not counted.
        for (auto& sub : view.subviews())
            if (auto hud = std::dynamic_pointer_cast<ui::ProgressHUD>(sub)) found.push_back(hud);
        return found;
    }
    // The picture the HUD shows as its custom view, if it is one.
    static std::shared_ptr<graphics::Image> iconOf(const ui::ProgressHUD& hud) {
        auto view = std::dynamic_pointer_cast<ui::ImageView>(hud.customView());
        return view ? view->image() : nullptr;
    }
    static std::shared_ptr<graphics::Image> hudPicture(const std::string& name) {
        auto picture =
            graphics::Image::named(std::string(ui::ProgressHUD::kResourceFolder) + "/" + name);
        EXPECT_TRUE(picture) << name;
        // The failed EXPECT already names the missing resource; a blank 1x1 image keeps callers
        // able to dereference the result.
        return picture ? picture : graphics::ImageContext({1, 1}, false, 1).image();
    }
    // Same pixels, whichever object holds them.
    static bool samePicture(const graphics::Image& a, const graphics::Image& b) {
        // Sizes are compared first so the pixel loop never reads past the smaller image.
        if (a.size() != b.size() || a.pixelWidth() != b.pixelWidth() ||
            a.pixelHeight() != b.pixelHeight())
            return false;
        for (int y = 0; y < a.pixelHeight(); ++y)
            for (int x = 0; x < a.pixelWidth(); ++x)
                if (!(a.pixelAt(x, y) == b.pixelAt(x, y))) return false;
        return true;
    }
    std::shared_ptr<ui::Window> back, front;
};

TEST_F(HudTest, SuccessAndErrorOnTheLastWindowShowTheirOwnIconAndGoAwayByThemselves) {
    struct Case {
        void (*show)(const std::string&, std::shared_ptr<ui::View>);
        const char* text;
        const char* icon;
        const char* otherIcon;
    };
    const Case cases[] = {
        {&app::HUD::showSuccess, "已保存", "success.png", "error.png"},
        {&app::HUD::showError, "失败", "error.png", "success.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.icon);
        // A null view makes the helper choose the window itself.
        c.show(c.text, nullptr);
        auto shown = huds(*front);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(huds(*back).empty());
        EXPECT_EQ(shown[0]->labelText(), c.text);
        EXPECT_EQ(shown[0]->mode(), ui::HUDMode::CustomView);
        auto icon = iconOf(*shown[0]);
        ASSERT_TRUE(icon);
        EXPECT_TRUE(samePicture(*icon, *hudPicture(c.icon)));
        EXPECT_FALSE(samePicture(*icon, *hudPicture(c.otherIcon)));
        // Still there at 1.1 s and gone after 2.1 s in all, which fits a 1.2 s display plus a fade
        // shorter than 0.9 s.
        foundation::RunLoop::main().advance(1.1);
        EXPECT_EQ(huds(*front).size(), 1u);
        foundation::RunLoop::main().advance(1.0);  // 1.2 s plus the fade
        EXPECT_TRUE(huds(*front).empty());
    }
}

TEST_F(HudTest, HideHudHidesTheNewestOnly) {
    auto older = app::HUD::showMessage("first");
    auto newer = app::HUD::showMessage("second");
    ASSERT_TRUE(older && newer);
    EXPECT_TRUE(newer->dimBackground());
    // Each hideHUD removes only the most recent HUD still showing; advancing 2 s lets the hide
    // finish before counting.
    app::HUD::hideHUD();
    foundation::RunLoop::main().advance(2);
    auto left = huds(*front);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0], older);
    app::HUD::hideHUD();
    foundation::RunLoop::main().advance(2);
    EXPECT_TRUE(huds(*front).empty());
    app::HUD::hideHUD();  // nothing left: no effect
}

TEST_F(HudTest, WaitingMessageStaysUntilHidden) {
    app::HUD::showMessage("请稍候");
    // A minute with no hide call leaves the message up, unlike the success and error HUDs.
    foundation::RunLoop::main().advance(60);
    EXPECT_EQ(huds(*front).size(), 1u);
}

TEST_F(HudTest, ExplicitViewIsUsedInsteadOfTheWindow) {
    auto panel = ui::View::create(ui::Rect::make(0, 0, 100, 100));
    front->addSubview(panel);
    app::HUD::showError("失败", panel);
    // panel is a subview of front and huds() looks only at direct subviews, so finding the HUD on
    // panel and not on front shows the given view was used.
    ASSERT_EQ(huds(*panel).size(), 1u);
    EXPECT_TRUE(huds(*front).empty());
    auto icon = iconOf(*huds(*panel)[0]);
    ASSERT_TRUE(icon);
    EXPECT_TRUE(samePicture(*icon, *hudPicture("error.png")));
}

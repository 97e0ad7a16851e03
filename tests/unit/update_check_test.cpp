// The update check: reading the descriptor, comparing versions as text,
// the message, the alert's buttons and style, the review flag, and checks
// while an alert shows; then the whole road against real servers on
// 127.0.0.1 (a newer version, a server that never answers, a delegate gone
// before the reply).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>

#include "AppTestSupport.h"
#include "HttpTestSupport.h"
#include "app/UpdateDescriptor.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/StyledAlertView.h"

using app::UpdateDescriptor;
using foundation::RunLoop;
using ui::StyledAlertView;

namespace {

constexpr double kDeadline = 30;

std::string descriptorXML(const std::string& updateBody, const std::string& root = "quorlin") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><" + root + "><update>" + updateBody +
           "</update></" + root + ">";
}

// ---- Reading rules ----

struct ReadCase {
    const char* name;
    std::string data;
    UpdateDescriptor expected;
};

void PrintTo(const ReadCase& c, std::ostream* out) {
    *out << c.name;
}

UpdateDescriptor fields(std::string version, std::string minversion, std::string url,
                        std::string title, std::string text, std::string button1) {
    return {std::move(version), std::move(minversion), std::move(url),
            std::move(title),   std::move(text),       std::move(button1)};
}

const UpdateDescriptor kDefaults;

class DescriptorReadingTest : public testing::TestWithParam<ReadCase> {};

TEST_P(DescriptorReadingTest, GivesTheFields) {
    const ReadCase& c = GetParam();
    UpdateDescriptor read = UpdateDescriptor::read(c.data);
    EXPECT_EQ(read.version, c.expected.version);
    EXPECT_EQ(read.minversion, c.expected.minversion);
    EXPECT_EQ(read.url, c.expected.url);
    EXPECT_EQ(read.title, c.expected.title);
    EXPECT_EQ(read.text, c.expected.text);
    EXPECT_EQ(read.button1, c.expected.button1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DescriptorReadingTest,
    testing::Values(
        ReadCase{"everyField",
                 descriptorXML(R"(<version value="2.1"/><minversion value="1.5"/>)"
                               R"(<url value="http://x.example/get?a=1"/><title>新</title>)"
                               R"(<text>line</text><button1 value="Go"/>)"),
                 fields("2.1", "1.5", "http://x.example/get?a=1", "新", "line", "Go")},
        ReadCase{"anyRootName", descriptorXML(R"(<version value="3"/>)", "whatever"),
                 fields("3", "1.0", "", "有新版本可以用了", "", "马上去更新")},
        ReadCase{"elementsWithoutTheirAttributeOrTextAreEmpty",
                 descriptorXML("<version/><minversion/><url/><title/><text></text><button1/>"),
                 fields("", "", "", "", "", "")},
        ReadCase{"missingElementsTakeTheDefaults", descriptorXML(""), kDefaults},
        ReadCase{"noXml", "this is no XML", kDefaults}, ReadCase{"empty", "", kDefaults},
        ReadCase{"truncated", "<a><update><version value=\"9\"/>", kDefaults},
        ReadCase{"noUpdateChild", "<a><version value=\"9\"/></a>", kDefaults},
        ReadCase{"updateDeeperThanTheRootsChild",
                 "<a><b><update><version value=\"9\"/></update></b></a>", kDefaults},
        ReadCase{
            "ampersandEntityStaysAsWritten",
            descriptorXML("<text>a&amp;b</text><title>x &lt; y</title>"
                          "<url value=\"http://h/?a=1&amp;b=2\"/>"),
            fields("1.0", "1.0", "http://h/?a=1&amp;b=2", "x &lt; y", "a&amp;b", "马上去更新")},
        ReadCase{"textAroundACommentAndACdataSectionIsWhole",
                 descriptorXML("<title>新<!-- note -->版本</title>"
                               "<text> a<![CDATA[<b>]]>c &amp; d </text>"),
                 fields("1.0", "1.0", "", "新版本", "a<b>c &amp; d", "马上去更新")},
        ReadCase{"whiteSpaceTrimmedFromText",
                 descriptorXML("<title>\n   标题 \t</title><text>  a&amp;b\n</text>"),
                 fields("1.0", "1.0", "", "标题", "a&amp;b", "马上去更新")},
        ReadCase{"attributeValuesAsWritten", descriptorXML(R"(<version value=" 1.1 "/>)"),
                 fields(" 1.1 ", "1.0", "", "有新版本可以用了", "", "马上去更新")},
        ReadCase{"firstOfTheExactName",
                 descriptorXML(R"(<Version value="8"/><version value="2"/><version value="3"/>)"),
                 fields("2", "1.0", "", "有新版本可以用了", "", "马上去更新")},
        ReadCase{"otherAttributeOnly", descriptorXML(R"(<version val="2"/>)"),
                 fields("", "1.0", "", "有新版本可以用了", "", "马上去更新")}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// ---- Versions and message ----

TEST(UpdateVersionTest, ComparedAsPlainText) {
    struct Case {
        const char* version;
        const char* other;
        bool after;
    } cases[] = {
        {"1.0", "1.0", false},  {"1.10", "1.2", false}, {"1.2", "1.10", true},
        {"1.10", "1.9", false}, {"1.0.1", "1.0", true}, {"1.0", "1.0.1", false},
        {"", "1.0", false},     {"1.0", "", true},      {"2.0", "10.0", true},
        {"1.0b", "1.0B", true}, {"１.0", "9.9", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(app::versionSortsAfter(c.version, c.other), c.after)
            << c.version << " after " << c.other;
}

TEST(UpdateMessageTest, PiecesEachEndWithALineBreak) {
    EXPECT_EQ(app::updateMessage("a&amp;b"), "a\nb\n");
    EXPECT_EQ(app::updateMessage(""), "\n");
    EXPECT_EQ(app::updateMessage("one"), "one\n");
    EXPECT_EQ(app::updateMessage("&amp;"), "\n\n");
    EXPECT_EQ(app::updateMessage("a&amp;&amp;b&amp;"), "a\n\nb\n\n");
    EXPECT_EQ(app::updateMessage("a&b&amp"), "a&b&amp\n");
}

// ---- The evaluation on the main thread ----

class UpdateCheckTest : public testing_support::AppTest {
protected:
    // Starts the server and makes it the update server, `root` its path
    // prefix; the check then runs on real time.
    static void useUpdateServer(testing_support::LocalHttpServer& server,
                                const std::string& root = "") {
        server.start();
        app::config().updateServer = server.url(root);
        RunLoop::main().useRealClock();
    }

    void SetUp() override {
        AppTest::SetUp();
        launch();
        foundation::Log::clear();
    }
    void TearDown() override {
        // The launch's own check (refused at once) must be over before the
        // next test's clock starts.
        foundation::GlobalQueue::defaultPriority().waitIdle();
        AppTest::TearDown();
    }
    static std::shared_ptr<StyledAlertView> onlyAlert() {
        auto alerts = StyledAlertView::visibleAlerts();
        EXPECT_EQ(alerts.size(), 1u);
        return alerts.empty() ? nullptr : alerts.front();
    }
};

struct EvaluationCase {
    const char* name;
    const char* installed;
    std::string data;
    int buttons;  // 0: no alert
};

void PrintTo(const EvaluationCase& c, std::ostream* out) {
    *out << c.name;
}

class UpdateEvaluationTest : public UpdateCheckTest,
                             public testing::WithParamInterface<EvaluationCase> {};

TEST_P(UpdateEvaluationTest, ShowsTheAlertOnlyForALaterVersion) {
    const EvaluationCase& c = GetParam();
    app::config().bundleVersion = c.installed;
    delegate->fetchedUpdateInfo(c.data);
    auto alerts = StyledAlertView::visibleAlerts();
    if (c.buttons == 0) {
        EXPECT_TRUE(alerts.empty());
        EXPECT_FALSE(app::gUpdateAlertShowing);
        return;
    }
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_TRUE(app::gUpdateAlertShowing);
    ASSERT_EQ(alerts[0]->buttonCount(), static_cast<std::size_t>(c.buttons));
    EXPECT_EQ(alerts[0]->buttonKind(0), StyledAlertView::ButtonKind::Default);
    if (c.buttons == 2) {
        EXPECT_EQ(alerts[0]->buttonTitle(1), "下次再说");
        EXPECT_EQ(alerts[0]->buttonKind(1), StyledAlertView::ButtonKind::Cancel);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateEvaluationTest,
    testing::Values(
        EvaluationCase{"sameVersion", "1.0", descriptorXML(R"(<version value="1.0"/>)"), 0},
        EvaluationCase{"oneTenSortsBeforeOneTwo", "1.2",
                       descriptorXML(R"(<version value="1.10"/>)"), 0},
        EvaluationCase{"olderVersion", "1.1", descriptorXML(R"(<version value="1.0.9"/>)"), 0},
        EvaluationCase{"installedEqualToMinversion", "1.0",
                       descriptorXML(R"(<version value="1.1"/><minversion value="1.0"/>)"), 1},
        EvaluationCase{"installedBeforeMinversion", "1.0",
                       descriptorXML(R"(<version value="1.1"/><minversion value="1.05"/>)"), 1},
        EvaluationCase{"installedAfterMinversion", "1.1",
                       descriptorXML(R"(<version value="1.2"/><minversion value="1.0"/>)"), 2},
        EvaluationCase{"noMinversionAndInstalledAfterOnePointZero", "1.1",
                       descriptorXML(R"(<version value="1.2"/>)"), 2},
        EvaluationCase{"noMinversionAndInstalledOnePointZero", "1.0",
                       descriptorXML(R"(<version value="1.2"/>)"), 1},
        EvaluationCase{"emptyMinversion", "1.0",
                       descriptorXML(R"(<version value="1.2"/><minversion/>)"), 2},
        EvaluationCase{"emptyVersion", "1.0", descriptorXML("<version/>"), 0},
        EvaluationCase{"longerTextBeginningWithTheInstalled", "1.0",
                       descriptorXML(R"(<version value="1.0.1"/>)"), 1},
        EvaluationCase{"noXmlAndInstalledBeforeTheDefault", "0.9", "garbage", 1},
        EvaluationCase{"noXmlAndInstalledOnePointZero", "1.0", "garbage", 0},
        EvaluationCase{"noUpdateChild", "1.1", "<a><b/></a>", 0}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(UpdateCheckTest, AnyReplyEndsTheReviewStateOnce) {
    ASSERT_TRUE(app::gInReview);
    EXPECT_FALSE(foundation::UserDefaults::standard().objectForKey("vemkoreviewed"));
    delegate->fetchedUpdateInfo("not a descriptor at all");
    EXPECT_FALSE(app::gInReview);
    EXPECT_EQ(foundation::UserDefaults::standard().stringForKey("vemkoreviewed"), "1");
    EXPECT_TRUE(StyledAlertView::visibleAlerts().empty());

    // Already clear: nothing more is written.
    foundation::UserDefaults::standard().setObject("vemkoreviewed", "changed elsewhere");
    delegate->fetchedUpdateInfo("");
    EXPECT_EQ(foundation::UserDefaults::standard().stringForKey("vemkoreviewed"),
              "changed elsewhere");
}

TEST_F(UpdateCheckTest, TheAlertCarriesTheDescriptorsTextsAndTheStyle) {
    delegate->fetchedUpdateInfo(
        descriptorXML(R"(<version value="2.0"/><title> 新版本 </title><text>a&amp;b</text>)"
                      R"(<button1 value="更新"/><url value="http://get.example/"/>)"));
    auto alert = onlyAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "新版本");
    EXPECT_EQ(alert->message(), "a\nb\n");
    EXPECT_EQ(alert->buttonTitle(0), "更新");
    EXPECT_EQ(alert->titleColor, ui::Color::rgb(0, 0, 0, 1));
    EXPECT_EQ(alert->titleFont, graphics::Font::systemFont(18));
    EXPECT_NEAR(alert->messageColor.red, 0.3765, 1e-4);
    EXPECT_EQ(alert->messageColor.red, alert->messageColor.green);
    EXPECT_EQ(alert->messageColor.red, alert->messageColor.blue);
    EXPECT_EQ(alert->messageColor.alpha, 1);
    EXPECT_EQ(alert->messageFont, graphics::Font::systemFont(12));
    EXPECT_EQ(alert->buttonFont, graphics::Font::systemFont(14));
    EXPECT_EQ(alert->cornerRadius, 10);
    EXPECT_EQ(alert->transitionStyle, StyledAlertView::Transition::Bounce);
    EXPECT_EQ(alert->alertAppearance().shadowRadius, 20);
    EXPECT_EQ(alert->alertAppearance().viewBackgroundColor, ui::Color::white());
}

TEST_F(UpdateCheckTest, NoTextGivesAMessageOfOneLineBreak) {
    delegate->fetchedUpdateInfo(descriptorXML(R"(<version value="2.0"/>)"));
    auto alert = onlyAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "\n");
    EXPECT_EQ(alert->title(), "有新版本可以用了");
    EXPECT_EQ(alert->buttonTitle(0), "马上去更新");
}

struct PressCase {
    const char* name;
    std::size_t button;
    const char* url;
    const char* opened;  // nothing when no address opens
    bool postponed;
};

void PrintTo(const PressCase& c, std::ostream* out) {
    *out << c.name;
}

class UpdateButtonTest : public UpdateCheckTest, public testing::WithParamInterface<PressCase> {};

TEST_P(UpdateButtonTest, EachButtonClearsTheFlagAndDoesItsOwnPart) {
    const PressCase& c = GetParam();
    app::config().bundleVersion = "1.1";
    delegate->fetchedUpdateInfo(
        descriptorXML(std::string(R"(<version value="2.0"/><url value=")") + c.url + "\"/>"));
    auto alert = onlyAlert();
    ASSERT_TRUE(alert);
    ASSERT_EQ(alert->buttonCount(), 2u);
    ASSERT_TRUE(app::gUpdateAlertShowing);
    // A tap on the button where the window shows it.
    ui::Rect frame = alert->buttonFrameInWindow(c.button);
    ui::Application::shared().tap(
        {frame.minX() + frame.width() / 2, frame.minY() + frame.height() / 2});
    EXPECT_FALSE(app::gUpdateAlertShowing);
    const auto& opened = ui::Application::shared().openedURLs();
    if (c.opened) {
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0], c.opened);
    } else {
        EXPECT_TRUE(opened.empty());
    }
    EXPECT_EQ(logCount("next Clicked"), c.postponed ? 1 : 0);
    // The alert fades out and leaves the window.
    RunLoop::main().advance(StyledAlertView::kDismissDuration);
    EXPECT_TRUE(StyledAlertView::visibleAlerts().empty());
    EXPECT_FALSE(alert->superview());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateButtonTest,
    testing::Values(PressCase{"updateOpensTheAddress", 0, "http://get.example/app",
                              "http://get.example/app", false},
                    PressCase{"updateWithAnEmptyAddressOpensNothing", 0, "", nullptr, false},
                    PressCase{"updateWithAMalformedAddressOpensNothing", 0, "no address", nullptr,
                              false},
                    PressCase{"postponeOpensNothing", 1, "http://get.example/app", nullptr, true}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(UpdateCheckTest, TheAlertBouncesInOnTheClock) {
    delegate->fetchedUpdateInfo(descriptorXML(R"(<version value="2.0"/>)"));
    auto alert = onlyAlert();
    ASSERT_TRUE(alert);
    const struct {
        double t, scale;
    } steps[] = {{0, 0.01}, {0.1, 0.605}, {0.2, 1.2}, {0.25, 1.05}, {0.3, 0.9}, {0.5, 1}, {2, 1}};
    double now = 0;
    for (const auto& step : steps) {
        RunLoop::main().advance(step.t - now);
        now = step.t;
        EXPECT_NEAR(alert->presentationScale(), step.scale, 1e-9) << "at " << step.t;
    }
    // Easing out: past the midpoint of the last stretch already.
    EXPECT_GT(StyledAlertView::bounceScale(0.4), 0.95);
}

TEST_F(UpdateCheckTest, TheAlertIsDrawnOverTheWindow) {
    app::config().bundleVersion = "1.1";
    delegate->fetchedUpdateInfo(
        descriptorXML(R"(<version value="2.0"/><text>新版本更快&amp;修复了已知问题</text>)"));
    auto alert = onlyAlert();
    ASSERT_TRUE(alert);
    RunLoop::main().advance(1);
    auto window = delegate->window;
    ui::Rect bounds = window->bounds();
    auto image = testing_support::renderedPicture(*window, static_cast<int>(bounds.width()),
                                                  static_cast<int>(bounds.height()));
    ASSERT_TRUE(image);
    std::filesystem::create_directories("/tmp/shots/update");
    (void)image->writePNG("/tmp/shots/update/update_alert_unit.png");
    ui::Rect panel = alert->panelFrame();
    // Inside the panel near its top edge: the white of the appearance.
    auto inside = image->pixelAt(static_cast<int>(panel.minX() + panel.width() / 2),
                                 static_cast<int>(panel.minY() + 6));
    EXPECT_GT(inside.red, 0.95);
    EXPECT_GT(inside.green, 0.95);
    // Beside the panel: the window dimmed.
    auto beside = image->pixelAt(5, static_cast<int>(bounds.height() - 5));
    EXPECT_LT(beside.red, 0.7);
    // The default button's blue and the cancel button's grey.
    ui::Rect first = alert->buttonFrameInWindow(0), second = alert->buttonFrameInWindow(1);
    auto blue =
        image->pixelAt(static_cast<int>(first.minX() + 4), static_cast<int>(first.minY() + 4));
    auto grey =
        image->pixelAt(static_cast<int>(second.minX() + 4), static_cast<int>(second.minY() + 4));
    EXPECT_GT(blue.blue, 0.9);
    EXPECT_LT(blue.red, 0.2);
    EXPECT_NEAR(grey.red, grey.blue, 0.05);
    EXPECT_GT(grey.red, 0.7);
}

TEST_F(UpdateCheckTest, NoCheckStartsWhileAnAlertShows) {
    testing_support::LocalHttpServer server;
    server.serve("/ios/quorlinapp.xml", descriptorXML(R"(<version value="2.0"/>)"), "text/xml");
    useUpdateServer(server);
    app::gUpdateAlertShowing = true;
    delegate->applicationDidBecomeActive(ui::Application::shared());
    foundation::GlobalQueue::defaultPriority().waitIdle();
    EXPECT_EQ(server.hits(), 0);
    // Once the flag is clear, the next activation checks again.
    app::gUpdateAlertShowing = false;
    delegate->applicationDidBecomeActive(ui::Application::shared());
    EXPECT_TRUE(RunLoop::main().run(kDeadline, [] { return app::gUpdateAlertShowing; }));
    EXPECT_EQ(server.hits(), 1);
}

TEST_F(UpdateCheckTest, ChecksStartedBeforeAnAlertShowsEachRunToTheEnd) {
    testing_support::LocalHttpServer server;
    server.serve("/ios/quorlinapp.xml", descriptorXML(R"(<version value="2.0"/>)"), "text/xml");
    useUpdateServer(server, "/");
    delegate->applicationDidBecomeActive(ui::Application::shared());
    delegate->applicationDidBecomeActive(ui::Application::shared());
    EXPECT_TRUE(RunLoop::main().run(kDeadline,
                                    [] { return StyledAlertView::visibleAlerts().size() == 2; }));
    EXPECT_EQ(server.hits(), 2);
}

// ---- The whole road against real servers ----

TEST_F(UpdateCheckTest, ANewerVersionOnTheServerShowsTheTwoButtonAlert) {
    testing_support::LocalHttpServer server;
    server.serve("/ios/quorlinapp.xml",
                 descriptorXML(R"(<version value="1.1"/><minversion value="0.9"/>)"
                               R"(<text>快&amp;稳</text><url value="http://get.example/"/>)"),
                 "text/xml; charset=utf-8");
    useUpdateServer(server);
    ui::Application::shared().becomeActive();
    ASSERT_TRUE(RunLoop::main().run(kDeadline, [] { return app::gUpdateAlertShowing; }));
    auto alert = onlyAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->buttonCount(), 2u);
    EXPECT_EQ(alert->message(), "快\n稳\n");
    EXPECT_EQ(foundation::UserDefaults::standard().stringForKey("vemkoreviewed"), "1");
    // On the disk too, for the next launch.
    std::ifstream file(foundation::UserDefaults::standard().storagePath());
    auto stored = nlohmann::json::parse(file);
    EXPECT_EQ(stored["vemkoreviewed"], "1");
}

TEST_F(UpdateCheckTest, AnErrorPageIsStillAReply) {
    testing_support::LocalHttpServer server;
    server.serve("/ios/quorlinapp.xml", "<html>not found</html>", "text/html", 404);
    useUpdateServer(server);
    delegate->applicationDidBecomeActive(ui::Application::shared());
    ASSERT_TRUE(RunLoop::main().run(kDeadline, [] { return !app::gInReview; }));
    EXPECT_EQ(foundation::UserDefaults::standard().stringForKey("vemkoreviewed"), "1");
    EXPECT_TRUE(StyledAlertView::visibleAlerts().empty());
}

TEST_F(UpdateCheckTest, ASilentServerEndsInNothingWhileTheWindowAnswers) {
    testing_support::SilentPort silent;
    ASSERT_GT(silent.port(), 0);
    app::config().updateServer = silent.url("");
    auto& limits = app::AppDelegate::updateDownloadLimits();
    const auto saved = limits;
    limits.connectTimeoutSeconds = 1;
    limits.totalTimeoutSeconds = 1;
    RunLoop::main().useRealClock();
    delegate->applicationDidBecomeActive(ui::Application::shared());
    limits = saved;

    // The window keeps answering taps and timers while the download waits.
    int ticks = 0;
    std::function<void()> tick = [&] {
        ++ticks;
        ui::Application::shared().tap({200, 400});
        RunLoop::main().schedule(0.05, tick);
    };
    RunLoop::main().schedule(0.05, tick);
    const std::string failure =
        "DataLoader: GET " + silent.url("/ios/quorlinapp.xml") + ": timed out after 1 s";
    auto timedOut = [&] {
        auto lines = foundation::Log::lines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.rfind(failure, 0) == 0; });
    };
    ASSERT_TRUE(RunLoop::main().run(kDeadline, timedOut));
    foundation::GlobalQueue::defaultPriority().waitIdle();
    RunLoop::main().runPending();
    EXPECT_GT(ticks, 3);
    EXPECT_TRUE(StyledAlertView::visibleAlerts().empty());
    EXPECT_FALSE(app::gUpdateAlertShowing);
    // No reply: the review state goes on.
    EXPECT_TRUE(app::gInReview);
    EXPECT_FALSE(foundation::UserDefaults::standard().objectForKey("vemkoreviewed"));
}

TEST_F(UpdateCheckTest, AReplyForADelegateThatIsGoneIsDropped) {
    testing_support::LocalHttpServer server;
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    server.routes().Get("/ios/quorlinapp.xml", [&](const httplib::Request&, httplib::Response& r) {
        std::unique_lock lock(mutex);
        released.wait_for(lock, std::chrono::seconds(30), [&] { return release; });
        r.set_content(descriptorXML(R"(<version value="2.0"/>)"), "text/xml");
    });
    useUpdateServer(server);
    delegate->applicationDidBecomeActive(ui::Application::shared());
    std::weak_ptr<app::AppDelegate> weak = delegate;
    ui::Application::shared().setDelegate(nullptr);
    delegate.reset();
    EXPECT_TRUE(weak.expired()) << "the download holds the delegate";
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    released.notify_all();
    foundation::GlobalQueue::defaultPriority().waitIdle();
    RunLoop::main().runPending();
    EXPECT_FALSE(app::gUpdateAlertShowing);
    EXPECT_TRUE(app::gInReview);
}

}  // namespace

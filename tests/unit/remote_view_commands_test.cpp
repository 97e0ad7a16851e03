// `qrln dump-views` and `qrln tap` as the application receives them: the
// description comes back as one line of JSON, the same as the file written
// at quit; a tap lands where the description says a button is and goes the
// way of a mouse click; anything else is refused and logged, and the
// command line checks the coordinates before sending them.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "shell/CommandLine.h"
#include "shell/RemoteCommands.h"
#include "shell/ViewDump.h"

namespace {

using Json = nlohmann::ordered_json;
using testing_support::RecordingController;

class RemoteViewCommandsTest : public testing_support::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        root = RecordingController::make("root", &journal);
        window = showInWindow(root);
        button = ui::Button::create(ui::ButtonType::Custom, ui::Rect::make(100, 200, 40, 20));
        button->setTitle("Go", ui::ControlState::Normal);
        button->addTarget(ui::ControlEvent::TouchUpInside,
                          [this](ui::Control&, const ui::TouchEvent& event) {
                              taps.push_back(event.allTouches.at(0).locationInWindow);
                          });
        root->view()->addSubview(button);
    }

    // The button's frame as `dump-views` gives it.
    static Json findButton(const Json& view) {
        if (view["class"] == "Button") return view["frame"];
        for (const auto& sub : view["subviews"])
            if (auto found = findButton(sub); !found.is_null()) return found;
        return nullptr;
    }

    std::vector<std::string> journal;
    std::shared_ptr<RecordingController> root;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::Button> button;
    std::vector<ui::Point> taps;
};

TEST_F(RemoteViewCommandsTest, DumpViewsAnswersTheDescriptionOnOneLineAsTheFileHasIt) {
    auto label = ui::Label::create(ui::Rect::make(0, 0, 100, 20));
    // A line break in a text, and bytes that are no UTF-8, cannot break the
    // answer's one line or the JSON.
    label->setText("two\nlines \xff\xfe");
    root->view()->addSubview(label);

    std::string answer = shell::runRemoteCommand("dump-views");
    ASSERT_EQ(answer.rfind("ok {", 0), 0u) << answer.substr(0, 200);
    EXPECT_EQ(answer.find('\n'), std::string::npos);
    auto described = Json::parse(answer.substr(3), nullptr, false);
    ASSERT_FALSE(described.is_discarded()) << answer;
    ASSERT_EQ(described["windows"].size(), 1u);
    EXPECT_EQ(described["windows"][0]["rootViewController"]["class"], "RecordingController");
    ASSERT_EQ(described["controllers"].size(), 1u);
    EXPECT_EQ(described["controllers"][0]["class"], "RecordingController");
    EXPECT_EQ(findButton(described["windows"][0]), Json::parse("[100, 200, 40, 20]"));

    std::string file = dataDir + "/views.json";
    ASSERT_TRUE(shell::writeScreenDescription(file));
    std::ifstream in(file);
    std::stringstream written;
    written << in.rdbuf();
    EXPECT_EQ(Json::parse(written.str()), described);
}

TEST_F(RemoteViewCommandsTest, TapLandsWhereTheDescriptionPutsTheButton) {
    auto described = Json::parse(shell::runRemoteCommand("dump-views").substr(3));
    auto frame = findButton(described["windows"][0]);
    ASSERT_TRUE(frame.is_array());
    double x = frame[0].get<double>() + frame[2].get<double>() / 2;
    double y = frame[1].get<double>() + frame[3].get<double>() / 2;

    EXPECT_EQ(shell::runRemoteCommand("tap " + std::to_string(x) + " " + std::to_string(y)), "ok");
    ASSERT_EQ(taps.size(), 1u);
    EXPECT_EQ(taps[0], (ui::Point{120, 210}));

    // Beside the button: the screen under it takes the touch, as a click.
    EXPECT_EQ(shell::runRemoteCommand("tap 10 300.5"), "ok");
    EXPECT_EQ(taps.size(), 1u);
    EXPECT_EQ(root->touched, (std::vector<ui::Point>{{10, 300.5}}));
}

TEST_F(RemoteViewCommandsTest, MalformedRequestsAreRefusedAndLogged) {
    struct Case {
        std::string line;
        std::string answer;
    };
    const std::string tapError = "error: tap takes two numbers, X and Y in window points";
    const Case cases[] = {
        {"tap", tapError},
        {"tap 120", tapError},
        {"tap 120 ", tapError},
        {"tap a b", tapError},
        {"tap 120 210 5", tapError},
        {"tap 120  210", tapError},
        {"tap 120px 210", tapError},
        {"tap nan 210", tapError},
        {"tap 120 inf", tapError},
        {"tap 1e999 210", tapError},
        {"tap " + std::string(100000, '1') + " 2", tapError},
        {"dump-views now", "error: dump-views takes no argument"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.substr(0, 40));
        foundation::Log::clear();
        EXPECT_EQ(shell::runRemoteCommand(c.line), c.answer);
        auto lines = foundation::Log::lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_LT(lines[0].size(), 600u) << "logged cut short";
    }
    EXPECT_TRUE(taps.empty());
    EXPECT_TRUE(root->touched.empty());
}

TEST(RemoteViewCommandLine, DumpViewsAndTapTakeOnlyTheDataDirectory) {
    struct Case {
        std::vector<std::string> arguments;
        bool valid;
        shell::Command command;
        double x, y;
    };
    using shell::Command;
    const Case cases[] = {
        {{"dump-views"}, true, Command::DumpViews, 0, 0},
        {{"dump-views", "--data-dir", "/tmp/d"}, true, Command::DumpViews, 0, 0},
        {{"tap", "120", "210.5"}, true, Command::Tap, 120, 210.5},
        {{"tap", "-3", "4e1", "--data-dir=/tmp/d"}, true, Command::Tap, -3, 40},
        {{"tap"}, false, Command::Tap, 0, 0},
        {{"tap", "120"}, false, Command::Tap, 0, 0},
        {{"tap", "120", "y"}, false, Command::Tap, 0, 0},
        {{"tap", "nan", "1"}, false, Command::Tap, 0, 0},
        {{"tap", " 1", "2"}, false, Command::Tap, 0, 0},
        {{"tap", "1", "2", "3"}, false, Command::Tap, 0, 0},
        {{"dump-views", "now"}, false, Command::DumpViews, 0, 0},
        {{"dump-views", "--log", "/tmp/l"}, false, Command::DumpViews, 0, 0},
        {{"tap", "1", "2", "--dump-views", "/tmp/v"}, false, Command::Tap, 0, 0},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const auto& argument : c.arguments) shown += argument + " ";
        SCOPED_TRACE(shown);
        auto parsed = shell::parseCommandLine(c.arguments);
        ASSERT_EQ(parsed.options.has_value(), c.valid) << parsed.error;
        if (!c.valid) {
            EXPECT_FALSE(parsed.error.empty());
            continue;
        }
        EXPECT_EQ(parsed.options->command, c.command);
        EXPECT_EQ(parsed.options->tapX, c.x);
        EXPECT_EQ(parsed.options->tapY, c.y);
    }
}

}  // namespace

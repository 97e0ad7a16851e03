// What `qrln push` and `qrln open-url` reach in the application: the request
// line's verbs, the push payload's checks before the application is handed
// it, and the command line's "-" for standard input. Answers never repeat a
// request, and refused requests are logged cut short.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "platform/foundation/JsonText.h"
#include "shell/CommandLine.h"
#include "shell/ControlProtocol.h"
#include "shell/PushPayload.h"
#include "shell/RemoteCommands.h"

namespace {

// Records what the system hands the application.
class RemoteDelegate : public ui::ApplicationDelegate {
public:
    void applicationDidReceiveRemoteNotification(ui::Application&,
                                                 const ui::Dictionary& payload) override {
        pushes.push_back(payload.dump());
    }
    bool applicationOpenURL(ui::Application&, const foundation::URL& url,
                            const ui::Dictionary&) override {
        urls.push_back(url.absoluteString());
        return url.scheme() == "qrlnpay";
    }
    std::vector<std::string> pushes;
    std::vector<std::string> urls;
};

// `depth` objects, one inside the other.
std::string nestedObjects(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "{\"a\":";
    text += "1";
    text.append(static_cast<std::size_t>(depth), '}');
    return text;
}

constexpr std::size_t kLoggedLineLimit = 600;  // the excerpt and the words around it

class RemoteCommandsTest : public testing_support::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        delegate = std::make_shared<RemoteDelegate>();
        ui::Application::shared().setDelegate(delegate);
    }
    std::shared_ptr<RemoteDelegate> delegate;
};

TEST_F(RemoteCommandsTest, AnswersNeverRepeatTheRequest) {
    struct Case {
        std::string name;
        std::string line;
        std::string answer;
        std::size_t pushes;
        std::size_t urls;
    };
    const std::string huge(900 * 1024, 'z');
    const Case cases[] = {
        {"push", R"(push {"url":"http://127.0.0.1/a","title":"T"})", "ok", 1, 0},
        {"push of no JSON", "push {not json", "error: the payload is not valid JSON", 0, 0},
        {"push of an array", "push [1,2]", "error: the payload must be a JSON object", 0, 0},
        {"push of nothing", "push", "error: the payload is not valid JSON", 0, 0},
        {"push 64 levels deep", "push " + nestedObjects(64), "ok", 1, 0},
        {"push 65 levels deep", "push " + nestedObjects(65),
         "error: the payload is nested deeper than 64 levels", 0, 0},
        {"push 60,000 levels deep", "push " + nestedObjects(60000),
         "error: the payload is nested deeper than 64 levels", 0, 0},
        {"push 60,000 open brackets", "push " + std::string(60000, '['),
         "error: the payload is nested deeper than 64 levels", 0, 0},
        {"open-url handled", "open-url qrlnpay://result?x=1", "ok handled", 0, 1},
        {"open-url not handled", "open-url https://example.com/", "ok not handled", 0, 1},
        {"open-url of no URL", "open-url just words", "error: not a URL", 0, 0},
        {"open-url of nothing", "open-url", "error: no URL", 0, 0},
        {"unknown", "fly away",
         "error: unknown request (known: push, open-url, dump-views, tap, open-page)", 0, 0},
        {"unknown and huge", huge,
         "error: unknown request (known: push, open-url, dump-views, tap, open-page)", 0, 0},
        {"unknown, huge, after a verb", "pushy " + huge,
         "error: unknown request (known: push, open-url, dump-views, tap, open-page)", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        delegate->pushes.clear();
        delegate->urls.clear();
        EXPECT_EQ(shell::runRemoteCommand(c.line), c.answer);
        EXPECT_EQ(delegate->pushes.size(), c.pushes);
        EXPECT_EQ(delegate->urls.size(), c.urls);
    }
}

TEST_F(RemoteCommandsTest, RefusedRequestsAreLoggedCutShort) {
    struct Case {
        std::string name;
        std::string line;
        std::string logged;  // a piece of the one log line
    };
    const std::string body(1 << 20, 'q');
    const Case cases[] = {
        {"unknown", body, "control: unknown request: qqq"},
        {"no JSON", "push {" + body, "control: push payload is not valid JSON"},
        {"no object", "push \"" + body + "\"", "control: push payload is not a JSON object"},
        {"too deep", "push " + std::string(1 << 20, '['), "nested deeper than 64 levels"},
        {"no URL", "open-url " + body, "control: open-url refused, not a URL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        foundation::Log::clear();
        EXPECT_EQ(shell::runRemoteCommand(c.line).rfind("error: ", 0), 0u);
        auto lines = foundation::Log::lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(c.logged), std::string::npos) << lines[0];
        EXPECT_LT(lines[0].size(), kLoggedLineLimit);
        // The text's full length, after the part that is shown.
        std::size_t argument = c.line.size() - (c.line.find(' ') + 1);
        std::size_t shown = c.line.find(' ') == std::string::npos ? c.line.size() : argument;
        EXPECT_NE(lines[0].find("… (" + std::to_string(shown) + " bytes)"), std::string::npos)
            << lines[0];
    }
}

// The payload's checks on their own (what the fuzz target drives too).
TEST(PushPayload, RefusesDeepNestingBeforeParsing) {
    foundation::Log::setEchoToStderr(false);
    struct Case {
        std::string name;
        std::string text;
        bool accepted;
        std::string error;
    };
    const Case cases[] = {
        {"object", R"({"url":"http://x/","title":"T"})", true, ""},
        {"64 arrays in an object", "{\"a\":" + std::string(63, '[') + std::string(63, ']') + "}",
         true, ""},
        {"65 arrays in an object", "{\"a\":" + std::string(64, '[') + std::string(64, ']') + "}",
         false, "the payload is nested deeper than 64 levels"},
        {"brackets inside a string do not count", "{\"a\":\"" + std::string(1000, '[') + "\"}",
         true, ""},
        {"deep and broken", std::string(100000, '{'), false,
         "the payload is nested deeper than 64 levels"},
        {"number", "12", false, "the payload must be a JSON object"},
        {"empty", "", false, "the payload is not valid JSON"},
        {"trailing garbage", "{} x", false, "the payload is not valid JSON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto payload = shell::readPushPayload(c.text);
        EXPECT_EQ(payload.ok(), c.accepted) << payload.error();
        EXPECT_EQ(payload.error(), c.error);
    }
}

TEST(RemoteArgument, DashReadsStandardInput) {
    struct Case {
        std::string name;
        std::string argument;
        std::string input;
        std::size_t limit;
        std::string value;  // empty: refused
        std::string error;
    };
    const std::string big(300 * 1024, 'b');  // more than one argument may hold
    const Case cases[] = {
        {"the argument itself", "{}", "ignored", 16, "{}", ""},
        {"standard input", "-", "{\"a\":1}\n", 16, "{\"a\":1}", ""},
        {"line breaks and blanks at its end", "-", "x y\r\n \t\n", 16, "x y", ""},
        {"longer than an argument", "-", big, big.size(), big, ""},
        {"exactly the limit and a line break", "-", std::string(16, 'a') + "\n", 16,
         std::string(16, 'a'), ""},
        {"past the limit", "-", std::string(17, 'a'), 16, "",
         "standard input holds more than 16 bytes"},
        {"far past the limit", "-", big, 16, "", "standard input holds more than 16 bytes"},
        {"nothing", "-", "", 16, "", "nothing on standard input"},
        {"blanks only", "-", " \n", 16, "", "nothing on standard input"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto parsed = shell::parseCommandLine({"push", c.argument, "--data-dir", "/tmp/x"});
        ASSERT_TRUE(parsed.options) << parsed.error;
        std::istringstream input(c.input);
        auto argument = shell::remoteArgument(*parsed.options, input, c.limit);
        EXPECT_EQ(argument.valueOr(""), c.value);
        EXPECT_EQ(argument.error(), c.error);
    }
}

}  // namespace

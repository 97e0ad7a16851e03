// The load decision of a web container and the page command table: which
// loads are refused, which commands run, with which parameters, and what
// each does to the container.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "CommandChannelSupport.h"
#include "web/PageCommands.h"

using namespace testing_support;
using Nav = ui::NavigationType;

namespace {

const Nav kAllTypes[] = {Nav::LinkClicked, Nav::FormSubmitted,   Nav::BackForward,
                         Nav::Reload,      Nav::FormResubmitted, Nav::Other};

}  // namespace

TEST_F(CommandChannelTest, DecisionRefusesCommandsReloadsLinksAndReadsTouches) {
    struct Case {
        const char* what;
        std::string url;
        Nav type;
        bool longPress;
        bool allowed;
        bool loadsAgain;  // the container's web view loads the same address
        bool touchStart;  // the touch protocol saw a start
    };
    const Case cases[] = {
        {"a command", "qrlncall://app_share_refresh", Nav::Other, false, false, false, false},
        {"a clicked command", "qrlncall://app_share_refresh", Nav::LinkClicked, false, false, false,
         false},
        {"an unknown command", "qrlncall://nothing?p=%7B%7D", Nav::Other, false, false, false,
         false},
        {"the scheme in capitals is no command", "QRLNCALL://app_share_refresh", Nav::Other, false,
         true, false, false},
        {"a clicked link", "http://127.0.0.1:9/next", Nav::LinkClicked, false, true, true, false},
        {"a submitted form", "http://127.0.0.1:9/next", Nav::FormSubmitted, false, true, false,
         false},
        {"back or forward", "http://127.0.0.1:9/next", Nav::BackForward, false, true, false, false},
        {"a reload", "http://127.0.0.1:9/next", Nav::Reload, false, true, false, false},
        {"a resubmitted form", "http://127.0.0.1:9/next", Nav::FormResubmitted, false, true, false,
         false},
        {"another load", "http://127.0.0.1:9/next", Nav::Other, false, true, false, false},
        {"a touch with long press off", "mirvatolsenweb:touch:start:10:20", Nav::Other, false, true,
         false, false},
        {"a touch with long press on", "mirvatolsenweb:touch:start:10:20", Nav::Other, true, false,
         false, true},
        {"a clicked touch URL is a link (not loaded again: no web page)",
         "mirvatolsenweb:touch:start:10:20", Nav::LinkClicked, true, true, false, false},
        {"the touch scheme alone", "mirvatolsenweb", Nav::Other, true, true, false, false},
        {"another scheme", "other:touch:start:10:20", Nav::Other, true, true, false, false},
        {"a web page with long press on", "http://127.0.0.1:9/next", Nav::Other, true, true, false,
         false},
        {"second part not touch", "mirvatolsenweb:tap:start:10:20", Nav::Other, true, false, false,
         false},
        {"an empty second part", "mirvatolsenweb:", Nav::Other, true, false, false, false},
        {"touch alone", "mirvatolsenweb:touch", Nav::Other, true, false, false, false},
        {"a start without y", "mirvatolsenweb:touch:start:10", Nav::Other, true, false, false,
         false},
        {"a start without a point", "mirvatolsenweb:touch:start", Nav::Other, true, false, false,
         false},
        {"an unknown touch", "mirvatolsenweb:touch:wiggle", Nav::Other, true, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto& engine = engineOf(*root);
        root->mblongclickSave = c.longPress;
        root->gesState = 7;  // no touch state of its own: any change shows
        int reloads = engine.reloadCount();
        auto loaded = engine.loadedURLs().size();
        foundation::Log::clear();

        EXPECT_EQ(send(c.url, c.type), c.allowed);

        auto lines = foundation::Log::lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), c.url);  // every decision logs the address first
        ASSERT_EQ(engine.loadedURLs().size(), loaded + (c.loadsAgain ? 1 : 0));
        if (c.loadsAgain) {
            EXPECT_EQ(engine.loadedURLs().back(), c.url);
        }
        EXPECT_EQ(logHas("touch start!"), c.touchStart);
        EXPECT_EQ(root->gesState, c.touchStart ? 0u : 7u);
        bool refresh = c.url == "qrlncall://app_share_refresh";
        EXPECT_EQ(engine.reloadCount(), reloads + (refresh ? 1 : 0));
    }
}

TEST_F(CommandChannelTest, EveryCommandURLIsRefusedWhateverTheType) {
    std::vector<std::string> names{"not_a_command", "APP_SHARE_REFRESH", ""};
    for (const auto& command : app::pageCommands()) names.push_back(command.name);
    for (const auto& name : names) {
        for (Nav type : kAllTypes) {
            SCOPED_TRACE(testing::Message() << name << " type " << static_cast<int>(type));
            root->mbShowingShareTileSheet = true;  // no sheets piling up
            EXPECT_FALSE(send(commandURL(name, nlohmann::json::object()), type));
            EXPECT_FALSE(send("qrlncall://" + name + "?p=%ZZ", type));
            EXPECT_FALSE(send("qrlncall://" + name, type));
        }
    }
}

// A page's huge command or touch URL once held the window while it was
// parsed: past the limit it is refused before anything reads it.
TEST_F(CommandChannelTest, OversizedCommandAndTouchURLsAreRefusedUnread) {
    const std::size_t limit = app::WebViewController::kMaxChannelURLBytes;
    const std::string refresh = "qrlncall://app_share_refresh?p=";
    const std::string copy = "qrlncall://app_share_copyLink?p=";
    const std::string touch = "mirvatolsenweb:touch:start:10:20";
    // A URL of exactly `size` bytes: `start`, then `fill` to make up the rest
    // (a JSON object when `json` says so: `start` then opens its string).
    auto sized = [](std::string start, std::size_t size, char fill, bool json = false) {
        std::string end = json ? foundation::percentEncode("\"}") : "";
        start.append(size - start.size() - end.size(), fill);
        return start + end;
    };
    const std::string copied = foundation::percentEncode("{\"url\":\"");
    struct Case {
        const char* what;
        std::string url;
        bool refused;  // with the refusal line, and nothing of it carried out
        bool allowed;
    };
    const Case cases[] = {
        {"a 2 MB command that is no JSON", sized(refresh, 2 * limit, 'x'), true, false},
        {"a 2 MB command that is valid JSON", sized(copy + copied, 2 * limit, 'a', true), true,
         false},
        {"a 2 MB touch", sized(touch, 2 * limit, '0'), true, false},
        {"a command of just the limit", sized(refresh, limit, 'x'), false, false},
        {"a 2 MB web address loads", sized("http://127.0.0.1:9/?q=", 2 * limit, 'x'), false, true},
    };
    root->mblongclickSave = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui::Pasteboard::general().reset();
        for (auto& alert : ui::AlertView::visibleAlerts()) alert->removeFromSuperview();
        int reloads = engineOf(*root).reloadCount();
        foundation::Log::clear();

        EXPECT_EQ(send(c.url), c.allowed);

        auto lines = foundation::Log::lines();
        auto said = [&](const std::string& start) {
            return std::any_of(lines.begin(), lines.end(),
                               [&](const std::string& line) { return line.rfind(start, 0) == 0; });
        };
        EXPECT_EQ(said("page channel: refused a URL over the 1048576 bytes a command or touch URL "
                       "may have: " +
                       c.url.substr(0, 40)),
                  c.refused);
        if (!c.refused) {
            bool refreshes = c.url.rfind(refresh, 0) == 0;
            EXPECT_EQ(engineOf(*root).reloadCount(), reloads + (refreshes ? 1 : 0));
            continue;
        }
        EXPECT_FALSE(said("json解析失败"));
        EXPECT_FALSE(said("touch start!"));
        EXPECT_EQ(engineOf(*root).reloadCount(), reloads);
        EXPECT_FALSE(ui::Pasteboard::general().string().has_value());
        EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
    }
}

TEST_F(CommandChannelTest, TableHoldsTheThirteenCommandsInOrder) {
    struct Expect {
        const char* name;
        std::vector<std::string> params;  // "*" after a name: decoded again
    };
    const Expect expected[] = {
        {"app_util_openNewWindow", {"title", "link", "sharebutton*", "longclick"}},
        {"app_util_uploadPic",
         {"uploadCgi*", "callbackWeb", "uploadName", "uploadWidth#", "uploadHeight#"}},
        {"app_share_login", {}},
        {"app_share_refresh", {}},
        {"app_share_shareToWeixin", {"title", "url", "imageUrl", "content"}},
        {"app_share_shareToCircle", {"title", "url", "imageUrl", "content"}},
        {"app_share_copyLink", {"url*"}},
        {"app_share_shareFromPage", {"content*", "url*", "imageUrl*", "title*"}},
        {"app_share_shareImgFromPage", {"imageUrl*"}},
        {"app_share_shareToQQ", {"content*", "url*", "imageUrl*", "title*"}},
        {"app_share_saveImag", {"imageUrl*"}},
        {"app_share_setShareInfo", {"content*", "url*", "imageUrl*", "title*"}},
        {"app_share_orders", {"tansid"}},
    };
    auto table = app::pageCommands();
    ASSERT_EQ(table.size(), std::size(expected));
    for (std::size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(std::string(table[i].name), expected[i].name);
        EXPECT_NE(table[i].perform, nullptr);
        std::vector<std::string> params;
        for (const auto& p : table[i].params)
            params.push_back(std::string(p.name) + (p.decodedAgain ? "*" : "") +
                             (p.kind == app::ParamKind::Integer ? "#" : ""));
        EXPECT_EQ(params, expected[i].params);
        EXPECT_EQ(app::findPageCommand(table[i].name), &table[i]);
    }
    EXPECT_EQ(app::findPageCommand("App_Share_Refresh"), nullptr);
    EXPECT_EQ(app::findPageCommand("app_share_refresh "), nullptr);
}

TEST_F(CommandChannelTest, ArgumentsAreReadByTypeAndDecodedWhereMarked) {
    // Through the table alone, without a web view.
    const auto* copyLink = app::findPageCommand("app_share_copyLink");
    const auto* upload = app::findPageCommand("app_util_uploadPic");
    const auto* weixin = app::findPageCommand("app_share_shareToWeixin");
    ASSERT_TRUE(copyLink && upload && weixin);
    auto parse = [](const nlohmann::json& params) {
        return app::QVZCallbackURL::initWithUrl(
            *foundation::URL::parse("qrlncall://x?p=" + foundation::percentEncode(params.dump())));
    };
    struct TextCase {
        const char* what;
        const app::PageCommand* command;
        nlohmann::json params;
        std::optional<std::string> first;
        std::string log;  // the one line logged, or none
    };
    const TextCase texts[] = {
        {"decoded again",
         copyLink,
         {{"url", "http%3A%2F%2Fa.test%2F%3Fq%3D1"}},
         "http://a.test/?q=1",
         ""},
        {"a + survives both decodings", copyLink, {{"url", "a+b"}}, "a+b", ""},
        {"Chinese decoded again", copyLink, {{"url", "%E4%B8%AD"}}, "中", ""},
        {"not decoded again", weixin, {{"title", "%41"}}, "%41", ""},
        {"absent", copyLink, nlohmann::json::object(), std::nullopt, ""},
        {"malformed on the second decoding",
         copyLink,
         {{"url", "100%"}},
         std::nullopt,
         "app_share_copyLink: parameter \"url\" has a malformed percent escape or is not "
         "UTF-8; taken as absent"},
        {"not UTF-8 on the second decoding",
         copyLink,
         {{"url", "%FF"}},
         std::nullopt,
         "app_share_copyLink: parameter \"url\" has a malformed percent escape or is not "
         "UTF-8; taken as absent"},
        {"a number where text belongs",
         weixin,
         {{"title", 5}},
         std::nullopt,
         "app_share_shareToWeixin: parameter \"title\" is a JSON number, not text; taken as "
         "absent"},
        {"null where text belongs",
         copyLink,
         {{"url", nullptr}},
         std::nullopt,
         "app_share_copyLink: parameter \"url\" is a JSON null, not text; taken as absent"},
        {"an object where text belongs",
         weixin,
         {{"title", {{"a", 1}}}},
         std::nullopt,
         "app_share_shareToWeixin: parameter \"title\" is a JSON object, not text; taken as "
         "absent"},
    };
    for (const auto& c : texts) {
        SCOPED_TRACE(c.what);
        foundation::Log::clear();
        auto arguments = app::readPageCommandArguments(*c.command, parse(c.params));
        ASSERT_EQ(arguments.size(), c.command->params.size());
        EXPECT_EQ(arguments[0].text, c.first);
        auto lines = foundation::Log::lines();
        if (c.log.empty())
            EXPECT_TRUE(lines.empty());
        else
            EXPECT_EQ(lines, std::vector<std::string>{c.log});
    }

    struct IntegerCase {
        nlohmann::json width;
        std::int32_t value;
        bool logged;
    };
    const IntegerCase integers[] = {
        {300, 300, false},
        {"300", 300, false},
        {300.9, 300, false},
        {-300.9, -300, false},
        {"12px", 12, false},
        {"abc", 0, false},
        {1e12, 2147483647, false},
        {-1e12, -2147483647 - 1, false},
        {5000000000u, 2147483647, false},
        {true, 0, true},
        {nullptr, 0, true},
        {nlohmann::json::array(), 0, true},
    };
    for (const auto& c : integers) {
        SCOPED_TRACE(c.width.dump());
        foundation::Log::clear();
        auto arguments = app::readPageCommandArguments(*upload, parse({{"uploadWidth", c.width}}));
        EXPECT_EQ(arguments[3].integer, c.value);
        EXPECT_EQ(arguments[4].integer, 0);  // absent
        EXPECT_EQ(foundation::Log::lines().size(), c.logged ? 1u : 0u);
    }
}

TEST_F(CommandChannelTest, OpenNewWindow) {
    struct Case {
        const char* what;
        nlohmann::json params;
        int layout;
        bool longPress;
    };
    const Case cases[] = {
        {"sharebutton 0", {{"sharebutton", "0"}}, 1, false},
        {"sharebutton 1", {{"sharebutton", "1"}}, 2, false},
        {"sharebutton other", {{"sharebutton", "yes"}}, 2, false},
        {"sharebutton absent", nlohmann::json::object(), 2, false},
        {"sharebutton as a number", {{"sharebutton", 0}}, 2, false},
        {"sharebutton decoded again", {{"sharebutton", "%30"}}, 1, false},
        {"longclick 1", {{"longclick", "1"}}, 2, true},
        {"longclick 0", {{"longclick", "0"}}, 2, false},
        {"longclick not decoded again", {{"longclick", "%31"}}, 2, false},
        {"longclick as a number", {{"longclick", 1}}, 2, false},
    };
    root->strShareTitle = "T";
    root->strShareText = "X";
    root->strShareLink = "L";
    root->strShareImg = "I";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto params = c.params;
        params["title"] = "新窗口";
        params["link"] = "http://127.0.0.1:9/new?a=1";
        ASSERT_FALSE(send(commandURL("app_util_openNewWindow", params)));
        foundation::RunLoop::main().advance(1);
        ASSERT_EQ(navigation()->viewControllers().size(), 2u);
        auto page =
            std::dynamic_pointer_cast<app::WebViewController>(navigation()->topViewController());
        ASSERT_TRUE(page);
        EXPECT_EQ(page->url, "http://127.0.0.1:9/new?a=1");
        EXPECT_EQ(page->strTitle, "新窗口");
        EXPECT_EQ(page->nTitleType, c.layout);
        EXPECT_EQ(page->mblongclickSave, c.longPress);
        EXPECT_EQ(page->strShareTitle, "T");
        EXPECT_EQ(page->strShareText, "X");
        EXPECT_EQ(page->strShareLink, "L");
        EXPECT_EQ(page->strShareImg, "I");
        EXPECT_EQ(engineOf(*page).loadedURLs(),
                  std::vector<std::string>{"http://127.0.0.1:9/new?a=1"});
        navigation()->popViewController(false);
        foundation::RunLoop::main().advance(1);
    }
}

TEST_F(CommandChannelTest, OpenNewWindowIsPushedAnimated) {
    ui::Animator::shared().clearRecords();
    send(commandURL("app_util_openNewWindow", {{"link", "http://127.0.0.1:9/a"}}));
    EXPECT_TRUE(navigation()->isTransitioning());
    foundation::RunLoop::main().advance(1);
    EXPECT_FALSE(navigation()->isTransitioning());
    EXPECT_EQ(navigation()->viewControllers().size(), 2u);
}

TEST_F(CommandChannelTest, UploadPicSetsTheFieldsThenOpensTheGallery) {
    struct Case {
        const char* what;
        nlohmann::json params;
        std::string uploadUrl, callback, name;
        std::uint64_t width, height;
        std::string log;  // a line logged besides the gallery's
    };
    const Case cases[] = {
        {"all given",
         {{"uploadCgi", "http%3A%2F%2F127.0.0.1%3A9%2Fup%3Fa%3D1"},
          {"callbackWeb", "done"},
          {"uploadName", "file"},
          {"uploadWidth", 300},
          {"uploadHeight", "200"}},
         "http://127.0.0.1:9/up?a=1",
         "done",
         "file",
         300,
         200,
         ""},
        {"nothing given", nlohmann::json::object(), "", "", "", 0, 0, ""},
        {"negative sizes",
         {{"uploadWidth", -5}, {"uploadHeight", "-1"}},
         "",
         "",
         "",
         0,
         0,
         "app_util_uploadPic: negative uploadHeight -1 taken as 0"},
        {"callback not decoded again", {{"callbackWeb", "a%20b"}}, "", "a%20b", "", 0, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        root->uploadimgWidth = root->uploadimgHeight = 99;
        foundation::Log::clear();
        EXPECT_FALSE(send(commandURL("app_util_uploadPic", c.params)));
        EXPECT_EQ(root->strUploadUrl, c.uploadUrl);
        EXPECT_EQ(root->strWebcallback, c.callback);
        EXPECT_EQ(root->strUploadName, c.name);
        EXPECT_EQ(root->uploadimgWidth, c.width);
        EXPECT_EQ(root->uploadimgHeight, c.height);
        // The gallery opened: the page was told, the picker is up.
        EXPECT_EQ(engineOf(*root).evaluatedScripts().back(), "javascript:startUploadPopup()");
        ASSERT_TRUE(root->picker_library_);
        EXPECT_EQ(root->presentedViewController(), root->picker_library_);
        // Cancelled, so that the next case opens its own.
        root->picker_library_->cancel();
        foundation::RunLoop::main().advance(1);
        EXPECT_FALSE(root->picker_library_);
        if (!c.log.empty()) {
            EXPECT_TRUE(logHas(c.log));
        }
    }
}

TEST_F(CommandChannelTest, CommandsHandedOnToOtherParts) {
    struct Case {
        const char* what;
        std::string url;
        std::string line;  // what the part it hands on to logs
    };
    const Case cases[] = {
        {"login", "qrlncall://app_share_login", "logonWeixin"},
        {"orders", commandURL("app_share_orders", {{"tansid", "T%41"}}), "startPayment T%41"},
        {"orders without a transaction", "qrlncall://app_share_orders", "startPayment (absent)"},
        {"share to WeChat",
         commandURL("app_share_shareToWeixin", {{"title", "标题%41"},
                                                {"url", "http://a.test/"},
                                                {"imageUrl", "http://a.test/p.png"},
                                                {"content", "内容"}}),
         "sendLinkContent title=\"标题%41\" content=\"内容\" link=\"http://a.test/\" "
         "image=\"http://a.test/p.png\""},
        {"share to Moments",
         commandURL("app_share_shareToCircle", {{"title", "T"}, {"content", "C"}}),
         "sendLinkContentToFriends title=\"T\" content=\"C\" link=(absent) image=(absent)"},
        {"share to Moments, empty title",
         commandURL("app_share_shareToCircle", {{"title", ""}, {"content", "C"}}),
         "sendLinkContentToFriends title=\"C\" content=\"C\" link=(absent) image=(absent)"},
        {"share to Moments, empty title and no content",
         commandURL("app_share_shareToCircle", {{"title", ""}}),
         "sendLinkContentToFriends title=(absent) content=(absent) link=(absent) image=(absent)"},
        {"share to Moments, title absent",
         commandURL("app_share_shareToCircle", {{"content", "C"}}),
         "sendLinkContentToFriends title=(absent) content=\"C\" link=(absent) image=(absent)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        foundation::Log::clear();
        EXPECT_FALSE(send(c.url));
        EXPECT_EQ(logCount(c.line), 1) << testing::PrintToString(foundation::Log::lines());
    }
}

TEST_F(CommandChannelTest, WeixinSharesFillOnlyTheDefaultShareTexts) {
    for (const char* name : {"app_share_shareToWeixin", "app_share_shareToCircle"}) {
        SCOPED_TRACE(name);
        root->strShareTitle = root->strShareText = "";
        root->strShareLink = "L";
        root->strShareImg = "";
        send(commandURL(name, {{"title", "T"}, {"url", "U"}, {"imageUrl", "I"}, {"content", "C"}}));
        EXPECT_EQ(root->strShareTitle, "quorlin神器");
        EXPECT_EQ(root->strShareText, "quorlin神器");
        EXPECT_EQ(root->strShareLink, "L");
        EXPECT_EQ(root->strShareImg, "");
    }
}

TEST_F(CommandChannelTest, Refresh) {
    int before = engineOf(*root).reloadCount();
    EXPECT_FALSE(send("qrlncall://app_share_refresh"));
    EXPECT_FALSE(send("qrlncall://app_share_refresh?p=not-json"));
    EXPECT_EQ(engineOf(*root).reloadCount(), before + 2);
}

TEST_F(CommandChannelTest, UnknownAndUpperCaseNamesDoNothing) {
    root->strShareTitle = "T";
    for (const std::string name : {"APP_SHARE_REFRESH", "App_share_refresh", "app_share_refresh2",
                                   "app_share_setshareinfo", "unknown"}) {
        SCOPED_TRACE(name);
        int reloads = engineOf(*root).reloadCount();
        foundation::Log::clear();
        EXPECT_FALSE(send(commandURL(name, {{"title", "X"}})));
        EXPECT_EQ(engineOf(*root).reloadCount(), reloads);
        EXPECT_EQ(root->strShareTitle, "T");
        EXPECT_EQ(navigation()->viewControllers().size(), 1u);
        EXPECT_TRUE(logHas("no page command named \"" + name + "\""));
    }
}

TEST_F(CommandChannelTest, CopyLink) {
    struct Case {
        const char* what;
        nlohmann::json params;
        std::optional<std::string> copied;  // nothing: no copy and no alert
    };
    const Case cases[] = {
        {"decoded again",
         {{"url", "http%3A%2F%2F127.0.0.1%3A9%2Fa%3Fb%3D%E4%B8%AD"}},
         "http://127.0.0.1:9/a?b=中"},
        {"an empty link", {{"url", ""}}, ""},
        {"absent", nlohmann::json::object(), std::nullopt},
        {"not decodable", {{"url", "%ZZ"}}, std::nullopt},
        {"not text", {{"url", 1}}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui::Pasteboard::general().reset();
        for (auto& alert : ui::AlertView::visibleAlerts()) alert->removeFromSuperview();
        EXPECT_FALSE(send(commandURL("app_share_copyLink", c.params)));
        EXPECT_EQ(ui::Pasteboard::general().string(), c.copied);
        auto alerts = ui::AlertView::visibleAlerts();
        ASSERT_EQ(alerts.size(), c.copied ? 1u : 0u);
        if (!c.copied) continue;
        EXPECT_EQ(alerts[0]->title(), std::nullopt);
        EXPECT_EQ(alerts[0]->message(), std::optional<std::string>("内容已复制到剪切板！"));
        EXPECT_EQ(alerts[0]->buttonTitles(), std::vector<std::string>{"确定"});
    }
}

// Each copy says so, but never in more than one alert at a time.
TEST_F(CommandChannelTest, CopyLinkShowsOneAlertAtATime) {
    for (const char* link : {"http://127.0.0.1:9/a", "http://127.0.0.1:9/b"})
        EXPECT_FALSE(send(commandURL("app_share_copyLink", {{"url", link}})));
    EXPECT_EQ(ui::Pasteboard::general().string(), "http://127.0.0.1:9/b");
    auto alerts = ui::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_TRUE(
        logHas("AlertView: the same alert is already on screen; not shown again: "
               "内容已复制到剪切板！"));

    alerts[0]->dismissWithClickedButtonIndex(0);
    EXPECT_FALSE(send(commandURL("app_share_copyLink", {{"url", "http://127.0.0.1:9/c"}})));
    alerts = ui::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->message(), std::optional<std::string>("内容已复制到剪切板！"));
}

TEST_F(CommandChannelTest, ShareTextCommands) {
    const nlohmann::json given = {{"content", "%E5%86%85%E5%AE%B9"},
                                  {"url", "http%3A%2F%2Fa.test%2F"},
                                  {"imageUrl", "http%3A%2F%2Fa.test%2Fp.png"},
                                  {"title", "T%2BU"}};
    struct Case {
        const char* name;
        bool opensContentSheet;
        const char* posted;  // the share client's record of the post, if any
        int shareFrom;       // nShareFromWhere afterwards (5 untouched)
    };
    const Case cases[] = {
        {"app_share_setShareInfo", false, nullptr, 5},
        {"app_share_shareFromPage", true, nullptr, 0},
        {"app_share_shareToQQ", false,
         "share.post([qq], \"内容\", resource(1, \"http://a.test/p.png\"), qq: link "
         "\"http://a.test/\" title \"T+U\" qqMessageType 0)",
         5},
    };
    auto sheetsOnScreen = [] {
        int count = 0;
        for (const auto& window : ui::Application::shared().windows())
            for (const auto& view : window->rootViewController()->view()->subviews())
                count += std::string(view->className()) == "ShareTileSheet";
        return count;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        root->nShareFromWhere = 5;
        root->mbShowingShareTileSheet = false;
        services::CallRecorder::clear();
        int sheetsBefore = sheetsOnScreen();
        EXPECT_FALSE(send(commandURL(c.name, given)));
        EXPECT_EQ(root->strShareText, "内容");
        EXPECT_EQ(root->strShareLink, "http://a.test/");
        EXPECT_EQ(root->strShareImg, "http://a.test/p.png");
        EXPECT_EQ(root->strShareTitle, "T+U");
        EXPECT_EQ(root->nShareFromWhere, c.shareFrom);
        EXPECT_EQ(sheetsOnScreen() - sheetsBefore, c.opensContentSheet ? 1 : 0);
        EXPECT_EQ(root->mbShowingShareTileSheet, c.opensContentSheet);
        if (c.posted)
            EXPECT_EQ(services::CallRecorder::calls(), std::vector<std::string>{c.posted});
        else
            EXPECT_TRUE(services::CallRecorder::calls().empty());

        // Absent or undecodable texts are emptied, and the defaults fill the
        // title and the text.
        root->mbShowingShareTileSheet = false;
        root->strShareLink = root->strShareImg = "old";
        EXPECT_FALSE(send(commandURL(c.name, {{"title", "%ZZ"}, {"url", 3}})));
        EXPECT_EQ(root->strShareText, "quorlin神器");
        EXPECT_EQ(root->strShareTitle, "quorlin神器");
        EXPECT_EQ(root->strShareLink, "");
        EXPECT_EQ(root->strShareImg, "");
    }
}

TEST_F(CommandChannelTest, SetDefaultShareInfo) {
    struct Case {
        std::string text, title;
        std::string wantText, wantTitle;
    };
    const Case cases[] = {
        {"", "", "quorlin神器", "quorlin神器"},
        {" ", " ", " ", " "},
        {"a", "", "a", "quorlin神器"},
        {"", "b", "quorlin神器", "b"},
    };
    for (const auto& c : cases) {
        root->strShareText = c.text;
        root->strShareTitle = c.title;
        root->strShareLink = root->strShareImg = "";
        root->setDefaultShareInfo();
        EXPECT_EQ(root->strShareText, c.wantText);
        EXPECT_EQ(root->strShareTitle, c.wantTitle);
        EXPECT_EQ(root->strShareLink, "");
        EXPECT_EQ(root->strShareImg, "");
    }
    // Through a command: absent and empty texts are filled, a space is kept.
    send(commandURL("app_share_setShareInfo", {{"content", " "}, {"title", ""}}));
    EXPECT_EQ(root->strShareText, " ");
    EXPECT_EQ(root->strShareTitle, "quorlin神器");
}

TEST_F(CommandChannelTest, ShareImgFromPageOpensTheImageSheetUnlessOneIsUp) {
    root->gesState = 2;  // the touch state does not matter here
    EXPECT_FALSE(send(
        commandURL("app_share_shareImgFromPage", {{"imageUrl", "http%3A%2F%2Fa.test%2Fp.png"}})));
    EXPECT_EQ(root->strShareImg, "http://a.test/p.png");
    EXPECT_EQ(root->strShareTitle, "quorlin神器");
    EXPECT_EQ(root->strShareText, "quorlin神器");
    EXPECT_TRUE(root->mbShowingShareTileSheet);
    EXPECT_EQ(root->nShareFromWhere, 1);
    EXPECT_EQ(imageSheetsOnScreen(), 1u);

    // While a sheet is up: only the picture address (and the defaults).
    root->nShareFromWhere = 0;
    root->strShareTitle = "";
    EXPECT_FALSE(send(commandURL("app_share_shareImgFromPage", {{"imageUrl", "second"}})));
    EXPECT_EQ(root->strShareImg, "second");
    EXPECT_EQ(root->strShareTitle, "quorlin神器");
    EXPECT_EQ(root->nShareFromWhere, 0);
    EXPECT_EQ(imageSheetsOnScreen(), 1u);
}

// The search screen end to end on the demo, with the real window under Xvfb:
// a real click on the start page's search button opens the search screen
// with the keyboard on its field, typed keys (xdotool) fill the field, the
// return key searches the demo's API, and the screenshot shows the results.
// A second launch on the same data shows the stored keyword in history mode;
// a click on its row searches again. The screen is read back through
// `qrln dump-views`.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "SearchScreen.h"

namespace {

using namespace e2e;

const char* const kKeyword = "神器";

bool hasLabel(const Json& dump, const std::string& text) {
    return !viewsWhere(dump, [&](const Json& view) {
                return textOf(view, "class") == "Label" && textOf(view, "text") == text &&
                       !view.value("hidden", false);
            }).empty();
}

// The visible table's row count; nothing when no table shows.
std::optional<long> tableRows(const Json& dump) {
    for (const auto& table : viewsOfClass(dump, "TableView"))
        if (!table.value("hidden", true) && table["rowsPerSection"].size() == 1)
            return table["rowsPerSection"][0].get<long>();
    return std::nullopt;
}

// One pixel of a PNG in points of the screen (scale 2), as 0xRRGGBB.
std::optional<unsigned> pixelAt(const fs::path& png, double x, double y) {
    GError* error = nullptr;
    GdkPixbuf* picture = gdk_pixbuf_new_from_file(png.c_str(), &error);
    if (!picture) {
        if (error) g_error_free(error);
        return std::nullopt;
    }
    int px = static_cast<int>(x * 2), py = static_cast<int>(y * 2);
    std::optional<unsigned> colour;
    if (px < gdk_pixbuf_get_width(picture) && py < gdk_pixbuf_get_height(picture)) {
        const guchar* row = gdk_pixbuf_get_pixels(picture) + py * gdk_pixbuf_get_rowstride(picture);
        const guchar* p = row + px * gdk_pixbuf_get_n_channels(picture);
        colour = (unsigned{p[0]} << 16) | (unsigned{p[1]} << 8) | p[2];
    }
    g_object_unref(picture);
    return colour;
}

class SearchEndToEnd : public SearchScreenTest {
protected:
    std::unique_ptr<Child> startDemo(const fs::path& screenshot) {
        auto app = launchDemo(logFile(), "app" + std::to_string(++runs_),
                              {"--quit-after", "180", "--screenshot", screenshot.string()});
        EXPECT_TRUE(waitFor([&] { return loggedStarting("currentURL: http://127.0.0.1:"); }))
            << "the demo's start page did not load; app output:\n"
            << app->output();
        return app;
    }

    // The update check of the first run stores the review flag, with which
    // the next launch puts the splash advertisement over the window: this
    // test is about the search, so the next launch starts without it.
    void forgetReview() {
        fs::path path = dataDir_ / "defaults.json";
        std::ifstream in(path);
        Json stored = Json::parse(in, nullptr, false);
        in.close();
        ASSERT_TRUE(stored.is_object()) << "no defaults at " << path;
        stored.erase("vemkoreviewed");
        std::ofstream(path) << stored.dump();
    }

    int runs_ = 0;
};

TEST_F(SearchEndToEnd, TypedKeywordAndTheSearchKeyListTheResultsThenTheHistoryRowSearchesAgain) {
    const fs::path results = temp_.path() / "results.png";
    auto app = startDemo(results);
    ASSERT_NO_FATAL_FAILURE(openSearch());

    std::string id = appWindow();
    xdotool({"windowfocus", "--sync", id});
    xdotool({"type", "--delay", "60", kKeyword});
    Json last;
    ASSERT_TRUE(waitForScreen(
        [](const Json& dump) {
            auto bar = searchBar(dump);
            return bar && textOf(*bar, "text") == kKeyword;
        },
        last))
        << "the typed keyword did not reach the field:\n"
        << last.dump(1);
    xdotool({"key", "Return"});
    ASSERT_TRUE(waitForScreen(
        [](const Json& dump) {
            // All six listed, and the first rows' pictures arrived.
            if (tableRows(dump) != 6) return false;
            int pictures = 0;
            for (const auto& view : viewsOfClass(dump, "ImageView"))
                if (view["image"].is_string() && view["image"] == "") ++pictures;
            return pictures >= 3;
        },
        last))
        << "no results after the search key:\n"
        << last.dump(1);
    EXPECT_TRUE(hasLabel(last, "手电筒神器"));
    EXPECT_TRUE(hasLabel(last, "一键打开手电筒，夜里找东西不再难"));
    EXPECT_FALSE(searchBar(last)->value("firstResponder", true));
    quit(*app);
    ASSERT_TRUE(fs::exists(results));
    // Rows white over the grouped table's grey, which shows under the last row.
    EXPECT_EQ(pixelAt(results, 300, 64 + 40), 0xFFFFFFu);
    EXPECT_EQ(pixelAt(results, 300, 64 + 6 * 80 + 30), 0xE4E4E4u);

    // Again on the same data: the keyword is in the history.
    const fs::path history = temp_.path() / "history.png";
    ASSERT_NO_FATAL_FAILURE(forgetReview());
    app = startDemo(history);
    ASSERT_NO_FATAL_FAILURE(openSearch());
    ASSERT_TRUE(waitForScreen(
        [](const Json& dump) { return tableRows(dump) == 1 && hasLabel(dump, kKeyword); }, last))
        << "the stored keyword is not listed:\n"
        << last.dump(1);
    auto clear = viewsWhere(last, [](const Json& view) {
        return textOf(view, "class") == "Button" &&
               view.value("titles", Json::object()).value("normal", "") == "清空历史记录";
    });
    EXPECT_EQ(clear.size(), 1u) << last.dump(1);
    quit(*app);
    ASSERT_TRUE(fs::exists(history));
    EXPECT_EQ(pixelAt(history, 300, 64 + 22), 0xFFFFFFu);

    // A click on the history row searches with its keyword.
    ASSERT_NO_FATAL_FAILURE(forgetReview());
    app = startDemo(temp_.path() / "again.png");
    ASSERT_NO_FATAL_FAILURE(openSearch());
    ASSERT_TRUE(waitForScreen([](const Json& dump) { return tableRows(dump) == 1; }, last));
    click({100, 64 + 22});
    ASSERT_TRUE(waitForScreen([](const Json& dump) { return tableRows(dump) == 6; }, last))
        << "a click on the history row did not search:\n"
        << last.dump(1);
    EXPECT_EQ(textOf(*searchBar(last), "text"), kKeyword);
    quit(*app);
}

}  // namespace

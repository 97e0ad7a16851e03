// The baseline for the launch benchmark: the least a WebKitGTK 6.0 program
// does to show a page. One window of the phone's size with one web view,
// set up as our engine layer sets up its web context (a persistent network
// session and cookie file in a data directory), minus everything of ours.
//
//   bare_webkit_window URL [--data-dir DIR] [--quit-after SECONDS]
//
// On the first finished load it prints "loaded SECONDS" (seconds since the
// program started) on standard output; a failed load prints "failed URL:
// REASON". It runs until closed, signalled, or --quit-after passes.
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace {

// Taken when this file's statics are initialised, ahead of argument parsing and GTK setup, so the
// "loaded" time includes all of the program's own start-up; steady_clock does not jump with
// wall-clock changes.
const auto kProgramStart = std::chrono::steady_clock::now();

// The window's default size in logical pixels, the same 375×667 the render benchmark lays its
// screen out on.
constexpr int kWidth = 375;
constexpr int kHeight = 667;

// An empty dataDirectory means an ephemeral session; no quitAfterSeconds means no timer.
struct Options {
    std::string url;
    std::string dataDirectory;
    std::optional<double> quitAfterSeconds;
};

void printUsage() {
    std::fprintf(stderr, "usage: bare_webkit_window URL [--data-dir DIR] [--quit-after SECONDS]\n");
}

// The whole text must be a finite number of at least zero: "", "5s", "inf" and "-1" fail, while
// "0" gives a timer that fires on the loop's first pass.
std::optional<double> parseSeconds(const char* text) {
    char* end = nullptr;
    double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || !std::isfinite(value) || value < 0) return std::nullopt;
    return value;
}

// A flag given last, with no value, fails the hasValue tests and is rejected as unexpected; so is
// a second URL. A repeated --data-dir keeps the last one.
std::optional<Options> parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        bool hasValue = i + 1 < argc;
        if (argument == "--data-dir" && hasValue) {
            options.dataDirectory = argv[++i];
        } else if (argument == "--quit-after" && hasValue) {
            options.quitAfterSeconds = parseSeconds(argv[++i]);
            if (!options.quitAfterSeconds) {
                std::fprintf(stderr, "bare_webkit_window: bad --quit-after value %s\n", argv[i]);
                return std::nullopt;
            }
        } else if (argument.starts_with("--") || !options.url.empty()) {
            std::fprintf(stderr, "bare_webkit_window: unexpected argument %s\n", argv[i]);
            return std::nullopt;
        } else {
            options.url = argument;
        }
    }
    if (options.url.empty()) {
        std::fprintf(stderr, "bare_webkit_window: no URL given\n");
        return std::nullopt;
    }
    return options;
}

double secondsSinceStart() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - kProgramStart).count();
}

// The same layout as the application's data directory, so both pay for the
// same disk-backed storage.
WebKitNetworkSession* makeNetworkSession(const std::string& directory) {
    // Nothing goes to disk without a directory, not even cookies.
    if (directory.empty()) return webkit_network_session_new_ephemeral();
    std::filesystem::path root(directory);
    std::error_code error;
    std::filesystem::create_directories(root, error);
    // Only a warning: the session is still made on the same paths.
    if (error)
        std::fprintf(stderr, "bare_webkit_window: cannot make %s: %s\n", directory.c_str(),
                     error.message().c_str());
    WebKitNetworkSession* session =
        webkit_network_session_new((root / "webkit-data").c_str(), (root / "webkit-cache").c_str());
    webkit_cookie_manager_set_persistent_storage(webkit_network_session_get_cookie_manager(session),
                                                 (root / "cookies.txt").c_str(),
                                                 WEBKIT_COOKIE_PERSISTENT_STORAGE_TEXT);
    return session;
}

// Shared by every callback through its data pointer. It lives on main's stack, so main removes the
// sources and disconnects the handlers before returning. quitTimer is 0 when there is no timer or
// it has fired.
struct State {
    GMainLoop* loop = nullptr;
    bool reported = false;
    guint quitTimer = 0;
};

void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto* state = static_cast<State*>(data);
    // Only the first finished load is reported, so the output holds at most one "loaded" line.
    if (event != WEBKIT_LOAD_FINISHED || state->reported) return;
    state->reported = true;
    std::printf("loaded %.6f\n", secondsSinceStart());
    // Standard output is a pipe when the driver runs this, and a pipe is fully buffered; without
    // the flush the line would wait there.
    std::fflush(stdout);
}

gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
    auto* state = static_cast<State*>(data);
    if (!state->reported) {
        // A null error still gives a line.
        std::printf("failed %s: %s\n", uri, error ? error->message : "unknown error");
        std::fflush(stdout);
    }
    // FALSE lets other handlers and WebKit's default one run.
    return FALSE;
}

gboolean onQuitAfter(gpointer data) {
    auto* state = static_cast<State*>(data);
    // Returning G_SOURCE_REMOVE destroys the source, so its ID is cleared and main does not remove
    // it a second time.
    state->quitTimer = 0;
    g_main_loop_quit(state->loop);
    return G_SOURCE_REMOVE;
}

gboolean onSignal(gpointer data) {
    g_main_loop_quit(static_cast<State*>(data)->loop);
    // The watch stays until main removes it; a second signal just quits again.
    return G_SOURCE_CONTINUE;
}

gboolean onCloseRequest(GtkWindow*, gpointer data) {
    g_main_loop_quit(static_cast<State*>(data)->loop);
    // FALSE lets the window close as usual.
    return FALSE;
}

}  // namespace

// Exits 2 on bad arguments, 1 without a display, 0 otherwise, even after a failed load.
int main(int argc, char** argv) {
    auto options = parseOptions(argc, argv);
    if (!options) {
        printUsage();
        return 2;
    }
    // The check variant reports a missing display instead of aborting.
    if (!gtk_init_check()) {
        std::fprintf(stderr,
                     "bare_webkit_window: cannot open a display (run it under xvfb-run -a)\n");
        return 1;
    }

    State state;
    // The default main context, where GTK's events arrive.
    state.loop = g_main_loop_new(nullptr, FALSE);

    WebKitWebContext* context = webkit_web_context_new();
    WebKitNetworkSession* session = makeNetworkSession(options->dataDirectory);
    // Both are construct-time properties, so the view is made with g_object_new.
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                              "network-session", session, nullptr));
    // Connected before the load starts, so no early event is missed.
    g_signal_connect(view, "load-changed", G_CALLBACK(onLoadChanged), &state);
    g_signal_connect(view, "load-failed", G_CALLBACK(onLoadFailed), &state);

    GtkWidget* window = gtk_window_new();
    gtk_window_set_title(GTK_WINDOW(window), "bare_webkit_window");
    gtk_window_set_default_size(GTK_WINDOW(window), kWidth, kHeight);
    gtk_window_set_child(GTK_WINDOW(window), GTK_WIDGET(view));
    g_signal_connect(window, "close-request", G_CALLBACK(onCloseRequest), &state);
    gtk_window_present(GTK_WINDOW(window));
    webkit_web_view_load_uri(view, options->url.c_str());

    // The handler runs from the main loop, not in signal context, so it may call g_main_loop_quit.
    guint interruptWatch = g_unix_signal_add(SIGINT, onSignal, &state);
    guint terminateWatch = g_unix_signal_add(SIGTERM, onSignal, &state);
    if (options->quitAfterSeconds) {
        // Capped at G_MAXUINT milliseconds: 2.5 s gives 2500 ms, while 1e9 s would be 1e12 ms and
        // is cut to 4294967295. The cast drops fractions, so 0.0004 s gives 0 ms.
        double milliseconds = std::min(*options->quitAfterSeconds * 1000, double{G_MAXUINT});
        state.quitTimer = g_timeout_add(static_cast<guint>(milliseconds), onQuitAfter, &state);
    }

    g_main_loop_run(state.loop);

    for (guint source : {interruptWatch, terminateWatch, state.quitTimer})
        if (source) g_source_remove(source);
    // Disconnected before teardown, so no callback reaches state while the window goes.
    g_signal_handlers_disconnect_by_data(view, &state);
    g_signal_handlers_disconnect_by_data(window, &state);
    gtk_window_destroy(GTK_WINDOW(window));
    // The window held the view; session and context are dropped after it.
    g_object_unref(session);
    g_object_unref(context);
    g_main_loop_unref(state.loop);
    return 0;
}

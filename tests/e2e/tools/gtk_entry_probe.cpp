// A plain GtkEntry in a window titled "gtk-entry-probe", for the text input
// tests: it shows that a key sequence does what a desktop text field does
// with it here, before the application's own field is tried with the same
// sequence. Whenever the entry's state changes it prints one JSON line:
//   {"text": ..., "selectedRange": [start, length], "markedText": ...}
// (characters, as `qrln dump-views` describes the application's field). It
// quits by itself after two minutes.
#include <gtk/gtk.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

namespace {

std::string preedit;
std::string printed;

void print(GtkEditable* entry) {
    int start = 0, end = 0;
    if (!gtk_editable_get_selection_bounds(entry, &start, &end))
        start = end = gtk_editable_get_position(entry);
    nlohmann::json state;
    state["text"] = gtk_editable_get_text(entry);
    state["selectedRange"] = {start, end - start};
    state["markedText"] = preedit;
    std::string line = state.dump();
    if (line == printed) return;
    printed = line;
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

void preeditChanged(GtkText*, const char* text, gpointer entry) {
    preedit = text ? text : "";
    print(GTK_EDITABLE(entry));
}

gboolean poll(gpointer entry) {
    print(GTK_EDITABLE(entry));
    return G_SOURCE_CONTINUE;
}

gboolean quit(gpointer loop) {
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_REMOVE;
}

}  // namespace

int main() {
    gtk_init();
    GtkWidget* window = gtk_window_new();
    gtk_window_set_title(GTK_WINDOW(window), "gtk-entry-probe");
    GtkWidget* entry = gtk_entry_new();
    gtk_window_set_child(GTK_WINDOW(window), entry);
    g_signal_connect(gtk_editable_get_delegate(GTK_EDITABLE(entry)), "preedit-changed",
                     G_CALLBACK(preeditChanged), entry);
    gtk_window_present(GTK_WINDOW(window));
    gtk_widget_grab_focus(entry);
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    // The selection moves without a signal of the entry's own: look often.
    g_timeout_add(50, poll, entry);
    g_timeout_add_seconds(120, quit, loop);
    g_main_loop_run(loop);
    g_main_loop_unref(loop);
    return 0;
}

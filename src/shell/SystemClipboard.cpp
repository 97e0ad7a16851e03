#include "shell/SystemClipboard.h"

#include <memory>
#include <string>

#include "platform/foundation/Log.h"
#include "platform/ui/Pasteboard.h"

namespace shell {

namespace {

void textRead(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<ui::Pasteboard::Reply> reply(static_cast<ui::Pasteboard::Reply*>(data));
    GError* error = nullptr;
    char* text = gdk_clipboard_read_text_finish(GDK_CLIPBOARD(source), result, &error);
    if (!text) {
        foundation::Log::write(std::string("qrln: the clipboard holds no text to paste") +
                               (error ? std::string(" (") + error->message + ")" : ""));
        if (error) g_error_free(error);
        (*reply)(std::nullopt);
        return;
    }
    std::string pasted = text;
    g_free(text);
    (*reply)(std::move(pasted));
}

}  // namespace

void connectSystemClipboard(GdkDisplay* display) {
    GdkClipboard* clipboard = gdk_display_get_clipboard(display);
    auto& pasteboard = ui::Pasteboard::general();
    pasteboard.setSystemWriter(
        [clipboard](const std::string& text) { gdk_clipboard_set_text(clipboard, text.c_str()); });
    pasteboard.setSystemReader([clipboard](ui::Pasteboard::Reply reply) {
        // Answered on the main loop, once the owner has sent the text.
        gdk_clipboard_read_text_async(clipboard, nullptr, textRead,
                                      new ui::Pasteboard::Reply(std::move(reply)));
    });
}

}  // namespace shell

/*
 * Keeps one web view's record of its committed main-frame address, whether a main-frame load is
 * under way, and the documents its subframes report, all updated from the load-changed and
 * user-message-received signals connected in the constructor. A survey sends a message to the
 * page, and onSurveyAnswered decodes the reply and hands it, or nullopt, to the caller's callback.
 * Every survey shares the object's one cancellable: the destructor cancels it, and a cancelled
 * reply frees its callback without running it.
 */
#include "platform/engine/webkit/PageFrames.h"

#include <memory>

#include "platform/engine/webkit/extension/FrameMessages.h"
#include "platform/foundation/Log.h"

namespace engine {

namespace {

// Carries the caller's callback through the asynchronous send as its user data; onSurveyAnswered
// takes it over and frees it on every outcome.
struct PendingSurvey {
    FrameSurveyCallback done;
};

// Decodes parameters of type a(ss), one (origin, address) pair per frame. A missing answer,
// missing parameters or any other type gives nullopt, while an empty array gives an empty vector;
// the &s strings point into the answer's variant.
std::optional<std::vector<FrameDocument>> surveyed(WebKitUserMessage* answer) {
    GVariant* parameters = answer ? webkit_user_message_get_parameters(answer) : nullptr;
    if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("a(ss)")))
        return std::nullopt;
    std::vector<FrameDocument> documents;
    GVariantIter iter;
    g_variant_iter_init(&iter, parameters);
    const char *origin = nullptr, *address = nullptr;
    while (g_variant_iter_next(&iter, "(&s&s)", &origin, &address))
        documents.push_back({origin, address});
    return documents;
}

void onSurveyAnswered(GObject* source, GAsyncResult* result, gpointer data) {
    // Owning the pending survey here frees it on every return below, the cancelled one included.
    std::unique_ptr<PendingSurvey> pending(static_cast<PendingSurvey*>(data));
    GError* error = nullptr;
    WebKitUserMessage* answer =
        webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(source), result, &error);
    if (error) {
        // The cancellable is cancelled by the destructor, so this error is not logged and the
        // callback is not run; any other error is logged and answered with nullopt.
        bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
        if (!cancelled)
            foundation::Log::writef("WebKitEngine: the page's frames cannot be told: %s",
                                    error->message);
        g_error_free(error);
        // The view that asked is gone: nobody waits for this answer.
        if (cancelled) return;
        pending->done(std::nullopt);
        return;
    }
    auto documents = surveyed(answer);
    if (!documents) foundation::Log::write("WebKitEngine: the page could not survey its frames");
    // The answer is released only after surveyed has read it; a malformed answer is logged and
    // still reaches the callback, as nullopt.
    g_object_unref(answer);
    pending->done(std::move(documents));
}

}  // namespace

// The handlers get `this` as their data, which the destructor disconnects them by.
PageFrames::PageFrames(WebKitWebView* view) : view_(view), cancellable_(g_cancellable_new()) {
    g_signal_connect(view_, "load-changed", G_CALLBACK(onLoadChanged), this);
    g_signal_connect(view_, "user-message-received", G_CALLBACK(onUserMessage), this);
}

PageFrames::~PageFrames() {
    // Cancelling first makes every survey still in flight end in a cancelled error that skips its
    // callback; disconnecting then keeps signals from reaching the freed object.
    g_cancellable_cancel(cancellable_);
    g_object_unref(cancellable_);
    g_signal_handlers_disconnect_by_data(view_, this);
}

std::vector<FrameDocument> PageFrames::knownSubframeDocuments() const {
    std::vector<FrameDocument> documents;
    // Values come out in frame-id order; the ids themselves are not returned.
    for (const auto& [id, document] : subframes_) documents.push_back(document);
    return documents;
}

void PageFrames::survey(FrameSurveyCallback done) {
    // A survey without a callback sends nothing.
    if (!done) return;
    auto* pending = new PendingSurvey{std::move(done)};
    webkit_web_view_send_message_to_page(view_,
                                         webkit_user_message_new(frame_messages::kSurvey, nullptr),
                                         cancellable_, onSurveyAnswered, pending);
}

void PageFrames::onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    auto* self = static_cast<PageFrames*>(data);
    switch (event) {
        case WEBKIT_LOAD_STARTED:
        case WEBKIT_LOAD_REDIRECTED:
            // committed_ keeps the previous document's address until this load commits.
            self->pending_ = true;
            break;
        case WEBKIT_LOAD_COMMITTED: {
            self->pending_ = false;
            const char* uri = webkit_web_view_get_uri(view);
            // A view with no address is recorded as the empty string.
            self->committed_ = uri ? uri : "";
            // The frames of the document before have gone with it; those of
            // this one report from now on.
            self->subframes_.clear();
            break;
        }
        case WEBKIT_LOAD_FINISHED:
            self->pending_ = false;
            break;
    }
}

gboolean PageFrames::onUserMessage(WebKitWebView*, WebKitUserMessage* message, gpointer data) {
    auto* self = static_cast<PageFrames*>(data);
    const char* name = webkit_user_message_get_name(message);
    GVariant* parameters = webkit_user_message_get_parameters(message);
    // A report replaces any earlier entry for its frame id; malformed parameters are ignored, but
    // the message is still claimed.
    if (g_strcmp0(name, frame_messages::kDocument) == 0) {
        if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(tss)"))) {
            guint64 id = 0;
            const char *origin = nullptr, *address = nullptr;
            g_variant_get(parameters, "(t&s&s)", &id, &origin, &address);
            self->subframes_[id] = {origin, address};
        }
        return TRUE;
    }
    if (g_strcmp0(name, frame_messages::kGone) == 0) {
        if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE_UINT64))
            self->subframes_.erase(g_variant_get_uint64(parameters));
        return TRUE;
    }
    // FALSE lets the signal's other handlers see messages by other names.
    return FALSE;  // not ours
}

}  // namespace engine

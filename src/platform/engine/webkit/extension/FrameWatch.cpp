// The frames of each page, as the UI process needs them (FrameMessages.h).
//
// A frame's document is seen when WebKit clears its window object for it,
// before any of its scripts or markup runs, so its report leaves before any
// navigation it asks for. Scripts that read a frame run in a script world of
// our own: the page's scripts cannot redefine what they read there. Frames
// whose documents may not run scripts (sandboxed without "allow-scripts")
// get no window object to clear and so no report; a survey finds them by
// walking the frame tree from the main frame, where they show up as frames
// that cannot be read and have not reported.
#include "platform/engine/webkit/extension/FrameWatch.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/webkit/extension/FrameMessages.h"

namespace engine::frame_watch {

namespace {

// Every subframe below the window, in tree order, as [path, origin,
// address]; a frame the main frame may not read (another origin) has an
// empty origin and address.
constexpr const char* kWalkScript = R"JS((function () {
  var found = [];
  (function walk(w, path, depth) {
    if (depth > 64) return;
    for (var i = 0; i < w.length; i++) {
      var child = w[i], at = path + '/' + i, origin = '', address = '';
      try {
        origin = String(child.origin);
        address = String(child.location.href);
      } catch (e) {
        origin = '';
        address = '';
      }
      found.push([at, origin, address]);
      walk(child, at, depth + 1);
    }
  })(window, '', 0);
  return found;
})())JS";

// This frame's place in the tree as the walk names it, its origin and its
// address; null when it is no longer in the tree.
constexpr const char* kPlaceScript = R"JS((function () {
  var path = '', w = self;
  for (var depth = 0; w !== w.top; ++depth) {
    var parent = w.parent, i = 0;
    if (!parent || parent === w || depth > 64) return null;
    while (i < parent.length && parent[i] !== w) ++i;
    if (i === parent.length) return null;
    path = '/' + i + path;
    w = parent;
  }
  return [path, String(self.origin), String(self.location.href)];
})())JS";

struct PageState;

struct Watched {
    PageState* page;
    WebKitFrame* frame;
    guint64 frameId;
};

struct PageState {
    guint64 pageId = 0;
    WebKitFrame* main = nullptr;  // weak
    std::vector<std::unique_ptr<Watched>> subframes;
};

WebKitWebProcessExtension* gExtension = nullptr;
WebKitScriptWorld* gWorld = nullptr;

std::map<guint64, std::unique_ptr<PageState>>& pages() {
    static std::map<guint64, std::unique_ptr<PageState>> states;
    return states;
}

void send(WebKitWebPage* page, const char* name, GVariant* parameters) {
    webkit_web_page_send_message_to_view(page, webkit_user_message_new(name, parameters), nullptr,
                                         nullptr, nullptr);
}

// The script's value in our world of the frame, or null (owned by the
// caller) when it threw or the frame has no context there.
JSCValue* evaluate(WebKitFrame* frame, const char* script) {
    JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, gWorld);
    if (!context) return nullptr;
    JSCValue* value = jsc_context_evaluate(context, script, -1);
    if (jsc_context_get_exception(context)) {
        jsc_context_clear_exception(context);
        g_clear_object(&value);
    }
    g_object_unref(context);
    return value;
}

std::string textOf(JSCValue* value) {
    if (!value || jsc_value_is_undefined(value) || jsc_value_is_null(value)) return {};
    char* text = jsc_value_to_string(value);
    std::string result = text ? text : "";
    g_free(text);
    return result;
}

// Item `index` of a JavaScript array, as text.
std::string itemText(JSCValue* array, unsigned index) {
    JSCValue* item = jsc_value_object_get_property_at_index(array, index);
    std::string text = textOf(item);
    g_clear_object(&item);
    return text;
}

unsigned lengthOf(JSCValue* array) {
    if (!array || !jsc_value_is_array(array)) return 0;
    JSCValue* length = jsc_value_object_get_property(array, "length");
    unsigned count = length && jsc_value_is_number(length) ? jsc_value_to_int32(length) : 0;
    g_clear_object(&length);
    return count;
}

void onFrameFinalized(gpointer data, GObject*) {
    auto* watched = static_cast<Watched*>(data);
    PageState* state = watched->page;
    if (WebKitWebPage* page = webkit_web_process_extension_get_page(gExtension, state->pageId))
        send(page, frame_messages::kGone, g_variant_new_uint64(watched->frameId));
    std::erase_if(state->subframes, [watched](const std::unique_ptr<Watched>& entry) {
        return entry.get() == watched;
    });
}

void onPageFinalized(gpointer data, GObject*) {
    auto* state = static_cast<PageState*>(data);
    // The frames may outlive the page object: they must not report to it.
    for (auto& watched : state->subframes)
        g_object_weak_unref(G_OBJECT(watched->frame), onFrameFinalized, watched.get());
    if (state->main)
        g_object_remove_weak_pointer(G_OBJECT(state->main),
                                     reinterpret_cast<gpointer*>(&state->main));
    pages().erase(state->pageId);
}

PageState& stateOf(WebKitWebPage* page) {
    guint64 id = webkit_web_page_get_id(page);
    auto& slot = pages()[id];
    if (!slot) {
        slot = std::make_unique<PageState>();
        slot->pageId = id;
        g_object_weak_ref(G_OBJECT(page), onPageFinalized, slot.get());
    }
    return *slot;
}

void watch(PageState& state, WebKitFrame* frame) {
    for (auto& watched : state.subframes)
        if (watched->frame == frame) return;
    auto watched = std::make_unique<Watched>(Watched{&state, frame, webkit_frame_get_id(frame)});
    g_object_weak_ref(G_OBJECT(frame), onFrameFinalized, watched.get());
    state.subframes.push_back(std::move(watched));
}

void onWindowObjectCleared(WebKitScriptWorld*, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
    PageState& state = stateOf(page);
    if (webkit_frame_is_main_frame(frame)) {
        // The view follows the main frame's documents through its own load
        // events; the main frame is kept for surveys.
        if (state.main != frame) {
            if (state.main)
                g_object_remove_weak_pointer(G_OBJECT(state.main),
                                             reinterpret_cast<gpointer*>(&state.main));
            state.main = frame;
            g_object_add_weak_pointer(G_OBJECT(frame), reinterpret_cast<gpointer*>(&state.main));
        }
        return;
    }
    watch(state, frame);
    JSCValue* origin = evaluate(frame, "String(self.origin)");
    const char* address = webkit_frame_get_uri(frame);
    send(page, frame_messages::kDocument,
         g_variant_new("(tss)", webkit_frame_get_id(frame), textOf(origin).c_str(),
                       address ? address : ""));
    g_clear_object(&origin);
}

// The survey's answer, or null when the page cannot be surveyed.
GVariant* survey(WebKitWebPage* page) {
    PageState& state = stateOf(page);
    if (!state.main) return nullptr;
    JSCValue* walked = evaluate(state.main, kWalkScript);
    if (!walked || !jsc_value_is_array(walked)) {
        g_clear_object(&walked);
        return nullptr;
    }
    // Where each frame that reported stands now, read in its own document.
    struct Place {
        std::string origin, address;
    };
    std::map<std::string, Place> placed;
    for (auto& watched : state.subframes) {
        JSCValue* place = evaluate(watched->frame, kPlaceScript);
        if (lengthOf(place) == 3)
            placed[itemText(place, 0)] = {itemText(place, 1), itemText(place, 2)};
        g_clear_object(&place);
    }
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a(ss)"));
    const unsigned count = lengthOf(walked);
    for (unsigned i = 0; i < count; ++i) {
        JSCValue* entry = jsc_value_object_get_property_at_index(walked, i);
        std::string path = itemText(entry, 0), origin = itemText(entry, 1),
                    address = itemText(entry, 2);
        g_clear_object(&entry);
        if (origin.empty()) {
            if (auto found = placed.find(path); found != placed.end()) {
                origin = found->second.origin;
                address = found->second.address;
            }
        }
        g_variant_builder_add(&builder, "(ss)", origin.c_str(), address.c_str());
    }
    g_object_unref(walked);
    return g_variant_builder_end(&builder);
}

gboolean onPageMessage(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
    if (g_strcmp0(webkit_user_message_get_name(message), frame_messages::kSurvey) != 0)
        return FALSE;
    webkit_user_message_send_reply(message,
                                   webkit_user_message_new(frame_messages::kSurvey, survey(page)));
    return TRUE;
}

void onPageCreated(WebKitWebProcessExtension*, WebKitWebPage* page, gpointer) {
    g_signal_connect(page, "user-message-received", G_CALLBACK(onPageMessage), nullptr);
}

}  // namespace

void start(WebKitWebProcessExtension* extension) {
    gExtension = extension;
    gWorld = webkit_script_world_new_with_name("frame-watch");
    g_signal_connect(gWorld, "window-object-cleared", G_CALLBACK(onWindowObjectCleared), nullptr);
    g_signal_connect(extension, "page-created", G_CALLBACK(onPageCreated), nullptr);
}

}  // namespace engine::frame_watch

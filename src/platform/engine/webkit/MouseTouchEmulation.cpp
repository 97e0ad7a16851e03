#include "platform/engine/webkit/MouseTouchEmulation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "platform/engine/webkit/GtkCompat.h"
#include "platform/foundation/Log.h"

namespace engine {

namespace {

// The handler properties. A page sets them before or after this runs, on
// elements, the document or the window; each assignment becomes one event
// listener whose place among the others is where the first handler was set,
// as for the engine's own handler properties. A handler returning false
// cancels the event. Listeners are added through EventTarget's own method,
// whatever the page did to an element's.
constexpr const char* kHandlerProperties = R"JS((function () {
  if (typeof HTMLElement === 'undefined' || 'ontouchstart' in HTMLElement.prototype) return;
  var types = ['touchstart', 'touchmove', 'touchend', 'touchcancel'];
  var add = EventTarget.prototype.addEventListener;
  var remove = EventTarget.prototype.removeEventListener;
  var handlers = new WeakMap();
  function set(target, type, value) {
    var all = handlers.get(target);
    if (!all) { all = {}; handlers.set(target, all); }
    var slot = all[type];
    var fn = typeof value === 'function' ? value : null;
    try {
      if (!fn) {
        if (slot) { remove.call(target, type, slot.listener); delete all[type]; }
        return;
      }
      if (slot) { slot.fn = fn; return; }
      slot = { fn: fn };
      slot.listener = function (event) {
        if (slot.fn.call(this, event) === false) event.preventDefault();
      };
      add.call(target, type, slot.listener);
      all[type] = slot;
    } catch (e) {}
  }
  [window.HTMLElement, window.SVGElement, window.MathMLElement, window.Document, window.Window]
    .forEach(function (owner) {
      if (!owner || !owner.prototype) return;
      types.forEach(function (type) {
        var name = 'on' + type;
        if (Object.prototype.hasOwnProperty.call(owner.prototype, name)) return;
        Object.defineProperty(owner.prototype, name, {
          configurable: true, enumerable: true,
          get: function () {
            var all = handlers.get(this);
            return all && all[type] ? all[type].fn : null;
          },
          set: function (value) { set(this, type, value); }
        });
      });
    });
})();
)JS";

// One touch. The element it began on stays its target while it lasts (the
// page keeps it under a registry symbol, out of sight of for-in and JSON).
// Handlers a page assigned before the handler properties existed are plain
// properties of their node: they are turned into real handlers on the way,
// for the nodes the event passes. (Inline ontouch* attributes need nothing:
// the engine compiles those itself.)
constexpr const char* kDispatch = R"JS((function (type, x, y) {
  var key = Symbol.for('touch-emulation');
  var state = window[key];
  if (!state) {
    state = { target: null };
    try { Object.defineProperty(window, key, { value: state }); } catch (e) {}
  }
  var ended = type === 'touchend' || type === 'touchcancel';
  var target = state.target;
  if (type === 'touchstart' || !target || !target.isConnected)
    target = document.elementFromPoint(x, y) || document.body || document.documentElement;
  state.target = ended ? null : target;
  if (!target) return;

  var pageX = x + window.scrollX, pageY = y + window.scrollY;
  var init = { bubbles: true, cancelable: type !== 'touchcancel', composed: true, view: window };
  var event = null;
  try {
    var touch = document.createTouch(window, target, 0, pageX, pageY, x, y);
    var one = document.createTouchList(touch), none = document.createTouchList();
    init.touches = ended ? none : one;
    init.targetTouches = ended ? none : one;
    init.changedTouches = one;
    event = new TouchEvent(type, init);
    if (event.changedTouches.length !== 1) event = null;
  } catch (e) {
    event = null;
  }
  if (!event) {
    var plain = Object.freeze({ identifier: 0, target: target, clientX: x, clientY: y,
                                pageX: pageX, pageY: pageY, screenX: x, screenY: y,
                                radiusX: 1, radiusY: 1, rotationAngle: 0, force: 1 });
    var list = function (items) {
      items.item = function (i) { return items[i] || null; };
      return Object.freeze(items);
    };
    event = new Event(type, init);
    Object.defineProperty(event, 'touches', { value: list(ended ? [] : [plain]) });
    Object.defineProperty(event, 'targetTouches', { value: list(ended ? [] : [plain]) });
    Object.defineProperty(event, 'changedTouches', { value: list([plain]) });
  }

  var name = 'on' + type;
  var path = [];
  for (var node = target; node; node = node.parentNode) path.push(node);
  path.push(window);
  path.forEach(function (node) {
    try {
      var own = Object.getOwnPropertyDescriptor(node, name);
      if (own && 'value' in own && own.configurable) {
        delete node[name];
        node[name] = own.value;
      }
    } catch (e) {}
  });
  target.dispatchEvent(event);
}))JS";

// Guards in every frame, ahead of the page's own listeners where they run at
// the document's start. A finger drags nothing out of a page: the engine's
// drags of pictures, links and selected text are refused (an element the
// page marked draggable keeps its drags). And the click of a touch that
// became a long press is cancelled before the page sees it; a press forgets
// such a touch, so that a release with no click after it cancels nothing
// later.
constexpr const char* kPageGuards = R"JS((function () {
  var guarded = Symbol.for('touch-emulation-guards');
  var noClick = Symbol.for('touch-emulation-no-click');
  if (window[guarded]) return;
  try { Object.defineProperty(window, guarded, { value: true }); } catch (e) { return; }
  window.addEventListener('dragstart', function (event) {
    if (!event.isTrusted) return;
    var node = event.target;
    var element = node && node.nodeType === 1 ? node : node && node.parentElement;
    if (element && element.closest && element.closest('[draggable="true"]')) return;
    event.preventDefault();
  }, true);
  window.addEventListener('mousedown', function (event) {
    if (event.isTrusted) window[noClick] = false;
  }, true);
  window.addEventListener('click', function (event) {
    if (!event.isTrusted || !window[noClick]) return;
    window[noClick] = false;
    event.preventDefault();
    event.stopImmediatePropagation();
  }, true);
})();
)JS";

// Marks the next click as cancelled in the main frame and every subframe it
// may script (a cross-origin frame refuses, and keeps its click).
constexpr const char* kNoClick = R"JS((function mark(frame) {
  try {
    frame[Symbol.for('touch-emulation-no-click')] = true;
    for (var i = 0; i < frame.frames.length; i++) mark(frame.frames[i]);
  } catch (e) {}
})(window);
)JS";

const char* eventType(TouchPhase phase) {
    switch (phase) {
        case TouchPhase::Began:
            return "touchstart";
        case TouchPhase::Moved:
            return "touchmove";
        case TouchPhase::Ended:
            return "touchend";
        case TouchPhase::Cancelled:
            break;
    }
    return "touchcancel";
}

double finiteOrZero(double value) {
    return std::isfinite(value) ? value : 0;
}

}  // namespace

std::string touchEventScript(TouchPhase phase, graphics::Point clientPoint) {
    char call[96];
    std::snprintf(call, sizeof call, "('%s', %.17g, %.17g);", eventType(phase),
                  finiteOrZero(clientPoint.x), finiteOrZero(clientPoint.y));
    // The handler properties and the guards first: this document may have
    // loaded before the emulation was turned on.
    return std::string(kHandlerProperties) + kPageGuards + kDispatch + call;
}

std::string noClickScript() {
    return std::string(kPageGuards) + kNoClick;
}

MouseTouchEmulation::MouseTouchEmulation(WebKitWebView* view, Deliver deliver)
    : view_(view), deliver_(std::move(deliver)) {
    watcher_ = gtk_event_controller_legacy_new();
    // Ahead of WebKit's own controllers.
    gtk_event_controller_set_propagation_phase(watcher_, GTK_PHASE_CAPTURE);
    g_signal_connect(watcher_, "event", G_CALLBACK(onEvent), this);
    gtk_widget_add_controller(GTK_WIDGET(view_), watcher_);
    setEnabled(true);
}

MouseTouchEmulation::~MouseTouchEmulation() {
    if (patience_) g_source_remove(patience_);
    g_signal_handlers_disconnect_by_data(watcher_, this);
    gtk_widget_remove_controller(GTK_WIDGET(view_), watcher_);
    if (pageScript_) {
        webkit_user_content_manager_remove_script(webkit_web_view_get_user_content_manager(view_),
                                                  pageScript_);
        webkit_user_script_unref(pageScript_);
    }
    // The widget goes with its engine: what it has not seen yet it never will.
    for (GdkEvent* event : held_) gdk_event_unref(event);
    for (GdkEvent* event : returning_) gdk_event_unref(event);
}

void MouseTouchEmulation::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view_);
    if (enabled) {
        std::string script = std::string(kHandlerProperties) + kPageGuards;
        pageScript_ =
            webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(content, pageScript_);
        return;
    }
    if (pageScript_) {
        webkit_user_content_manager_remove_script(content, pageScript_);
        webkit_user_script_unref(pageScript_);
        pageScript_ = nullptr;
    }
    if (touching_) finish(TouchPhase::Cancelled, last_);
}

void MouseTouchEmulation::cancelClick() {
    if (touching_) noClick_ = true;
}

gboolean MouseTouchEmulation::onEvent(GtkEventControllerLegacy*, GdkEvent* event, gpointer data) {
    auto* self = static_cast<MouseTouchEmulation*>(data);
    return self->seen_.once(event, [&] { return self->handle(event); }) ? TRUE : FALSE;
}

bool MouseTouchEmulation::handle(GdkEvent* event) {
    // Seen once already, and followed then: WebKit's turn.
    if (cameBack(event)) return false;
    bool endsTouch = enabled_ && track(event);
    GdkEventType type = gdk_event_get_event_type(event);
    bool ordered = type == GDK_BUTTON_PRESS || type == GDK_BUTTON_RELEASE ||
                   type == GDK_MOTION_NOTIFY || type == GDK_SCROLL;
    if (!ordered) return false;
    if (endsTouch) holding_ = true;
    if (holding_) {
        held_.push_back(gdk_event_ref(event));
        pump();
        return true;
    }
    // Behind the events put back before it, which are still on their way.
    if (!returning_.empty()) {
        putBack(gdk_event_ref(event));
        return true;
    }
    return false;
}

bool MouseTouchEmulation::track(GdkEvent* event) {
    GdkEventType type = gdk_event_get_event_type(event);
    if (type == GDK_GRAB_BROKEN) {
        if (touching_) finish(TouchPhase::Cancelled, last_);
        return false;
    }
    bool button = type == GDK_BUTTON_PRESS || type == GDK_BUTTON_RELEASE;
    if (!button && type != GDK_MOTION_NOTIFY) return false;
    if (button && gdk_button_event_get_button(event) != GDK_BUTTON_PRIMARY) return false;
    // A touch screen's own touches, and the pointer events made from them,
    // reach the page as real touches.
    GdkDevice* device = gdk_event_get_device(event);
    if (gdk_event_get_pointer_emulated(event) ||
        (device && gdk_device_get_source(device) == GDK_SOURCE_TOUCHSCREEN))
        return false;
    if (type != GDK_BUTTON_PRESS && !touching_) return false;
    auto point = gtk_compat::pointInWidget(GTK_WIDGET(view_), event);
    if (!point) return false;
    switch (type) {
        case GDK_BUTTON_PRESS:
            if (touching_) return false;
            touching_ = true;
            noClick_ = false;
            last_ = *point;
            enqueue({TouchPhase::Began, *point});
            return false;
        case GDK_MOTION_NOTIFY:
            if (*point == last_) return false;
            last_ = *point;
            enqueue({TouchPhase::Moved, *point});
            return false;
        default: {
            finish(TouchPhase::Ended, *point);
            // A release away from the widget clicks nothing in it; it goes
            // on at once, so that WebKit sees the button up.
            GtkWidget* widget = GTK_WIDGET(view_);
            return point->x >= 0 && point->y >= 0 && point->x < gtk_widget_get_width(widget) &&
                   point->y < gtk_widget_get_height(widget);
        }
    }
}

void MouseTouchEmulation::finish(TouchPhase phase, graphics::Point point) {
    touching_ = false;
    last_ = point;
    enqueue({phase, point, std::exchange(noClick_, false)});
}

void MouseTouchEmulation::enqueue(Touch touch) {
    // Moves faster than the page takes them: the latest point stands for
    // those not yet sent.
    if (touch.phase == TouchPhase::Moved && !waiting_.empty() &&
        waiting_.back().phase == TouchPhase::Moved)
        waiting_.back() = touch;
    else
        waiting_.push_back(touch);
    pump();
}

void MouseTouchEmulation::pump() {
    if (onItsWay_) return;
    if (waiting_.empty()) {
        if (holding_) letGo();
        return;
    }
    Touch touch = waiting_.front();
    waiting_.pop_front();
    onItsWay_ = true;
    std::uint64_t serial = ++sent_;
    patience_ = g_timeout_add(kDeliveryPatienceMilliseconds, onPatienceOver, this);
    deliver_(touch, [this, serial] { delivered(serial); });
}

void MouseTouchEmulation::delivered(std::uint64_t serial) {
    // A late answer for a touch given up on.
    if (!onItsWay_ || serial != sent_) return;
    onItsWay_ = false;
    if (patience_) g_source_remove(std::exchange(patience_, 0));
    pump();
}

gboolean MouseTouchEmulation::onPatienceOver(gpointer data) {
    auto* self = static_cast<MouseTouchEmulation*>(data);
    self->patience_ = 0;
    foundation::Log::write("MouseTouchEmulation: the page did not take a touch in time; going on");
    self->delivered(self->sent_);
    return G_SOURCE_REMOVE;
}

void MouseTouchEmulation::letGo() {
    holding_ = false;
    while (!held_.empty()) {
        GdkEvent* event = held_.front();
        held_.pop_front();
        putBack(event);
    }
}

void MouseTouchEmulation::putBack(GdkEvent* event) {
    returning_.push_back(event);
    gtk_compat::putEvent(event);
}

bool MouseTouchEmulation::cameBack(GdkEvent* event) {
    auto found = std::find(returning_.begin(), returning_.end(), event);
    if (found == returning_.end()) return false;
    // Those before it will not come: the display merged or dropped them.
    for (auto it = returning_.begin(); it != std::next(found); ++it) gdk_event_unref(*it);
    returning_.erase(returning_.begin(), std::next(found));
    return true;
}

}  // namespace engine

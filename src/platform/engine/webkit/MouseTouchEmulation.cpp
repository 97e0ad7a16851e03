#include "platform/engine/webkit/MouseTouchEmulation.h"

#include <cmath>
#include <cstdio>
#include <optional>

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

// Where an event happened, in the widget's coordinates. Events carry
// positions on their surface, which may hold a margin (a window's shadow)
// around its native widget.
std::optional<graphics::Point> pointInWidget(GtkWidget* widget, GdkEvent* event) {
    double x = 0, y = 0;
    GtkNative* native = gtk_widget_get_native(widget);
    if (!native || !gdk_event_get_position(event, &x, &y)) return std::nullopt;
    double marginX = 0, marginY = 0;
    gtk_native_get_surface_transform(native, &marginX, &marginY);
    x -= marginX;
    y -= marginY;
    // GTK 4.12 replaces the translation with gtk_widget_compute_point.
#if GTK_CHECK_VERSION(4, 12, 0)
    graphene_point_t in = GRAPHENE_POINT_INIT(static_cast<float>(x), static_cast<float>(y)), out;
    if (!gtk_widget_compute_point(GTK_WIDGET(native), widget, &in, &out)) return std::nullopt;
    return graphics::Point{out.x, out.y};
#else
    double inX = 0, inY = 0;
    if (!gtk_widget_translate_coordinates(GTK_WIDGET(native), widget, x, y, &inX, &inY))
        return std::nullopt;
    return graphics::Point{inX, inY};
#endif
}

}  // namespace

std::string touchEventScript(TouchPhase phase, graphics::Point clientPoint) {
    char call[96];
    std::snprintf(call, sizeof call, "('%s', %.17g, %.17g);", eventType(phase),
                  finiteOrZero(clientPoint.x), finiteOrZero(clientPoint.y));
    // The handler properties first: this document may have loaded before
    // the emulation was turned on.
    return std::string(kHandlerProperties) + kDispatch + call;
}

MouseTouchEmulation::MouseTouchEmulation(WebKitWebView* view, Deliver deliver)
    : view_(view), deliver_(std::move(deliver)) {
    watcher_ = gtk_event_controller_legacy_new();
    // Ahead of WebKit's own controllers, which still get every event.
    gtk_event_controller_set_propagation_phase(watcher_, GTK_PHASE_CAPTURE);
    g_signal_connect(watcher_, "event", G_CALLBACK(onEvent), this);
    gtk_widget_add_controller(GTK_WIDGET(view_), watcher_);
    setEnabled(true);
}

MouseTouchEmulation::~MouseTouchEmulation() {
    g_signal_handlers_disconnect_by_data(watcher_, this);
    gtk_widget_remove_controller(GTK_WIDGET(view_), watcher_);
    if (handlers_) {
        webkit_user_content_manager_remove_script(webkit_web_view_get_user_content_manager(view_),
                                                  handlers_);
        webkit_user_script_unref(handlers_);
    }
}

void MouseTouchEmulation::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view_);
    if (enabled) {
        handlers_ =
            webkit_user_script_new(kHandlerProperties, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(content, handlers_);
        return;
    }
    if (handlers_) {
        webkit_user_content_manager_remove_script(content, handlers_);
        webkit_user_script_unref(handlers_);
        handlers_ = nullptr;
    }
    if (touching_) finish(TouchPhase::Cancelled, last_);
}

gboolean MouseTouchEmulation::onEvent(GtkEventControllerLegacy*, GdkEvent* event, gpointer data) {
    static_cast<MouseTouchEmulation*>(data)->handle(event);
    return FALSE;  // WebKit handles every event as if nobody had looked
}

void MouseTouchEmulation::handle(GdkEvent* event) {
    if (!enabled_) return;
    GdkEventType type = gdk_event_get_event_type(event);
    if (type == GDK_GRAB_BROKEN) {
        if (touching_) finish(TouchPhase::Cancelled, last_);
        return;
    }
    bool button = type == GDK_BUTTON_PRESS || type == GDK_BUTTON_RELEASE;
    if (!button && type != GDK_MOTION_NOTIFY) return;
    if (button && gdk_button_event_get_button(event) != GDK_BUTTON_PRIMARY) return;
    // A touch screen's own touches, and the pointer events made from them,
    // reach the page as real touches.
    GdkDevice* device = gdk_event_get_device(event);
    if (gdk_event_get_pointer_emulated(event) ||
        (device && gdk_device_get_source(device) == GDK_SOURCE_TOUCHSCREEN))
        return;
    if (type != GDK_BUTTON_PRESS && !touching_) return;
    auto point = pointInWidget(GTK_WIDGET(view_), event);
    if (!point) return;
    switch (type) {
        case GDK_BUTTON_PRESS:
            if (touching_) return;
            touching_ = true;
            last_ = *point;
            deliver_(TouchPhase::Began, *point);
            return;
        case GDK_MOTION_NOTIFY:
            if (*point == last_) return;
            last_ = *point;
            deliver_(TouchPhase::Moved, *point);
            return;
        default:
            finish(TouchPhase::Ended, *point);
            return;
    }
}

void MouseTouchEmulation::finish(TouchPhase phase, graphics::Point point) {
    touching_ = false;
    last_ = point;
    deliver_(phase, point);
}

}  // namespace engine

#pragma once
// Scripts the web container runs in its pages after every finished load.

namespace app {

// Windows with long-press sharing: report touches through navigations of
// the "mirvatolsenweb" scheme.
inline constexpr const char* kTouchTrackingScript =
    "document.ontouchstart=function(event){x=event.targetTouches[0].clientX;y=event.targetTouches["
    "0]."
    "clientY;document.location=\"mirvatolsenweb:touch:start:\"+x+\":\"+y;};document.ontouchmove="
    "function(event){x=event.targetTouches[0].clientX;y=event.targetTouches[0].clientY;document."
    "location=\"mirvatolsenweb:touch:move:\"+x+\":\"+y;};document.ontouchcancel=function(event){"
    "document.location=\"mirvatolsenweb:touch:cancel\";};document.ontouchend=function(event){"
    "document."
    "location=\"mirvatolsenweb:touch:end\";};";

// Every other window: switch off the web view's own long-press menu.
inline constexpr const char* kNoCalloutScript =
    "document.documentElement.style.webkitTouchCallout='none';";

}  // namespace app

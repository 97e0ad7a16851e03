#pragma once
// The extension's side of FrameMessages.h: reports each subframe's new
// document and each frame that goes, and answers surveys of a page's
// frames.
#include <webkit/webkit-web-process-extension.h>

namespace engine::frame_watch {

// Call once, from the extension's initialisation.
void start(WebKitWebProcessExtension* extension);

}  // namespace engine::frame_watch

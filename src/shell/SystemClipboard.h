#pragma once
// The application's general pasteboard on the display's clipboard: a copy
// sets the clipboard's text, a paste reads it (asynchronously: another
// program may hold it).
#include <gdk/gdk.h>

namespace shell {

void connectSystemClipboard(GdkDisplay* display);

}  // namespace shell

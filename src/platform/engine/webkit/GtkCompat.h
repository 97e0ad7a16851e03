#pragma once
// The few GTK calls whose best form depends on the GTK 4 minor version. This
// machine has GTK 4.8; newer releases offer GdkTextureDownloader and
// deprecate some of what is used here.
#include <cairo.h>
#include <gtk/gtk.h>

#include <optional>

#include "platform/graphics/Geometry.h"

namespace engine::gtk_compat {

// A new ARGB32 image surface holding the texture's pixels (premultiplied, as
// cairo wants them); null when the texture is empty or memory runs out.
cairo_surface_t* textureToSurface(GdkTexture* texture);

// Takes the widget out of whatever container the runner put it in. Knows
// GtkWindow, GtkFixed, GtkBox, GtkOverlay and GtkScrolledWindow parents;
// returns false for any other.
bool removeFromParent(GtkWidget* widget);

// Where an event happened, in the widget's coordinates (for the wheel's,
// which carry no position, where the pointer is); nothing when the widget is
// not in a window or the pointer is elsewhere.
std::optional<graphics::Point> pointInWidget(GtkWidget* widget, GdkEvent* event);

// Appends the event to the end of its display's queue, to be delivered again
// as if it had just come. GTK 4.10 deprecates this without a replacement.
void putEvent(GdkEvent* event);

}  // namespace engine::gtk_compat

#include "platform/engine/webkit/GtkCompat.h"

namespace engine::gtk_compat {

cairo_surface_t* textureToSurface(GdkTexture* texture) {
    int width = gdk_texture_get_width(texture);
    int height = gdk_texture_get_height(texture);
    if (width <= 0 || height <= 0) return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_flush(surface);
    // gdk_texture_download writes GDK_MEMORY_DEFAULT, which is cairo's
    // ARGB32 layout (GTK 4.10 adds GdkTextureDownloader for other layouts).
    gdk_texture_download(texture, cairo_image_surface_get_data(surface),
                         static_cast<gsize>(cairo_image_surface_get_stride(surface)));
    cairo_surface_mark_dirty(surface);
    return surface;
}

bool removeFromParent(GtkWidget* widget) {
    GtkWidget* parent = gtk_widget_get_parent(widget);
    if (!parent) return true;
    if (GTK_IS_WINDOW(parent))
        gtk_window_set_child(GTK_WINDOW(parent), nullptr);
    else if (GTK_IS_FIXED(parent))
        gtk_fixed_remove(GTK_FIXED(parent), widget);
    else if (GTK_IS_BOX(parent))
        gtk_box_remove(GTK_BOX(parent), widget);
    else if (GTK_IS_OVERLAY(parent)) {
        if (gtk_overlay_get_child(GTK_OVERLAY(parent)) == widget)
            gtk_overlay_set_child(GTK_OVERLAY(parent), nullptr);
        else
            gtk_overlay_remove_overlay(GTK_OVERLAY(parent), widget);
    } else if (GTK_IS_SCROLLED_WINDOW(parent)) {
        gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(parent), nullptr);
    } else if (GTK_IS_VIEWPORT(parent)) {
        gtk_viewport_set_child(GTK_VIEWPORT(parent), nullptr);
    } else {
        return false;
    }
    return true;
}

std::optional<graphics::Point> pointInWidget(GtkWidget* widget, GdkEvent* event) {
    double x = 0, y = 0;
    GtkNative* native = gtk_widget_get_native(widget);
    if (!native) return std::nullopt;
    // The wheel's events carry no position: the pointer is where it is.
    if (!gdk_event_get_position(event, &x, &y)) {
        // Asked of the seat's pointer: the event's own device may be one
        // that the display cannot ask where it is.
        GdkSurface* surface = gdk_event_get_surface(event);
        GdkSeat* seat = gdk_display_get_default_seat(gdk_event_get_display(event));
        GdkDevice* device = seat ? gdk_seat_get_pointer(seat) : nullptr;
        if (!surface || !device ||
            !gdk_surface_get_device_position(surface, device, &x, &y, nullptr))
            return std::nullopt;
    }
    // Events carry positions on their surface, which may hold a margin (a
    // window's shadow) around its native widget.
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

void putEvent(GdkEvent* event) {
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gdk_display_put_event(gdk_event_get_display(event), event);
    G_GNUC_END_IGNORE_DEPRECATIONS
}

}  // namespace engine::gtk_compat

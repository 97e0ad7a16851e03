#pragma once
// Pictures the end-to-end tests' sites serve.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <string>

namespace e2e {

// A picture of one colour (0xRRGGBBAA), as PNG bytes.
inline std::string pngOfColour(int width, int height, guint32 rgba) {
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
    gdk_pixbuf_fill(pixbuf, rgba);
    gchar* buffer = nullptr;
    gsize size = 0;
    std::string bytes;
    if (gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", nullptr, nullptr))
        bytes.assign(buffer, size);
    g_free(buffer);
    g_object_unref(pixbuf);
    return bytes;
}

}  // namespace e2e

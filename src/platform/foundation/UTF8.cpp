#include "platform/foundation/UTF8.h"

#include <glib.h>

namespace foundation {

bool isValidUTF8(std::string_view bytes) {
    const char* at = bytes.data();
    const char* last = at + bytes.size();
    while (at < last) {
        const gchar* end = nullptr;
        if (g_utf8_validate_len(at, static_cast<gsize>(last - at), &end)) return true;
        // GLib stops at a NUL byte as if it were an error; step over it and
        // go on with the rest.
        if (end >= last || *end != '\0') return false;
        at = end + 1;
    }
    return true;
}

}  // namespace foundation

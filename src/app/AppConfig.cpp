#include "app/AppConfig.h"

#include <cstdlib>

namespace app {

AppConfig& config() {
    static AppConfig c;
    return c;
}

std::string defaultDataDirectory() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/qrln";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/qrln";
    return "./qrln-data";
}

}  // namespace app

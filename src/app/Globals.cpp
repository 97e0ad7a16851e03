#include "app/Globals.h"

namespace app {

bool gInReview = true;
std::string gDeviceUUID;
std::string gUserAgent;
bool gUpdateAlertShowing = false;
int gSaveImageCount = 0;
std::string gVersionText = "7.0";

void resetGlobals() {
    gInReview = true;
    gDeviceUUID.clear();
    gUserAgent.clear();
    gUpdateAlertShowing = false;
    gSaveImageCount = 0;
    gVersionText = "7.0";
}

}  // namespace app

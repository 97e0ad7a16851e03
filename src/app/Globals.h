#pragma once
// Process-wide values, plain statics touched on the main thread only.
#include <string>

namespace app {

// The store-review flag: set at launch from the user defaults; decides
// whether the splash advertisement shows in this run.
extern bool gInReview;
// The device identifier and the full user-agent string, set once at launch.
extern std::string gDeviceUUID;
extern std::string gUserAgent;
// An update alert is on screen.
extern bool gUpdateAlertShowing;
// Save-image commands since the last interstitial.
extern int gSaveImageCount;
// The system version as text, "7.0" from the start of the process; the share
// sheets read its numeric value.
extern std::string gVersionText;

// Tests: the values a fresh process starts with.
void resetGlobals();

}  // namespace app

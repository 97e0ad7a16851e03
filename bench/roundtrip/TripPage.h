#pragma once
// The page both loops run: one large picture at a known place, and a script
// that sends touch starts on it as the application's touch script would,
// one at a time, and times each from the send to the moment the native
// side's "document.elementFromPoint" query reaches the page.
//
// The page's interface, for the harness's scripts:
//   startTrips(count, serial, taps)
//                      begins a batch; the title says "running SERIAL",
//                      then "done SERIAL COUNT" when every trip has come
//                      back (the serial tells one batch's end from the
//                      last). With taps, each trip ends with a touch end,
//                      as a finger's tap would, 5 ms before the next
//                      trip's start; without, starts follow starts.
//   tripResults()      JSON {"first": [...], "second": [...]}: per trip, the
//                      milliseconds from the send to the first query (the
//                      tag name) and to the second (the picture's address)
//   tripStatus()       JSON of how far the batch got, for a failure report
//   clockResolution()  the smallest step of performance.now() seen here: fine
//                      only where the page is cross-origin isolated (served
//                      with COOP same-origin and COEP require-corp); else
//                      WebKit rounds it to a millisecond
// After a batch the page sends a touch end, so the last long press armed
// does not open the image sheet.
#include <string>

namespace roundtrip {

// The touch point, well inside the picture.
inline constexpr int kTouchX = 150;
inline constexpr int kTouchY = 200;

// Writes index.html and its picture into folder; false with the reason in
// error when it cannot.
bool writeTripPage(const std::string& folder, std::string& error);

}  // namespace roundtrip

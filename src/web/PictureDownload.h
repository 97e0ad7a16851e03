#pragma once
// How long "app_share_saveImag" waits for a page's picture before it reports
// a failed save.

namespace app {

// The whole download, connecting included, may take at most this many
// seconds (30 unless set); the connect time-out is kept within it. Set on
// the main thread before pages run: the desktop runner's --download-timeout,
// for tests that must see a dead server fail without waiting half a minute.
void setPictureDownloadTimeout(double seconds);

}  // namespace app

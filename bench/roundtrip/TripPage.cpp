/*
 * Writes the trip page and its SVG picture into a folder. The page is a fixed head and tail with
 * the touch point spliced between them as a variable declaration. Its script wraps
 * document.elementFromPoint to time each query. It drives trips by navigating to touch URLs that
 * the native side refuses and answers with those queries.
 */
#include "roundtrip/TripPage.h"

#include <filesystem>
#include <fstream>

namespace roundtrip {

namespace {

// A native side answers a touch start with two queries at the touch point;
// the next trip starts in a fresh task after the second, so trips never
// overlap. The first element of each trip must be the picture, or the
// second query never comes (tripStatus says what was hit instead).
constexpr const char* kPageHead = R"(<!doctype html>
<html><head><meta charset="utf-8"><title>ready</title>
<meta name="viewport" content="width=device-width">
<style>
html, body { margin: 0; padding: 0; }
#picture { position: absolute; left: 0; top: 0; width: 300px; height: 400px; display: block; }
</style></head>
<body><img id="picture" src="picture.svg" width="300" height="400" alt="picture">
<script>
(function () {
  var X = )";

// The tail finishes the declaration the head opened. The wrapper reads the clock before calling
// the original, so the time excludes the lookup. Outside a running batch, queries pass through
// untimed. The first query of a trip records the tag-name time and the second records the address
// time, then schedules the next trip or lift. When done reaches count, next stops the batch and
// sets the done title to the number actually completed.
constexpr const char* kPageTail = R"(;
  var original = Document.prototype.elementFromPoint;
  var batch = null;

  document.elementFromPoint = function (x, y) {
    var arrived = performance.now();
    var element = original.call(document, x, y);
    if (!batch || !batch.running) return element;
    batch.hit = element ? element.tagName : 'nothing';
    batch.queries += 1;
    if (batch.queries === 1) {
      batch.first.push(arrived - batch.sentAt);
    } else if (batch.queries === 2) {
      batch.second.push(arrived - batch.sentAt);
      batch.done += 1;
      setTimeout(batch.taps ? lift : next, 0);
    }
    return element;
  };

  // A tap's end: the finger comes up before the next trip, which stops the
  // long press that trip armed. The next start waits a little: sent while
  // the end is still being decided, it makes WebKit slower at every later
  // trip, on both sides alike.
  function lift() {
    location.href = 'mirvatolsenweb:touch:end';
    setTimeout(next, 5);
  }

  function next() {
    if (batch.done >= batch.count) {
      batch.running = false;
      document.title = 'done ' + batch.serial + ' ' + batch.done;
      setTimeout(function () { location.href = 'mirvatolsenweb:touch:end'; }, 0);
      return;
    }
    batch.queries = 0;
    batch.sentAt = performance.now();
    location.href = 'mirvatolsenweb:touch:start:' + X + ':' + Y;
  }

  window.startTrips = function (count, serial, taps) {
    batch = { count: count, serial: serial, taps: taps, done: 0, queries: 0, sentAt: 0, hit: '', running: true,
              first: [], second: [] };
    document.title = 'running ' + serial;
    setTimeout(next, 0);
    return 'started';
  };
  window.tripResults = function () {
    return JSON.stringify({ first: batch ? batch.first : [], second: batch ? batch.second : [] });
  };
  window.tripStatus = function () {
    return JSON.stringify(batch ? { count: batch.count, done: batch.done, queries: batch.queries,
                                     hit: batch.hit, running: batch.running } : null);
  };
  window.clockResolution = function () {
    var smallest = Infinity;
    for (var i = 0; i < 200; ++i) {
      var start = performance.now(), now = start;
      while (now === start) now = performance.now();
      smallest = Math.min(smallest, now - start);
    }
    return String(smallest);
  };
})();
</script></body></html>
)";

// The picture's 300×400 size matches the img element's, so the touch point (150, 200) lies inside
// it and elementFromPoint returns the IMG element.
constexpr const char* kPicture =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="300" height="400" viewBox="0 0 300 400">)"
    R"(<rect width="300" height="400" fill="#2b9be0"/><circle cx="150" cy="200" r="90" )"
    R"(fill="#ffd23f"/></svg>)";

bool writeFile(const std::filesystem::path& path, const std::string& text, std::string& error) {
    // Truncation replaces any earlier file, and binary mode writes the text unchanged.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    // The stream state is checked after close, so a failure to open, write or flush all give the
    // error.
    if (out) return true;
    error = "cannot write " + path.string();
    return false;
}

}  // namespace

bool writeTripPage(const std::string& folder, std::string& error) {
    std::filesystem::path root(folder);
    // The page text reads "var X = 150, Y = 200;" once the tail's opening semicolon follows.
    std::string page = std::string(kPageHead) + std::to_string(kTouchX) +
                       ", Y = " + std::to_string(kTouchY) + kPageTail;
    // The && stops at the first failure, so the picture is not written when index.html fails, and
    // error names the file that failed.
    return writeFile(root / "index.html", page, error) &&
           writeFile(root / "picture.svg", kPicture, error);
}

}  // namespace roundtrip

#pragma once
// Drives the trip page (TripPage.h) in one web view: waits for it to load,
// starts a batch, waits for the page to say it is done, and reads the
// durations. Every wait has a deadline; a wait that runs out gives a
// failure that says what the page had got to.
#include <webkit/webkit.h>

#include <optional>
#include <string>
#include <vector>

namespace roundtrip {

struct Batch {
    // Milliseconds per trip, from the page's send to the first query (the
    // tag name) and to the second (the picture's address).
    std::vector<double> first;
    std::vector<double> second;
    // Wall time of the whole batch as the harness saw it.
    double seconds = 0;
    // Empty when the batch completed.
    std::string failure;
};

class TripDriver {
public:
    TripDriver(WebKitWebView* view, double deadlineSeconds);

    // Until the page has loaded and its script answers; false with the
    // reason in error.
    bool waitUntilReady(std::string& error);
    // count trips; with taps, each ends with a touch end (see TripPage.h).
    Batch run(int count, bool taps);
    // The page's own clock step, in milliseconds (empty when unknown).
    std::optional<double> clockResolution();

private:
    // The script's value as text; empty with the reason in error when the
    // page throws or does not answer in time.
    std::optional<std::string> evaluate(const std::string& script, std::string& error);
    std::string title() const;

    WebKitWebView* view_;
    double deadlineSeconds_;
    int batches_ = 0;
};

}  // namespace roundtrip

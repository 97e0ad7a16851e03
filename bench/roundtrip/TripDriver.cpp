/*
 * Drives the trip page from native code by evaluating scripts in a WebKitWebView and spinning the
 * main run loop until an answer or a title change comes, each wait bounded by deadlineSeconds_.
 * evaluate makes one asynchronous call, whose callback fills a shared Answer. waitUntilReady waits
 * for the load and the "ready" title, then checks that startTrips exists. run starts a batch
 * numbered by batches_, waits for the matching "done" title, then parses the JSON durations.
 */
#include "roundtrip/TripDriver.h"

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>

#include "platform/foundation/RunLoop.h"

namespace roundtrip {

namespace {

// done is set by the callback in every case; value is set only when the script gave a value.
struct Answer {
    bool done = false;
    std::optional<std::string> value;
    std::string error;
};

// Owned by the pending call; the answer outlives a caller that gave up.
struct Pending {
    // Shared ownership lets the callback still write here after evaluate has given up and
    // returned.
    std::shared_ptr<Answer> answer;
};

void onEvaluated(GObject* source, GAsyncResult* result, gpointer data) {
    // The callback owns the Pending and frees it on return, on success and on failure alike.
    std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
    GError* error = nullptr;
    JSCValue* value =
        webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
    auto& answer = *pending->answer;
    answer.done = true;
    if (!value) {
        // The message is copied into the answer before the GError is freed.
        answer.error = error ? error->message : "no value";
        if (error) g_error_free(error);
        return;
    }
    char* text = jsc_value_to_string(value);
    answer.value = text ? text : "";
    g_free(text);
    g_object_unref(value);
}

// Callers read a false result as the deadline running out before condition held.
bool waitUntil(double seconds, const std::function<bool()>& condition) {
    return foundation::RunLoop::main().run(seconds, condition);
}

// A non-array gives an empty list and non-number entries are skipped, so a short list then fails
// the count check in run.
std::vector<double> numbers(const nlohmann::json& list) {
    std::vector<double> values;
    if (!list.is_array()) return values;
    for (const auto& item : list)
        if (item.is_number()) values.push_back(item.get<double>());
    return values;
}

}  // namespace

TripDriver::TripDriver(WebKitWebView* view, double deadlineSeconds)
    : view_(view), deadlineSeconds_(deadlineSeconds) {}

std::string TripDriver::title() const {
    const char* text = webkit_web_view_get_title(view_);
    return text ? text : "";
}

std::optional<std::string> TripDriver::evaluate(const std::string& script, std::string& error) {
    auto answer = std::make_shared<Answer>();
    GCancellable* cancellable = g_cancellable_new();
    webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, cancellable,
                                        onEvaluated, new Pending{answer});
    // The callback sets answer->done, and only that ends this wait early.
    bool answered = waitUntil(deadlineSeconds_, [&] { return answer->done; });
    if (!answered) {
        // The call still ends, with a cancellation, and frees its state.
        g_cancellable_cancel(cancellable);
        error = "no answer to \"" + script + "\" within the deadline";
    } else if (!answer->value) {
        error = "\"" + script + "\" failed: " + answer->error;
    }
    g_object_unref(cancellable);
    return answered ? answer->value : std::nullopt;
}

bool TripDriver::waitUntilReady(std::string& error) {
    bool loaded = waitUntil(
        deadlineSeconds_, [&] { return !webkit_web_view_is_loading(view_) && title() == "ready"; });
    if (!loaded) {
        const char* uri = webkit_web_view_get_uri(view_);
        error = "the page did not load within the deadline (at " + std::string(uri ? uri : "") +
                ", title \"" + title() + "\")";
        return false;
    }
    // JavaScript's typeof gives "undefined" when the page script did not define startTrips.
    auto kind = evaluate("typeof startTrips", error);
    if (!kind) return false;
    if (*kind != "function") {
        error = "the page has no trip script (startTrips is " + *kind + ")";
        return false;
    }
    return true;
}

Batch TripDriver::run(int count, bool taps) {
    Batch batch;
    auto started = std::chrono::steady_clock::now();
    // Serials start at 1. A third run(100, true) sends "startTrips(100, 3, true)" and waits for
    // the title "done 3 100".
    const std::string serial = std::to_string(++batches_);
    std::string start = "startTrips(" + std::to_string(count) + ", " + serial + ", " +
                        (taps ? "true" : "false") + ")";
    // A failed start leaves the reason in failure, with seconds still 0.
    if (!evaluate(start, batch.failure)) return batch;
    const std::string finished = "done " + serial + " " + std::to_string(count);
    if (!waitUntil(deadlineSeconds_, [&] { return title() == finished; })) {
        std::string error;
        // A separate error string keeps the timeout message, which then carries either the page's
        // status or why that query failed.
        auto status = evaluate("tripStatus()", error);
        batch.failure = "the trips did not finish within the deadline; the page says " +
                        (status ? *status : error);
        return batch;
    }
    // The time runs from before the start script to the moment the done title is seen, and leaves
    // out reading the results.
    batch.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    auto results = evaluate("tripResults()", batch.failure);
    if (!results) return batch;
    // Parsing with exceptions off turns bad text into a discarded value instead of a throw.
    auto parsed = nlohmann::json::parse(*results, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        batch.failure = "the page's results are not JSON";
        return batch;
    }
    batch.first = numbers(parsed.value("first", nlohmann::json()));
    batch.second = numbers(parsed.value("second", nlohmann::json()));
    // A count mismatch sets failure but keeps the parsed lists.
    if (batch.first.size() != static_cast<std::size_t>(count) ||
        batch.second.size() != static_cast<std::size_t>(count))
        batch.failure = "the page timed " + std::to_string(batch.first.size()) + " and " +
                        std::to_string(batch.second.size()) + " of " + std::to_string(count) +
                        " trips";
    return batch;
}

std::optional<double> TripDriver::clockResolution() {
    std::string error;
    auto text = evaluate("clockResolution()", error);
    if (!text) return std::nullopt;
    char* end = nullptr;
    double value = std::strtod(text->c_str(), &end);
    // An end pointer still at the start means no number was read; "0.005" gives 0.005.
    if (end == text->c_str()) return std::nullopt;
    return value;
}

}  // namespace roundtrip

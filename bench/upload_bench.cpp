// The upload of a 4000 by 3000 photo chosen without sizes, next to
// libjpeg-turbo alone (gdk-pixbuf's JPEG saver) encoding the same picture.
//
//   build/bench/upload_bench [--runs N]
//
// One run is the application's road after the picker: the upright redraw
// (scaledImage, on the main thread, as the dismissal's completion does it),
// then on the global queue the JPEG at quality 1.0, the multipart body and
// the POST to a local endpoint (cpp-httplib on 127.0.0.1), then the reply
// call back on the main thread. Meanwhile the main thread turns a loop
// every millisecond; its longest stall while the upload runs is what the
// upload blocks it for beyond the redraw. The figures are medians over the
// runs; the ratio of the whole road to the bare encoding holds on any
// machine.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "../tests/common/TestPhotos.h"
#include "BenchNumber.h"
#include "platform/foundation/DataLoader.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/graphics/Image.h"
#include "web/UploadRequest.h"
#include "web/WebViewController.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// gdk-pixbuf's JPEG saver (libjpeg-turbo) at quality 100, on an RGB pixbuf
// of the same picture.
double bareJpegMs(GdkPixbuf* pixbuf, std::size_t* bytes) {
    auto start = Clock::now();
    gchar* buffer = nullptr;
    gsize size = 0;
    gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "jpeg", nullptr, "quality", "100", nullptr);
    double ms = msSince(start);
    g_free(buffer);
    *bytes = size;
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 7;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--runs")
            if (auto n = bench::parseNumber(argv[i + 1], 1, 1000)) runs = static_cast<int>(*n);

    httplib::Server server;
    std::atomic<std::size_t> received{0};
    server.Post("/upload", [&](const httplib::Request& request, httplib::Response& response) {
        received = request.body.size() + request.files.size();
        response.set_content(R"({"received":true})", "application/json");
    });
    int port = server.bind_to_any_port("127.0.0.1");
    std::thread listener([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/upload";

    // The photo as the picker hands it over: decoded from a camera JPEG.
    auto photo = graphics::Image::fromData(test_photos::jpegPhoto(4000, 3000));
    if (!photo) {
        std::fprintf(stderr, "upload_bench: %s\n", photo.error().c_str());
        return 1;
    }
    auto picture = *photo;
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 4000, 3000);
    gdk_pixbuf_fill(pixbuf, test_photos::kGround);
    foundation::DataLoader::prepare();

    std::vector<double> whole, redraw, worker, stall, bare;
    std::size_t jpegBytes = 0, bareBytes = 0;
    for (int run = 0; run < runs; ++run) {
        auto start = Clock::now();
        // Main thread: the upright redraw at the picture's own size.
        auto upright = app::WebViewController::scaledImage(*picture, picture->size(), 0);
        double redrawMs = msSince(start);

        // Global queue: JPEG, body, POST; then back to the main thread.
        std::atomic<bool> done{false};
        double workerMs = 0;
        foundation::GlobalQueue::defaultPriority().async([&] {
            auto begin = Clock::now();
            auto jpeg = upright->jpegData(1.0);
            jpegBytes = jpeg ? jpeg->size() : 0;
            auto reply = foundation::DataLoader::perform(app::uploadRequest(
                url, app::uploadRequestBody("photo", jpeg ? *jpeg : std::string()), ""));
            auto call =
                app::uploadReplyCall("uploaded", app::uploadReplyText(reply ? reply->body : ""));
            workerMs = msSince(begin);
            done = true;
        });
        // The main loop keeps turning: its longest gap between turns.
        double longest = 0;
        auto last = Clock::now();
        while (!done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            longest = std::max(longest, msSince(last));
            last = Clock::now();
        }
        whole.push_back(msSince(start));
        redraw.push_back(redrawMs);
        worker.push_back(workerMs);
        stall.push_back(longest);
        bare.push_back(bareJpegMs(pixbuf, &bareBytes));
    }
    g_object_unref(pixbuf);
    server.stop();
    listener.join();

    double wholeMs = median(whole), bareMs = median(bare);
    std::printf("upload of a 4000x3000 photo without sizes, median of %d runs\n", runs);
    std::printf("  whole road (redraw + JPEG + body + POST):  %8.1f ms\n", wholeMs);
    std::printf("    upright redraw (main thread):           %8.1f ms\n", median(redraw));
    std::printf("    JPEG q1.0 + body + POST (global queue): %8.1f ms  (%zu JPEG bytes)\n",
                median(worker), jpegBytes);
    std::printf("  main thread blocked: redraw %.1f ms, longest stall while uploading %.1f ms\n",
                median(redraw), median(stall));
    std::printf("  bare libjpeg-turbo (gdk-pixbuf q100):      %8.1f ms  (%zu bytes)\n", bareMs,
                bareBytes);
    std::printf("  ratio whole road / bare JPEG:              %8.2f\n", wholeMs / bareMs);
    return 0;
}

// Speed of the helpers on the application's hot paths: signing search
// requests, fitting pictures before an upload, drawing the screen.
#include <benchmark/benchmark.h>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "support/Digest.h"
#include "support/ImageHelpers.h"

static void BM_Md5HexString(benchmark::State& state) {
    // range(0) bytes of 'k': 16 and 4096, as registered below.
    std::string keyword(static_cast<size_t>(state.range(0)), 'k');
    for (auto _ : state) benchmark::DoNotOptimize(app::md5HexString(keyword));
    // Throughput: iterations times the keyword length.
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Md5HexString)->Arg(16)->Arg(4096);

static void BM_ResizeImageToSize(benchmark::State& state) {
    // A camera-sized picture fitted to an upload size.
    graphics::ImageContext context({3264, 2448}, true, 1);
    // Only the left half, 1632 of 3264 columns, is red, so the picture is not one flat colour.
    context.fillRect(graphics::Rect::make(0, 0, 1632, 2448), graphics::Color::rgb(1, 0, 0));
    auto picture = context.image();
    for (auto _ : state) benchmark::DoNotOptimize(app::resizeImageToSize(*picture, {640, 480}));
}
BENCHMARK(BM_ResizeImageToSize)->Unit(benchmark::kMillisecond);

static void BM_RenderScreen(benchmark::State& state) {
    foundation::RunLoop::main().useManualClock();
    auto root = ui::View::create(graphics::Rect::make(0, 0, 375, 667));
    root->setBackgroundColor(graphics::Color::white());
    auto bar = ui::View::create(graphics::Rect::make(0, 20, 375, 44));
    bar->setBackgroundColor(graphics::Color::rgb255(252, 204, 25));
    root->addSubview(bar);
    auto title = ui::Label::create(graphics::Rect::make(100, 30, 175, 24));
    title->setText("Quorlin神器");
    root->addSubview(title);
    // Both buttons share one frame and draw over each other.
    for (const char* name : {"top_more.png", "top_search.png"}) {
        auto button =
            ui::Button::create(ui::ButtonType::Custom, graphics::Rect::make(300, 27, 30, 30));
        button->setBackgroundImage(graphics::Image::named(name), ui::ControlState::Normal);
        root->addSubview(button);
    }
    // 750×1334 is the 375×667 screen at scale 2; the surface is not cleared, so each frame is
    // drawn over the last.
    auto surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 750, 1334);
    for (auto _ : state) {
        cairo_t* cr = cairo_create(surface);
        // Each cairo_t starts unscaled, so the scale is set on every iteration.
        cairo_scale(cr, 2, 2);
        ui::renderView(cr, *root);
        cairo_destroy(cr);
    }
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_RenderScreen)->Unit(benchmark::kMillisecond);

static void BM_RunLoopPostAndDispatch(benchmark::State& state) {
    auto& loop = foundation::RunLoop::main();
    loop.useManualClock();
    int counter = 0;
    for (auto _ : state) {
        // A hundred posts, then one runPending to dispatch them; items processed is iterations
        // times 100.
        for (int i = 0; i < 100; ++i) loop.post([&counter] { ++counter; });
        loop.runPending();
    }
    // Keeps the counter's updates from being optimised away.
    benchmark::DoNotOptimize(counter);
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_RunLoopPostAndDispatch);

// Drawing a view tree into pixels: colours, alpha, transforms, offsets,
// clipping, and the passes around a web view.
#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

using namespace ui;
using graphics::Rect;

namespace {

// Stands in for a web view: the renderer knows web views by class name.
class FakeWebView : public View {
public:
    static std::shared_ptr<FakeWebView> create(Rect frame) {
        return std::shared_ptr<FakeWebView>(new FakeWebView(frame));
    }
    const char* className() const override { return "WebView"; }

protected:
    using View::View;
};

std::shared_ptr<View> coloured(Rect frame, Color color) {
    auto view = View::create(frame);
    view->setBackgroundColor(color);
    return view;
}

std::shared_ptr<graphics::Image> render(View& root, Size size, const RenderOptions& options = {}) {
    graphics::ImageContext context(size, false, 1);
    renderView(context.cr(), root, options);
    return context.image();
}

std::string describe(Color c) {
    if (c.alpha < 0.01) return "none";
    auto near = [](double a, double b) { return a > b - 0.02 && a < b + 0.02; };
    struct Named {
        const char* name;
        Color color;
    };
    const Named names[] = {{"white", Color::white()},       {"red", Color::rgb(1, 0, 0)},
                           {"blue", Color::rgb(0, 0, 1)},   {"green", Color::rgb(0, 1, 0)},
                           {"yellow", Color::rgb(1, 1, 0)}, {"magenta", Color::rgb(1, 0, 1)},
                           {"black", Color::black()}};
    for (auto& n : names)
        if (near(c.red, n.color.red) && near(c.green, n.color.green) &&
            near(c.blue, n.color.blue) && near(c.alpha, 1))
            return n.name;
    return "other";
}

}  // namespace

class RendererTest : public testing_support::PlatformTest {};

TEST_F(RendererTest, BackgroundsAndAlphaBlend) {
    auto root = coloured(Rect::make(0, 0, 20, 20), Color::white());
    auto half = coloured(Rect::make(0, 0, 10, 20), Color::rgb(0, 0, 1));
    half->setAlpha(0.5);
    auto hidden = coloured(Rect::make(10, 0, 10, 20), Color::black());
    hidden->setHidden(true);
    root->addSubview(half);
    root->addSubview(hidden);

    auto picture = render(*root, {20, 20});
    auto blended = picture->pixelAt(5, 5);
    EXPECT_NEAR(blended.red, 0.5, 0.02);
    EXPECT_NEAR(blended.blue, 1, 0.02);
    EXPECT_EQ(describe(picture->pixelAt(15, 5)), "white");
}

TEST_F(RendererTest, DrawsPresentationValuesOfRunningAnimations) {
    auto root = coloured(Rect::make(0, 0, 20, 20), Color::white());
    auto box = coloured(Rect::make(0, 0, 5, 5), Color::black());
    root->addSubview(box);
    Animator::animate(1, [&] {
        box->setAlpha(0);
        box->setFrame(Rect::make(10, 0, 5, 5));
    });
    foundation::RunLoop::main().advance(0.5);
    auto picture = render(*root, {20, 20});
    EXPECT_EQ(describe(picture->pixelAt(2, 2)), "white");  // already moved away
    EXPECT_NEAR(picture->pixelAt(7, 2).red, 0.5, 0.02);    // half way, half faded
}

TEST_F(RendererTest, TransformScalesAboutTheViewsCentre) {
    auto root = coloured(Rect::make(0, 0, 20, 20), Color::white());
    auto bar = coloured(Rect::make(0, 8, 20, 4), Color::black());
    root->addSubview(bar);
    auto plain = render(*root, {20, 20});
    bar->setTransform(graphics::AffineTransform::scale(1, 1.5));
    auto scaled = render(*root, {20, 20});

    // Rows 8..11 unscaled; 7..12 scaled by 1.5 about y = 10.
    const std::pair<int, std::string> rows[] = {
        {6, "white"}, {7, "black"}, {12, "black"}, {13, "white"}};
    for (auto& [row, colour] : rows) EXPECT_EQ(describe(scaled->pixelAt(10, row)), colour) << row;
    EXPECT_EQ(describe(plain->pixelAt(10, 7)), "white");
    EXPECT_EQ(describe(plain->pixelAt(10, 12)), "white");
}

TEST_F(RendererTest, ContentOffsetAndClippingPlaceSubviews) {
    auto root = coloured(Rect::make(0, 0, 20, 30), Color::white());
    auto scroller = ScrollView::create(Rect::make(0, 0, 20, 20));
    auto content = coloured(Rect::make(0, 20, 20, 10), Color::rgb(0, 1, 0));
    root->addSubview(scroller);
    scroller->addSubview(content);
    scroller->setContentOffset({0, 15});

    auto unclipped = render(*root, {20, 30});
    EXPECT_EQ(describe(unclipped->pixelAt(5, 4)), "white");
    EXPECT_EQ(describe(unclipped->pixelAt(5, 5)), "green");
    EXPECT_EQ(describe(unclipped->pixelAt(5, 14)), "green");
    EXPECT_EQ(describe(unclipped->pixelAt(5, 15)), "white");

    scroller->setContentOffset({0, 5});  // content now at rows 15..24
    scroller->setClipsToBounds(true);
    auto clipped = render(*root, {20, 30});
    EXPECT_EQ(describe(clipped->pixelAt(5, 19)), "green");
    EXPECT_EQ(describe(clipped->pixelAt(5, 21)), "white");
}

// Root 30x10: A (red) left, a web view (blue, with a yellow subview) in the
// middle, D (green) right. Painter's order: root, A, web, its subview, D.
class RenderPassTest : public RendererTest {
protected:
    void build(bool rootIsAWebViewToo) {
        root = rootIsAWebViewToo
                   ? std::shared_ptr<View>(FakeWebView::create(Rect::make(0, 0, 30, 10)))
                   : View::create(Rect::make(0, 0, 30, 10));
        root->setBackgroundColor(Color::white());
        web = FakeWebView::create(Rect::make(10, 0, 10, 10));
        web->setBackgroundColor(Color::rgb(0, 0, 1));
        web->addSubview(coloured(Rect::make(0, 0, 5, 5), Color::rgb(1, 1, 0)));
        root->addSubview(coloured(Rect::make(0, 0, 10, 10), Color::rgb(1, 0, 0)));
        root->addSubview(web);
        root->addSubview(coloured(Rect::make(20, 0, 10, 10), Color::rgb(0, 1, 0)));
    }
    // Colours at A, the web page, the web view's subview and D.
    std::string sample(RenderPass pass, cairo_surface_t* snapshot = nullptr) {
        RenderOptions options;
        options.pass = pass;
        if (snapshot) options.webSnapshots[web.get()] = snapshot;
        auto picture = render(*root, {30, 10}, options);
        return describe(picture->pixelAt(5, 5)) + " " + describe(picture->pixelAt(17, 7)) + " " +
               describe(picture->pixelAt(12, 2)) + " " + describe(picture->pixelAt(25, 5));
    }
    std::shared_ptr<View> root;
    std::shared_ptr<View> web;
};

TEST_F(RenderPassTest, PassesSplitThePictureAtTheWebViewsContent) {
    for (bool container : {false, true}) {
        SCOPED_TRACE(container ? "inside a web view used as a container" : "plain root");
        build(container);
        EXPECT_EQ(sample(RenderPass::All), "red blue yellow green");
        EXPECT_EQ(sample(RenderPass::BehindWeb), "red white white white");
        EXPECT_EQ(sample(RenderPass::InFrontOfWeb), "none none yellow green");
    }
}

TEST_F(RenderPassTest, SnapshotFillsTheWebViewInTheFullPass) {
    build(false);
    auto* snapshot = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 3, 3);
    cairo_t* cr = cairo_create(snapshot);
    cairo_set_source_rgb(cr, 1, 0, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    EXPECT_EQ(sample(RenderPass::All, snapshot), "red magenta yellow green");
    EXPECT_EQ(sample(RenderPass::InFrontOfWeb, snapshot), "none none yellow green");
    cairo_surface_destroy(snapshot);
}

TEST_F(RenderPassTest, HiddenWebViewDoesNotSplitThePicture) {
    build(false);
    web->setHidden(true);
    EXPECT_EQ(sample(RenderPass::BehindWeb), "red white white green");
    EXPECT_EQ(sample(RenderPass::InFrontOfWeb), "none none none none");
}

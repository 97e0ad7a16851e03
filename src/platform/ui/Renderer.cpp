#include "platform/ui/Renderer.h"

#include <algorithm>
#include <cstring>

#include "platform/ui/RoundedRect.h"
#include "platform/ui/WebView.h"

namespace ui {

// Passes around a web view. The web view whose content the host shows with a
// real widget is the first visible one, in painter's order, that holds no
// visible web view itself (a web view used only as a container, such as a
// screen's root view, is drawn like any other view). Its own content is the
// dividing line: BehindWeb draws what comes before it in painter's order and
// stops there; InFrontOfWeb draws only what comes after it, its own subviews
// (the scroll view and what lies in it) included. With no web view in the
// tree, BehindWeb draws everything and InFrontOfWeb nothing. Every pass
// applies the transforms, clips and alpha of the views it passes through.

namespace {

bool isWebView(const View& view) {
    return std::strcmp(view.className(), "WebView") == 0;
}

bool isVisible(const View& view) {
    return !view.isHidden() && view.presentationAlpha() > 0;
}

bool holdsVisibleWebView(const View& view) {
    for (auto& sub : view.subviews())
        if (isVisible(*sub) && (isWebView(*sub) || holdsVisibleWebView(*sub))) return true;
    return false;
}

const View* firstContentWebView(const View& view) {
    if (!isVisible(view)) return nullptr;
    if (isWebView(view) && !holdsVisibleWebView(view)) return &view;
    for (auto& sub : view.subviews())
        if (auto found = firstContentWebView(*sub)) return found;
    return nullptr;
}

void drawSnapshot(cairo_t* cr, cairo_surface_t* snapshot, Rect bounds) {
    double w = bounds.width(), h = bounds.height();
    if (cairo_surface_get_type(snapshot) == CAIRO_SURFACE_TYPE_IMAGE) {
        w = cairo_image_surface_get_width(snapshot);
        h = cairo_image_surface_get_height(snapshot);
    }
    if (w <= 0 || h <= 0 || bounds.isEmpty()) return;
    cairo_save(cr);
    cairo_rectangle(cr, bounds.minX(), bounds.minY(), bounds.width(), bounds.height());
    cairo_clip(cr);
    cairo_translate(cr, bounds.minX(), bounds.minY());
    cairo_scale(cr, bounds.width() / w, bounds.height() / h);
    cairo_set_source_surface(cr, snapshot, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
}

// Where a web view's page shows in its bounds: a pull past the top of the
// page moves it down.
Rect pageRect(const View& view, Rect bounds) {
    auto* web = dynamic_cast<const WebView*>(&view);
    if (!web) return bounds;
    Rect page = web->pageFrame();
    return Rect::make(bounds.minX() + page.minX(), bounds.minY() + page.minY(), page.width(),
                      page.height());
}

class TreePainter {
public:
    TreePainter(cairo_t* cr, const RenderOptions& options, const View* web)
        : cr_(cr),
          options_(options),
          web_(web),
          drawing_(options.pass != RenderPass::InFrontOfWeb) {}

    // Draws the view with its origin at the current user-space origin.
    void paint(const View& view) {
        if (stopped_ || !isVisible(view)) return;
        Rect frame = view.presentationFrame();
        Rect bounds{view.presentationBounds().origin, frame.size};
        double alpha = std::min(1.0, view.presentationAlpha());

        cairo_save(cr_);
        AffineTransform t = view.transform();
        if (!t.isIdentity()) {
            // About the view's centre, as the platform turns and scales views.
            cairo_translate(cr_, frame.width() / 2, frame.height() / 2);
            cairo_matrix_t m;
            cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
            cairo_transform(cr_, &m);
            cairo_translate(cr_, -frame.width() / 2, -frame.height() / 2);
        }
        if (alpha < 1) cairo_push_group(cr_);
        cairo_translate(cr_, -bounds.minX(), -bounds.minY());
        if (view.clipsToBounds()) {
            if (view.cornerRadius() > 0)
                addRoundedRect(cr_, bounds, view.cornerRadius());
            else
                cairo_rectangle(cr_, bounds.minX(), bounds.minY(), bounds.width(), bounds.height());
            cairo_clip(cr_);
        }

        paintContent(view, bounds);
        for (auto& sub : view.subviews()) {
            if (stopped_) break;
            Rect subFrame = sub->presentationFrame();
            cairo_save(cr_);
            cairo_translate(cr_, subFrame.minX(), subFrame.minY());
            paint(*sub);
            cairo_restore(cr_);
        }
        // The border lies over the content and the subviews, as a layer's does.
        if (drawing_ && !stopped_) paintBorder(view, bounds);

        if (alpha < 1) {
            cairo_pop_group_to_source(cr_);
            cairo_paint_with_alpha(cr_, alpha);
        }
        cairo_restore(cr_);
    }

private:
    void paintBorder(const View& view, Rect bounds) {
        double width = view.borderWidth();
        Color color = view.borderColor();
        if (width <= 0 || color.alpha <= 0) return;
        Rect inside = Rect::make(bounds.minX() + width / 2, bounds.minY() + width / 2,
                                 bounds.width() - width, bounds.height() - width);
        if (inside.isEmpty()) return;
        cairo_save(cr_);
        addRoundedRect(cr_, inside, std::max(0.0, view.cornerRadius() - width / 2));
        cairo_set_source_rgba(cr_, color.red, color.green, color.blue, color.alpha);
        cairo_set_line_width(cr_, width);
        cairo_stroke(cr_);
        cairo_restore(cr_);
    }

    void paintContent(const View& view, Rect bounds) {
        if (&view == web_ && options_.pass != RenderPass::All) {
            // The dividing line: the host shows this content itself.
            if (options_.pass == RenderPass::BehindWeb) stopped_ = true;
            drawing_ = true;
            return;
        }
        if (!drawing_) return;
        cairo_save(cr_);
        view.draw(cr_, bounds);
        cairo_restore(cr_);
        if (isWebView(view))
            if (auto it = options_.webSnapshots.find(&view);
                it != options_.webSnapshots.end() && it->second)
                drawSnapshot(cr_, it->second, pageRect(view, bounds));
    }

    cairo_t* cr_;
    const RenderOptions& options_;
    const View* web_;
    bool drawing_;
    bool stopped_ = false;
};

}  // namespace

void renderView(cairo_t* cr, View& root, const RenderOptions& options) {
    // Views lay out what is pending before they are drawn, as on the platform.
    root.layoutIfNeeded();
    const View* web = options.pass == RenderPass::All ? nullptr : firstContentWebView(root);
    TreePainter painter(cr, options, web);
    // The root stands at the origin of the context, whatever its frame says.
    painter.paint(root);
}

}  // namespace ui

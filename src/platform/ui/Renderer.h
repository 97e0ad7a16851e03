#pragma once
// Draws a view tree with cairo, in the painter's order, presentation values
// (running animations) applied. Web views draw their engine's snapshot when
// one is given, and nothing otherwise, so that a real web widget can show
// through; the passes let a host draw what lies behind the first web view
// and what lies in front of it separately. "The first web view" is the first
// visible one in painter's order that holds no visible web view of its own
// (a web view used as a plain container is drawn like any view); its own
// subviews count as in front of it. The root is drawn at the context's
// origin, whatever its frame's origin.
#include <cairo.h>

#include <map>

#include "platform/ui/View.h"

namespace ui {

enum class RenderPass { All, BehindWeb, InFrontOfWeb };

struct RenderOptions {
    RenderPass pass = RenderPass::All;
    // Pictures of web views' pages, by view (screenshots).
    std::map<const View*, cairo_surface_t*> webSnapshots;
};

void renderView(cairo_t* cr, View& root, const RenderOptions& options = {});

}  // namespace ui

#pragma once
// A layout resource: the controls of a screen, read from "NAME.nib.json" in
// a bundle's resource folder (the application's own when none is given).
//
//   {"controls": [{"title": "保存", "frame": [x, y, w, h], "bottom": true,
//                  "action": "doneAction:", "outlet": "saveButton"}, ...]}
//
// "bottom" measures y from the bottom edge of the view the control is in;
// "action" and "outlet" name what the owner connects the control to.
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Result.h"
#include "platform/graphics/Geometry.h"

namespace ui {

struct NibControl {
    std::string title;
    graphics::Rect frame;
    bool fromBottom = false;
    std::string action;
    std::string outlet;
};

struct Nib {
    std::vector<NibControl> controls;

    // The layout NAME in `bundleDirectory`, or in the application's
    // resources (graphics::Image::resourceDirectory()) when that is empty.
    static foundation::Result<Nib> load(const std::string& name,
                                        const std::string& bundleDirectory = {});
    // The same from the file's text (tests, fuzzing).
    static foundation::Result<Nib> parse(const std::string& text);
};

}  // namespace ui

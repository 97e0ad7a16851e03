#pragma once
// The responder chain for touches that no control takes: from a view up its
// superviews, stopping at the first view that is a controller's root view
// (that controller gets the touches), and past the window to the
// application's delegate.
#include <memory>

#include "platform/ui/View.h"

namespace ui {

// Delivers the touches to the first responder at or above `from`; with no
// view, straight to the application's delegate.
void passTouchesUpResponderChain(const std::shared_ptr<View>& from, const TouchSet& touches,
                                 const TouchEvent& event);

}  // namespace ui

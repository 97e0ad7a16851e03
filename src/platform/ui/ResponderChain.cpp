#include "platform/ui/ResponderChain.h"

#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"

namespace ui {

void passTouchesUpResponderChain(const std::shared_ptr<View>& from, const TouchSet& touches,
                                 const TouchEvent& event) {
    for (auto view = from; view; view = view->superview()) {
        auto controller = view->viewController();
        // A stale back-pointer (the controller has since taken another view)
        // does not make this view a controller's root view.
        if (controller && controller->isViewLoaded() && controller->view() == view) {
            controller->touchesBegan(touches, event);
            return;
        }
    }
    // The window's next responder is the application, whose next is its
    // delegate: the last stop of the chain.
    if (auto delegate = Application::shared().delegate()) delegate->touchesBegan(touches, event);
}

}  // namespace ui

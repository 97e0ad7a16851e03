#include "shell/ViewDump.h"

#include <fstream>

#include "platform/foundation/Log.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/DescriptionValues.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenDescription.h"
#include "platform/ui/Window.h"
#include "web/WebViewController.h"

namespace shell {

namespace {

using Json = nlohmann::ordered_json;

Json itemsJson(const std::vector<std::shared_ptr<ui::BarButtonItem>>& items) {
    Json list = Json::array();
    for (const auto& item : items) {
        Json entry = Json::object();
        auto view = item ? item->customView() : nullptr;
        if (!view) {
            entry["title"] = item ? item->title() : "";
            list.push_back(entry);
            continue;
        }
        entry["class"] = view->className();
        entry["frame"] =
            ui::description::rect({view->convertToRoot(view->bounds().origin), view->frame().size});
        entry["onScreen"] = view->superview() != nullptr;
        if (auto button = std::dynamic_pointer_cast<ui::Button>(view))
            entry["picture"] = ui::description::picture(button->currentBackgroundImage());
        list.push_back(entry);
    }
    return list;
}

Json controllerJson(ui::ViewController& controller) {
    Json entry = Json::object();
    entry["class"] = ui::description::typeName(typeid(controller));
    const auto& title = controller.navigationItem().title();
    entry["title"] = title ? Json(*title) : Json(nullptr);
    entry["left"] = itemsJson(controller.navigationItem().leftBarButtonItems());
    entry["right"] = itemsJson(controller.navigationItem().rightBarButtonItems());
    if (auto* web = dynamic_cast<app::WebViewController*>(&controller))
        entry["url"] = web->webView ? web->webView->currentURL() : "";
    return entry;
}

Json navigationStack() {
    Json stack = Json::array();
    auto window = ui::Application::shared().keyWindow();
    auto root = window ? window->rootViewController() : nullptr;
    if (auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(root)) {
        for (const auto& controller : navigation->viewControllers())
            stack.push_back(controllerJson(*controller));
    } else if (root) {
        stack.push_back(controllerJson(*root));
    }
    return stack;
}

}  // namespace

Json describeScreen() {
    Json dump = Json::object();
    dump["controllers"] = navigationStack();
    auto screen = ui::describeScreen();
    for (auto it = screen.begin(); it != screen.end(); ++it) dump[it.key()] = std::move(*it);
    return dump;
}

std::string screenDescriptionText(int indent) {
    return describeScreen().dump(indent, ' ', false, Json::error_handler_t::replace);
}

bool writeScreenDescription(const std::string& path) {
    std::ofstream out(path, std::ios::trunc);
    if (out) out << screenDescriptionText(2) << '\n';
    if (!out) {
        foundation::Log::writef("view dump: cannot write %s", path.c_str());
        return false;
    }
    return true;
}

}  // namespace shell

#include "shell/ViewDump.h"

#include <cxxabi.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <typeinfo>

#include "platform/foundation/Log.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "web/WebViewController.h"

namespace shell {

namespace {

using Json = nlohmann::ordered_json;

// The class name without its namespace.
std::string className(const ui::ViewController& controller) {
    const char* mangled = typeid(controller).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    if (auto colon = name.rfind("::"); colon != std::string::npos) name = name.substr(colon + 2);
    return name;
}

// Resource pictures by identity: Image::named caches one picture per name,
// so a button's background is recognised by pointer.
class PictureNames {
public:
    PictureNames() {
        std::error_code ec;
        for (const auto& entry :
             std::filesystem::directory_iterator(graphics::Image::resourceDirectory(), ec)) {
            if (entry.path().extension() != ".png") continue;
            std::string name = entry.path().filename().string();
            if (auto at = name.find("@2x"); at != std::string::npos) name.erase(at, 3);
            if (auto image = graphics::Image::named(name)) names_[image.get()] = name;
        }
    }
    std::string nameOf(const graphics::Image* image) const {
        auto it = names_.find(image);
        return it == names_.end() ? "" : it->second;
    }

private:
    std::map<const graphics::Image*, std::string> names_;
};

Json rectJson(graphics::Rect rect) {
    return Json::array({rect.minX(), rect.minY(), rect.width(), rect.height()});
}

Json itemsJson(const std::vector<std::shared_ptr<ui::BarButtonItem>>& items,
               const PictureNames& pictures) {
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
        entry["frame"] = rectJson(view->convertToRoot(graphics::Rect{{0, 0}, view->frame().size}));
        entry["onScreen"] = view->superview() != nullptr;
        if (auto button = std::dynamic_pointer_cast<ui::Button>(view))
            entry["picture"] = pictures.nameOf(button->currentBackgroundImage().get());
        list.push_back(entry);
    }
    return list;
}

Json controllerJson(ui::ViewController& controller, const PictureNames& pictures) {
    Json entry = Json::object();
    entry["class"] = className(controller);
    const auto& title = controller.navigationItem().title();
    entry["title"] = title ? Json(*title) : Json(nullptr);
    entry["left"] = itemsJson(controller.navigationItem().leftBarButtonItems(), pictures);
    entry["right"] = itemsJson(controller.navigationItem().rightBarButtonItems(), pictures);
    if (auto* web = dynamic_cast<app::WebViewController*>(&controller))
        entry["url"] = web->webView ? web->webView->currentURL() : "";
    return entry;
}

}  // namespace

Json dumpNavigationStack() {
    Json dump = Json::object();
    Json stack = Json::array();
    auto window = ui::Application::shared().keyWindow();
    auto root = window ? window->rootViewController() : nullptr;
    PictureNames pictures;
    if (auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(root)) {
        for (const auto& controller : navigation->viewControllers())
            stack.push_back(controllerJson(*controller, pictures));
    } else if (root) {
        stack.push_back(controllerJson(*root, pictures));
    }
    dump["controllers"] = stack;
    return dump;
}

bool writeNavigationStack(const std::string& path) {
    std::ofstream out(path, std::ios::trunc);
    if (out) out << dumpNavigationStack().dump(2) << '\n';
    if (!out) {
        foundation::Log::writef("view dump: cannot write %s", path.c_str());
        return false;
    }
    return true;
}

}  // namespace shell

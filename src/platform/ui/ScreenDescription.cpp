#include "platform/ui/ScreenDescription.h"

#include "platform/ui/Application.h"
#include "platform/ui/DescriptionValues.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace ui {

nlohmann::ordered_json describeScreen() {
    auto& application = Application::shared();
    const Screen& screen = Screen::main();
    auto into = nlohmann::ordered_json::object();
    into["screen"] = {{"bounds", description::rect(screen.bounds())}, {"scale", screen.scale()}};
    into["statusBar"] = {
        {"frame", description::rect(application.statusBarFrame())},
        {"networkActivityIndicatorVisible", application.isNetworkActivityIndicatorVisible()}};

    auto windows = nlohmann::ordered_json::array();
    auto key = application.keyWindow();
    if (key) windows.push_back(key->treeDescription());
    const auto& all = application.windows();  // the last is frontmost
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (*it && *it != key) windows.push_back((*it)->treeDescription());
    into["windows"] = std::move(windows);
    return into;
}

}  // namespace ui

#include "app/AppEntry.h"

#include <memory>

#include "app/AppDelegate.h"
#include "platform/ui/Application.h"

namespace app {

int appMain(int, char**) {
    return ui::applicationMain(std::make_shared<AppDelegate>());
}

}  // namespace app

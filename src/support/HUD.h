#pragma once
// Class-level shortcuts on the progress HUD: a text with a success or error
// icon that goes away after 1.2 seconds, a dimmed waiting message that stays
// until hidden, and hiding. A null view means the application's last window.
#include <memory>
#include <string>

#include "platform/ui/ProgressHUD.h"

namespace app {

class HUD {
public:
    static constexpr double kIconHUDSeconds = 1.2;
    static void show(const std::string& text, const std::string& icon,
                     std::shared_ptr<ui::View> view);
    static void showSuccess(const std::string& text, std::shared_ptr<ui::View> view = nullptr);
    static void showError(const std::string& text, std::shared_ptr<ui::View> view = nullptr);
    static std::shared_ptr<ui::ProgressHUD> showMessage(const std::string& message,
                                                        std::shared_ptr<ui::View> view = nullptr);
    static void hideHUDForView(std::shared_ptr<ui::View> view);
    static void hideHUD();
};

}  // namespace app

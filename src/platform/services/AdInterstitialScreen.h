#pragma once
// The interstitial stand-in's full-screen advertisement: the test
// advertisement over the whole screen and a close button at the top right.
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/ViewController.h"

namespace services {

class AdInterstitialScreen : public ui::ViewController {
public:
    static constexpr double kCloseWidth = 72, kCloseHeight = 32, kCloseMargin = 12;

    // onClose answers whether the interstitial took the close; when it is
    // gone already, the screen takes itself away.
    static std::shared_ptr<AdInterstitialScreen> create(std::string adUnitID,
                                                        std::function<bool()> onClose);
    void loadView() override;
    std::shared_ptr<ui::Button> closeButton() const { return close_; }
    // Adds the ad unit it shows.
    void writeDescription(nlohmann::ordered_json& into) const override;

private:
    AdInterstitialScreen() = default;
    std::string adUnitID_;
    void closeWithoutInterstitial();
    std::function<bool()> onClose_;
    std::shared_ptr<ui::Button> close_;
};

}  // namespace services

#pragma once
// What the advertising stand-ins' far side does, for the whole process:
// whether their advertisements load or fail (the runner's --ads ok|fail, and
// tests), how long a load takes on the main run loop's clock, and how long a
// splash stays up before it goes by itself.
#include <cstdint>

namespace services {

enum class AdOutcome { Load, Fail };

// The reason code the banner and splash clients give when they fail.
enum AdFailReason : std::int32_t { kAdFailNoAd = 0, kAdFailException = 1 };

class AdSettings {
public:
    static constexpr double kDefaultLoadDelaySeconds = 0.5;
    static constexpr double kDefaultSplashSeconds = 5;

    static AdOutcome outcome();
    static void setOutcome(AdOutcome outcome);
    static double loadDelay();
    static void setLoadDelay(double seconds);
    static double splashSeconds();
    static void setSplashSeconds(double seconds);
    // Back to loading, with the default times.
    static void reset();
};

}  // namespace services

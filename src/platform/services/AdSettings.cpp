#include "platform/services/AdSettings.h"

namespace services {

namespace {
// Set before launch and read on the main thread only.
struct State {
    AdOutcome outcome = AdOutcome::Load;
    double loadDelay = AdSettings::kDefaultLoadDelaySeconds;
    double splashSeconds = AdSettings::kDefaultSplashSeconds;
};
State& state() {
    static State s;
    return s;
}
double notNegative(double seconds) {
    return seconds > 0 ? seconds : 0;
}
}  // namespace

AdOutcome AdSettings::outcome() {
    return state().outcome;
}
void AdSettings::setOutcome(AdOutcome outcome) {
    state().outcome = outcome;
}
double AdSettings::loadDelay() {
    return state().loadDelay;
}
void AdSettings::setLoadDelay(double seconds) {
    state().loadDelay = notNegative(seconds);
}
double AdSettings::splashSeconds() {
    return state().splashSeconds;
}
void AdSettings::setSplashSeconds(double seconds) {
    state().splashSeconds = notNegative(seconds);
}
void AdSettings::reset() {
    state() = State{};
}

}  // namespace services

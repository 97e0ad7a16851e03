#include "platform/engine/WheelBursts.h"

namespace engine {

std::uint64_t WheelBursts::notch(std::uint32_t time) {
    // Unsigned: a clock that wrapped round between two notches still gives
    // their true distance; one that went back gives a huge one.
    if (!last_ || static_cast<std::uint32_t>(time - *last_) >= kGapMilliseconds) ++burst_;
    last_ = time;
    return burst_;
}

}  // namespace engine

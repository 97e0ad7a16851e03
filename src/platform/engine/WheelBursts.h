#pragma once
// The notches of a mouse wheel, grouped into bursts. One turn of the wheel
// gives notches a few tens of milliseconds apart; the hand then pauses
// before it turns again. A burst is the notches of one turn: each follows
// the one before by less than kGapMilliseconds.
#include <cstdint>
#include <optional>

namespace engine {

class WheelBursts {
public:
    // Longer than the pauses within one turn (10 to 100 ms, some 200 ms
    // when turned slowly), shorter than the pause before the hand turns
    // again.
    static constexpr std::uint32_t kGapMilliseconds = 300;

    // A notch at `time`, in milliseconds of the input's own clock (which
    // wraps round): the number of the burst it belongs to, from 1 on; a new
    // number when it begins a burst. A time before the last notch's begins
    // a burst too.
    std::uint64_t notch(std::uint32_t time);
    // The burst of the last notch (0 before any).
    std::uint64_t current() const { return burst_; }

private:
    std::optional<std::uint32_t> last_;
    std::uint64_t burst_ = 0;
};

}  // namespace engine

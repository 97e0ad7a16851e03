#pragma once
// Walks a GIF's blocks as its bytes arrive, before they reach the decoder,
// and stops at a frame that declares more pixels than a limit. The decoder
// learns the picture's size from the screen descriptor at the start, but
// each frame declares a size of its own, and the decoder takes memory for
// a frame as large as it declares (up to 65535 by 65535 pixels), however
// small the screen.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/foundation/Result.h"

namespace graphics {

class GifFrameCheck {
public:
    explicit GifFrameCheck(double maxPixels) : maxPixels_(maxPixels) {}
    // The next bytes of the GIF. An error, which says why, for a frame over
    // the limit or an empty one: the bytes from there on must not reach the
    // decoder. Bytes after the trailer are not looked at.
    foundation::Status read(std::string_view bytes);

private:
    enum class State {
        Header,      // signature and screen descriptor: 13 bytes
        Skip,        // a colour table or a sub-block's data
        Block,       // the byte that says what comes next
        Label,       // an extension's label
        Descriptor,  // a frame's descriptor after its 0x2C: 9 bytes
        CodeSize,    // a frame's LZW code size
        SubBlock,    // a sub-block's size; 0 ends the sub-blocks
        Done,        // after the trailer
    };
    // Collects a field of `size` bytes from bytes[at...]; true when whole.
    bool collect(std::string_view bytes, std::size_t& at, std::size_t size);
    void skipThen(std::size_t count, State next);

    double maxPixels_;
    State state_ = State::Header;
    std::string field_;
    std::size_t skip_ = 0;
    State afterSkip_ = State::Block;
};

}  // namespace graphics

/*
 * Walks a GIF's block structure as a state machine that resumes across pieces, refusing a frame
 * whose descriptor declares zero pixels or more than the limit. read loops over each piece and
 * acts on state_. Fixed fields (the 13-byte header, the 9-byte descriptor) build up in field_
 * through collect. Colour tables and sub-block data are passed over by skipThen and the Skip
 * state, which then resumes at afterSkip_.
 */
#include "platform/graphics/GifFrameCheck.h"

#include <algorithm>

namespace graphics {

namespace {

// The caller must have byte at + 1 in the field.
unsigned littleEndian(const std::string& field, std::size_t at) {
    return static_cast<unsigned char>(field[at]) | static_cast<unsigned char>(field[at + 1]) << 8;
}

// The colour table a packed field announces: 3 bytes for each of its
// 2^(n+1) colours, when its flag is set.
std::size_t colourTableBytes(unsigned char packed) {
    // For example, packed 0x82 has the flag and size bits 2, giving 3 << 3 = 24 bytes for 8
    // colours.
    return (packed & 0x80) ? 3u << ((packed & 7) + 1) : 0;
}

}  // namespace

bool GifFrameCheck::collect(std::string_view bytes, std::size_t& at, std::size_t size) {
    // A field split across pieces is finished on a later call: size 9, with 4 collected and 3
    // bytes left, takes 3 and returns false.
    std::size_t take = std::min(size - field_.size(), bytes.size() - at);
    field_.append(bytes.substr(at, take));
    at += take;
    return field_.size() == size;
}

// Clearing field_ lets the next collect start empty; a count of 0 moves straight on.
void GifFrameCheck::skipThen(std::size_t count, State next) {
    field_.clear();
    if (count == 0) {
        state_ = next;
        return;
    }
    skip_ = count;
    afterSkip_ = next;
    state_ = State::Skip;
}

foundation::Status GifFrameCheck::read(std::string_view bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        switch (state_) {
            case State::Done:
                return {};
            case State::Skip: {
                std::size_t take = std::min(skip_, bytes.size() - at);
                at += take;
                skip_ -= take;
                if (skip_ == 0) state_ = afterSkip_;
                break;
            }
            case State::Header:
                // Byte 10 of the header is the screen descriptor's packed field.
                if (collect(bytes, at, 13))
                    skipThen(colourTableBytes(static_cast<unsigned char>(field_[10])),
                             State::Block);
                break;
            case State::Block: {
                // Other bytes between blocks are passed over, as the decoder
                // passes over them: the walk keeps step with its reading.
                const auto introducer = static_cast<unsigned char>(bytes[at++]);
                if (introducer == 0x21)
                    state_ = State::Label;
                else if (introducer == 0x2C)
                    state_ = State::Descriptor;
                else if (introducer == 0x3B)
                    state_ = State::Done;
                break;
            }
            case State::Label:
                // The label byte is not examined; the extension's sub-blocks follow.
                ++at;
                state_ = State::SubBlock;
                break;
            case State::Descriptor:
                if (collect(bytes, at, 9)) {
                    const unsigned width = littleEndian(field_, 4);
                    const unsigned height = littleEndian(field_, 6);
                    // The decoder has no use for an empty frame either: it
                    // fails on one, after a warning of its own.
                    if (width == 0 || height == 0)
                        return foundation::failure("an empty frame (" + std::to_string(width) +
                                                   "x" + std::to_string(height) + " pixels)");
                    // The product is taken in double, so it cannot wrap.
                    if (static_cast<double>(width) * height > maxPixels_)
                        return foundation::failure("too large: a frame of " +
                                                   std::to_string(width) + "x" +
                                                   std::to_string(height) + " pixels");
                    skipThen(colourTableBytes(static_cast<unsigned char>(field_[8])),
                             State::CodeSize);
                }
                break;
            case State::CodeSize:
                // The code size is not examined; the frame's data sub-blocks follow.
                ++at;
                state_ = State::SubBlock;
                break;
            case State::SubBlock: {
                const auto size = static_cast<unsigned char>(bytes[at++]);
                if (size == 0)
                    state_ = State::Block;
                else
                    skipThen(size, State::SubBlock);
                break;
            }
        }
    }
    // A piece can end mid-field or mid-skip; the state carries the position into the next call.
    return {};
}

}  // namespace graphics

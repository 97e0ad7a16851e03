#pragma once
// The message bar: a coloured bar that slides down over the top of the key
// window with a picture, a title and an optional description, stays a few
// seconds and slides away; a tap takes it away at once. Messages asked for
// while one shows wait their turn. Reached through its shared instance.
#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/View.h"

namespace ui {

enum class MessageBarMessageType { Error, Success, Info };

class MessageBar {
public:
    static constexpr double kDisplaySeconds = 3;
    static constexpr double kSlideSeconds = 0.25;

    struct Message {
        std::string title;
        std::optional<std::string> description;
        MessageBarMessageType type = MessageBarMessageType::Info;
        bool operator==(const Message&) const = default;
    };

    static MessageBar& sharedMessageBar();

    void showMessageWithTitle(const std::string& title,
                              const std::optional<std::string>& description,
                              MessageBarMessageType type);

    // The message on screen (sliding in or staying), and the bar's view.
    std::optional<Message> visibleMessage() const;
    std::shared_ptr<View> messageView() const { return view_; }
    std::size_t waitingCount() const { return waiting_.size(); }
    // Takes the message on screen away (as a tap does); the next one comes.
    void hideMessage(bool animated);

    // Tests: no message, none waiting.
    void reset();

private:
    MessageBar() = default;
    void showNext();
    std::deque<Message> waiting_;
    std::optional<Message> showing_;
    std::shared_ptr<View> view_;
    foundation::RunLoop::TimerId hideTimer_ = 0;
    std::uint64_t generation_ = 0;
};

}  // namespace ui

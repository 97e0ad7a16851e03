// Main-thread-only calls stop a debug build at once when another thread makes
// them, naming the call; on the main thread they go through.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

#include "TestSupport.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/View.h"

using namespace ui;
using foundation::RunLoop;
using testing_support::PlatformTest;

class ThreadCheckTest : public PlatformTest {};

TEST_F(ThreadCheckTest, MainThreadOnlyCallsAbortOffTheMainThreadNamingTheCall) {
#ifdef NDEBUG
    GTEST_SKIP() << "the checks are compiled out of release builds";
#else
    // Other threads (the global queue's) may be running: re-run the test in
    // the child instead of forking this process as it stands.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto parent = View::create(Rect::make(0, 0, 100, 100));
    auto child = View::create(Rect::make(0, 0, 10, 10));
    parent->addSubview(child);
    struct Case {
        const char* name;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"View::setFrame", [&] { child->setFrame(Rect::make(1, 1, 5, 5)); }},
        {"View::setAlpha", [&] { child->setAlpha(0.5); }},
        {"View::setHidden", [&] { child->setHidden(true); }},
        {"View::setBackgroundColor", [&] { child->setBackgroundColor(std::nullopt); }},
        {"View::setTransform", [&] { child->setTransform(AffineTransform::scale(2, 2)); }},
        {"View::addSubview", [&] { parent->addSubview(View::create()); }},
        {"View::insertSubview", [&] { parent->insertSubview(View::create(), 0); }},
        {"View::bringSubviewToFront", [&] { parent->bringSubviewToFront(child); }},
        {"View::setNeedsLayout", [&] { parent->setNeedsLayout(); }},
        {"View::layoutIfNeeded", [&] { parent->layoutIfNeeded(); }},
        {"View::removeFromSuperview", [&] { child->removeFromSuperview(); }},
        {"Animator::animate", [] { Animator::animate(0.3, [] {}); }},
        {"RunLoop::schedule", [] { RunLoop::main().schedule(1, [] {}); }},
        {"RunLoop::cancel", [] { RunLoop::main().cancel(1); }},
    };
    for (const auto& c : cases) {
        EXPECT_DEATH(std::thread(c.call).join(),
                     std::string(c.name) + " called off the main thread")
            << c.name;
        c.call();  // the main thread may
    }
    EXPECT_EQ(child->superview(), nullptr);
#endif
}

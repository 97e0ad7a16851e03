#pragma once
// Tests that reach the feedback flow: the message bar and the feedback
// client start afresh for each test, and the client's page lies on a
// closed loopback port.
#include "AppTestSupport.h"
#include "platform/services/FeedbackClient.h"
#include "platform/ui/MessageBar.h"

namespace testing_support {

class FeedbackTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        resetFeedback();
        services::FeedbackClient::setPageURL("http://127.0.0.1:9/feedback.html");
    }
    void TearDown() override {
        resetFeedback();
        AppTest::TearDown();
    }

private:
    static void resetFeedback() {
        ui::MessageBar::sharedMessageBar().reset();
        services::FeedbackClient::reset();
    }
};

}  // namespace testing_support

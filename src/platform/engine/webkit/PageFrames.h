#pragma once
// What one web view's page is made of: the document committed in its main
// frame (from the view's load events; WebKit's own address of the view
// moves to a load as soon as it starts), whether a main-frame load is under
// way, and the documents of its subframes, which the web-process extension
// reports (extension/FrameMessages.h) because WebKit's navigation policy
// says nothing of the frame that asks.
//
// Reports and navigation requests come from the web process on the same
// connection, in order, so when a navigation is decided every document
// that could have asked for it has reported. Without the extension nothing
// reports and every survey answers that the frames cannot be told.
#include <webkit/webkit.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/WebEngine.h"

namespace engine {

class PageFrames {
public:
    explicit PageFrames(WebKitWebView* view);
    ~PageFrames();
    PageFrames(const PageFrames&) = delete;
    PageFrames& operator=(const PageFrames&) = delete;

    const std::string& committedURL() const { return committed_; }
    bool mainFrameLoadPending() const { return pending_; }
    std::vector<FrameDocument> knownSubframeDocuments() const;
    // Asks the page; `done` runs on the main thread, never after this
    // object is gone.
    void survey(FrameSurveyCallback done);

private:
    static void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
    static gboolean onUserMessage(WebKitWebView* view, WebKitUserMessage* message, gpointer self);

    WebKitWebView* view_;
    GCancellable* cancellable_;
    std::string committed_;
    bool pending_ = false;
    // Reported subframes of the committed document, by frame id.
    std::map<std::uint64_t, FrameDocument> subframes_;
};

}  // namespace engine

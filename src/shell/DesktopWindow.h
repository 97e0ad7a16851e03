#pragma once
// The phone screen in a desktop window. The view tree is drawn with cairo in
// two layers around the real WebKit widgets of the page views:
//
//   back drawing area   what lies behind the first page; takes the clicks
//   WebKit widgets      each page view's widget at its frame on screen
//   front drawing area  what lies in front of the page (bars, progress) and
//                       the status bar; lets every click through
//
// Typing goes to the application's view that has the keyboard, when one has
// it, through the input method (TextInputController); the wheel over the
// back area scrolls the scroll view under the pointer.
//
// A click or a turn of the wheel over a page that one of the application's
// own views covers (an alert, a share sheet, a menu) is that view's: the
// window takes it before the web widget sees it.
//
// A ~16 ms tick follows the view tree: it redraws when the display
// generation moves and re-places the widgets when frames change.
#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/ui/Window.h"
#include "shell/TextInputController.h"
#include "shell/WindowActivation.h"

namespace shell {

class DesktopWindow {
public:
    // closeRequested runs when the user closes the window; the window stays
    // until this object is destroyed.
    explicit DesktopWindow(std::function<void()> closeRequested);
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    void present();
    GtkWindow* gtkWindow() const { return GTK_WINDOW(window_); }

private:
    static gboolean onTick(gpointer self);
    static void drawBack(GtkDrawingArea* area, cairo_t* cr, int width, int height, gpointer self);
    static void drawFront(GtkDrawingArea* area, cairo_t* cr, int width, int height, gpointer self);
    // Presses, drags and releases of the primary button go to the
    // application, which makes taps and pans of them.
    static void onDragBegin(GtkGestureDrag* gesture, double x, double y, gpointer self);
    static void onDragUpdate(GtkGestureDrag* gesture, double dx, double dy, gpointer self);
    static void onDragEnd(GtkGestureDrag* gesture, double dx, double dy, gpointer self);
    static void onCoveredPagePressed(GtkGestureClick* gesture, int presses, double x, double y,
                                     gpointer self);
    static void onCoveredPageReleased(GtkGestureClick* gesture, int presses, double x, double y,
                                      gpointer self);
    // The mouse wheel scrolls the application's scroll views (tables), or
    // zooms a view that zooms (a crop editor; with ctrl always).
    static gboolean onScroll(GtkEventControllerScroll* controller, double dx, double dy,
                             gpointer self);
    // The wheel over a page that the application's views cover is theirs.
    static gboolean onCoveredPageScroll(GtkEventControllerScroll* controller, double dx, double dy,
                                        gpointer self);
    static void onPointerMotion(GtkEventControllerMotion* controller, double x, double y,
                                gpointer self);
    static gboolean onChildPosition(GtkOverlay* overlay, GtkWidget* child, GdkRectangle* allocation,
                                    gpointer self);
    static gboolean onCloseRequest(GtkWindow* window, gpointer self);
    // The window losing and regaining the focus resigns and activates the
    // application.
    static void onActiveChanged(GObject* window, GParamSpec* property, gpointer self);

    void tick();
    // Puts the page views' widgets where their views are, shows them in
    // painter's order and hides every other web widget. True when anything
    // moved.
    bool placePageWidgets();
    void restack(const std::vector<GtkWidget*>& order);
    // True when the point (overlay coordinates) is over a shown web widget
    // but the application's views in front of it take the tap there.
    bool coversPage(double x, double y) const;
    std::shared_ptr<ui::Window> shownWindow() const;

    std::function<void()> onCloseRequest_;
    WindowActivation activation_;
    GtkWidget* window_ = nullptr;
    GtkWidget* overlay_ = nullptr;
    GtkWidget* back_ = nullptr;
    GtkWidget* front_ = nullptr;
    // Keys for the view that has the keyboard (a search field).
    std::unique_ptr<TextInputController> textInput_;
    guint tickSource_ = 0;
    std::uint64_t drawnGeneration_ = ~std::uint64_t{0};
    long drawnMinute_ = -1;
    // Where each shown web widget stands, in overlay coordinates.
    std::map<GtkWidget*, GdkRectangle> placement_;
    std::vector<GtkWidget*> stacking_;
    // The click under way is the application's views', not the page's.
    bool clickClaimed_ = false;
    // Where the press being dragged started, in the back area.
    double dragStartX_ = 0, dragStartY_ = 0;
    // Where the pointer last was over the back area (the wheel's point).
    double pointerX_ = 0, pointerY_ = 0;
};

}  // namespace shell

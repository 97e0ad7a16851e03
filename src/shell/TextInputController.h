#pragma once
// The desktop's typing into the application's text fields (the view that
// has the keyboard, see ui::Keyboard). While a field has it, the window's
// keys go first to GTK's input method (a GtkIMMulticontext: GTK's own simple
// method, or a daemon's, such as one for Chinese), then to the editing keys:
//
//   commit               text inserted at the caret, in place of the selection
//   preedit-changed/end  the composition shown at the caret, not yet text
//   retrieve-surrounding the field's text, caret and anchor
//   delete-surrounding   characters around the caret removed
//   cursor location      the method's candidate window placed at the caret
//   focus in and out     while a field has the keyboard and the window is active
//
// The editing keys: Left, Right, Home, End (with Shift they select),
// BackSpace, Delete, Return, Ctrl+A, Ctrl+C, Ctrl+X, Ctrl+V, and Ctrl+Insert,
// Shift+Insert, Shift+Delete. Other shortcuts, and every key while no field
// has the keyboard, go on to GTK (a page's own fields, with WebKit's own
// input method).
//
// A click or a key that moves the caret outside the method ends its
// composition (the method is reset).
#include <gtk/gtk.h>

#include <memory>
#include <optional>

#include "platform/ui/Keyboard.h"

namespace shell {

class TextInputController {
public:
    // Takes the keys of `window` ahead of its children. `screen` is the
    // widget whose coordinates are the screen's points (where the candidate
    // window is placed).
    TextInputController(GtkWidget* window, GtkWidget* screen);
    ~TextInputController();
    TextInputController(const TextInputController&) = delete;
    TextInputController& operator=(const TextInputController&) = delete;

private:
    static gboolean onKeyPressed(GtkEventControllerKey* controller, guint keyval, guint keycode,
                                 GdkModifierType state, gpointer self);
    static void onKeyReleased(GtkEventControllerKey* controller, guint keyval, guint keycode,
                              GdkModifierType state, gpointer self);
    static void onCommit(GtkIMContext* context, const char* text, gpointer self);
    static void onPreeditChanged(GtkIMContext* context, gpointer self);
    static void onPreeditEnd(GtkIMContext* context, gpointer self);
    static gboolean onRetrieveSurrounding(GtkIMContext* context, gpointer self);
    static gboolean onDeleteSurrounding(GtkIMContext* context, int offset, int count,
                                        gpointer self);
    static void onActiveChanged(GObject* window, GParamSpec* property, gpointer self);

    bool keyPressed(GtkEventController* controller, guint keyval, GdkModifierType state);
    // The keyboard's owner changed, or its text or caret did.
    void keyboardChanged();
    // Focus in while a field has the keyboard and the window is active.
    void updateFocus();
    void setFocus(bool focused);
    void placeCandidateWindow(ui::KeyInput& input);
    // Key input handed to the field: its changes are the method's own, so
    // they do not reset it.
    template <typename Call>
    void dispatch(Call call);

    GtkWidget* window_ = nullptr;
    GtkWidget* screen_ = nullptr;
    GtkIMContext* context_ = nullptr;
    GtkEventController* keys_ = nullptr;
    // The field the method is focused on, if any.
    std::weak_ptr<ui::KeyInput> focused_;
    bool hasFocus_ = false;
    bool dispatching_ = false;
    std::optional<GdkRectangle> placed_;
};

}  // namespace shell

#include "shell/TextInputController.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Log.h"

namespace shell {

namespace {

GdkRectangle pixelRect(graphics::Rect rect) {
    return {static_cast<int>(std::lround(rect.minX())), static_cast<int>(std::lround(rect.minY())),
            static_cast<int>(std::lround(rect.width())),
            static_cast<int>(std::lround(rect.height()))};
}

// The editing command a key stands for, if any (Return is not one).
std::optional<ui::EditingCommand> editingCommand(guint keyval, GdkModifierType state) {
    using ui::EditingCommand;
    if (state & (GDK_ALT_MASK | GDK_SUPER_MASK | GDK_META_MASK | GDK_HYPER_MASK))
        return std::nullopt;
    bool shift = state & GDK_SHIFT_MASK;
    if (state & GDK_CONTROL_MASK) {
        if (shift) return std::nullopt;
        switch (gdk_keyval_to_lower(keyval)) {
            case GDK_KEY_a:
                return EditingCommand::SelectAll;
            case GDK_KEY_c:
            case GDK_KEY_Insert:
            case GDK_KEY_KP_Insert:
                return EditingCommand::Copy;
            case GDK_KEY_x:
                return EditingCommand::Cut;
            case GDK_KEY_v:
                return EditingCommand::Paste;
            default:
                return std::nullopt;
        }
    }
    switch (keyval) {
        case GDK_KEY_Left:
        case GDK_KEY_KP_Left:
            return shift ? EditingCommand::SelectLeft : EditingCommand::MoveLeft;
        case GDK_KEY_Right:
        case GDK_KEY_KP_Right:
            return shift ? EditingCommand::SelectRight : EditingCommand::MoveRight;
        case GDK_KEY_Home:
        case GDK_KEY_KP_Home:
            return shift ? EditingCommand::SelectToStart : EditingCommand::MoveToStart;
        case GDK_KEY_End:
        case GDK_KEY_KP_End:
            return shift ? EditingCommand::SelectToEnd : EditingCommand::MoveToEnd;
        case GDK_KEY_BackSpace:
            return EditingCommand::DeleteBackward;
        case GDK_KEY_Delete:
        case GDK_KEY_KP_Delete:
            return shift ? EditingCommand::Cut : EditingCommand::DeleteForward;
        case GDK_KEY_Insert:
        case GDK_KEY_KP_Insert:
            if (shift) return EditingCommand::Paste;
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

}  // namespace

TextInputController::TextInputController(GtkWidget* window, GtkWidget* screen)
    : window_(GTK_WIDGET(g_object_ref(window))), screen_(GTK_WIDGET(g_object_ref(screen))) {
    context_ = gtk_im_multicontext_new();
    gtk_im_context_set_client_widget(context_, screen_);
    gtk_im_context_set_use_preedit(context_, TRUE);
    g_signal_connect(context_, "commit", G_CALLBACK(onCommit), this);
    g_signal_connect(context_, "preedit-changed", G_CALLBACK(onPreeditChanged), this);
    g_signal_connect(context_, "preedit-end", G_CALLBACK(onPreeditEnd), this);
    g_signal_connect(context_, "retrieve-surrounding", G_CALLBACK(onRetrieveSurrounding), this);
    g_signal_connect(context_, "delete-surrounding", G_CALLBACK(onDeleteSurrounding), this);

    // Ahead of the web widgets, which otherwise take the keys while a page
    // has the focus.
    keys_ = GTK_EVENT_CONTROLLER(g_object_ref(gtk_event_controller_key_new()));
    gtk_event_controller_set_propagation_phase(keys_, GTK_PHASE_CAPTURE);
    g_signal_connect(keys_, "key-pressed", G_CALLBACK(onKeyPressed), this);
    g_signal_connect(keys_, "key-released", G_CALLBACK(onKeyReleased), this);
    gtk_widget_add_controller(window_, keys_);
    g_signal_connect(window_, "notify::is-active", G_CALLBACK(onActiveChanged), this);

    ui::Keyboard::shared().setChangeHandler([this] { keyboardChanged(); });
    keyboardChanged();
}

TextInputController::~TextInputController() {
    ui::Keyboard::shared().setChangeHandler({});
    g_signal_handlers_disconnect_by_data(window_, this);
    g_signal_handlers_disconnect_by_data(keys_, this);
    g_signal_handlers_disconnect_by_data(context_, this);
    if (gtk_event_controller_get_widget(keys_) == window_)
        gtk_widget_remove_controller(window_, keys_);
    g_object_unref(keys_);
    if (hasFocus_) gtk_im_context_focus_out(context_);
    gtk_im_context_set_client_widget(context_, nullptr);
    g_object_unref(context_);
    g_object_unref(screen_);
    g_object_unref(window_);
}

template <typename Call>
void TextInputController::dispatch(Call call) {
    auto input = ui::Keyboard::shared().owner();
    if (!input) return;
    bool outer = dispatching_;
    dispatching_ = true;
    call(*input);
    dispatching_ = outer;
    // The field may have lost the keyboard meanwhile.
    if (ui::Keyboard::shared().owner() == input) placeCandidateWindow(*input);
}

gboolean TextInputController::onKeyPressed(GtkEventControllerKey* controller, guint keyval, guint,
                                           GdkModifierType state, gpointer data) {
    auto* self = static_cast<TextInputController*>(data);
    return self->keyPressed(GTK_EVENT_CONTROLLER(controller), keyval, state) ? TRUE : FALSE;
}

bool TextInputController::keyPressed(GtkEventController* controller, guint keyval,
                                     GdkModifierType state) {
    if (!ui::Keyboard::shared().isVisible()) return false;
    // Keys come only to the window with the focus: the method has it too.
    setFocus(true);
    GdkEvent* event = gtk_event_controller_get_current_event(controller);
    bool taken = false;
    dispatch(
        [&](ui::KeyInput&) { taken = event && gtk_im_context_filter_keypress(context_, event); });
    if (taken) return true;

    if (keyval == GDK_KEY_Return || keyval == GDK_KEY_KP_Enter || keyval == GDK_KEY_ISO_Enter) {
        if (state & (GDK_CONTROL_MASK | GDK_ALT_MASK | GDK_SUPER_MASK)) return false;
        dispatch([](ui::KeyInput& input) { input.pressReturn(); });
        return true;
    }
    if (auto command = editingCommand(keyval, state)) {
        dispatch([&](ui::KeyInput& input) { input.performEditing(*command); });
        return true;
    }
    // Other shortcuts are the desktop's.
    if (state & (GDK_CONTROL_MASK | GDK_ALT_MASK | GDK_SUPER_MASK)) return false;
    // A character the method passed over (it commits what it takes).
    gunichar character = gdk_keyval_to_unicode(keyval);
    if (character == 0 || g_unichar_iscntrl(character)) return false;
    char utf8[8] = {};
    g_unichar_to_utf8(character, utf8);
    dispatch([&](ui::KeyInput& input) { input.insertText(utf8); });
    return true;
}

void TextInputController::onKeyReleased(GtkEventControllerKey* controller, guint, guint,
                                        GdkModifierType, gpointer data) {
    auto* self = static_cast<TextInputController*>(data);
    if (!ui::Keyboard::shared().isVisible() || !self->hasFocus_) return;
    // The simple method ends a code point's entry on the release of its
    // modifiers, so it sees releases too.
    GdkEvent* event = gtk_event_controller_get_current_event(GTK_EVENT_CONTROLLER(controller));
    if (!event) return;
    self->dispatch([&](ui::KeyInput&) { gtk_im_context_filter_keypress(self->context_, event); });
}

void TextInputController::onCommit(GtkIMContext*, const char* text, gpointer data) {
    auto* self = static_cast<TextInputController*>(data);
    if (!text) return;
    std::string committed = text;
    self->dispatch([&](ui::KeyInput& input) { input.insertText(committed); });
}

void TextInputController::onPreeditChanged(GtkIMContext* context, gpointer data) {
    auto* self = static_cast<TextInputController*>(data);
    char* text = nullptr;
    int cursor = 0;
    gtk_im_context_get_preedit_string(context, &text, nullptr, &cursor);
    std::string preedit = text ? text : "";
    // The method counts its cursor in characters; the field in bytes.
    long characters = g_utf8_strlen(preedit.c_str(), static_cast<gssize>(preedit.size()));
    long at = std::clamp<long>(cursor, 0, characters);
    std::size_t cursorBytes =
        static_cast<std::size_t>(g_utf8_offset_to_pointer(preedit.c_str(), at) - preedit.c_str());
    g_free(text);
    self->dispatch([&](ui::KeyInput& input) { input.setMarkedText(preedit, cursorBytes); });
}

void TextInputController::onPreeditEnd(GtkIMContext*, gpointer data) {
    auto* self = static_cast<TextInputController*>(data);
    self->dispatch([](ui::KeyInput& input) { input.setMarkedText({}, 0); });
}

gboolean TextInputController::onRetrieveSurrounding(GtkIMContext* context, gpointer) {
    auto input = ui::Keyboard::shared().owner();
    auto surrounding = input ? input->surroundingText() : std::nullopt;
    if (!surrounding) return FALSE;
    gtk_im_context_set_surrounding_with_selection(
        context, surrounding->text.c_str(), static_cast<int>(surrounding->text.size()),
        static_cast<int>(surrounding->caret), static_cast<int>(surrounding->anchor));
    return TRUE;
}

gboolean TextInputController::onDeleteSurrounding(GtkIMContext*, int offset, int count,
                                                  gpointer data) {
    auto* self = static_cast<TextInputController*>(data);
    if (!ui::Keyboard::shared().isVisible()) return FALSE;
    self->dispatch([&](ui::KeyInput& input) { input.deleteSurrounding(offset, count); });
    return TRUE;
}

void TextInputController::onActiveChanged(GObject*, GParamSpec*, gpointer data) {
    static_cast<TextInputController*>(data)->updateFocus();
}

void TextInputController::keyboardChanged() {
    auto input = ui::Keyboard::shared().owner();
    if (input != focused_.lock()) {
        // Another field (or none): what the method composed was for the old one.
        setFocus(false);
        gtk_im_context_reset(context_);
        focused_ = input;
        placed_.reset();
    } else if (input && !dispatching_) {
        // The caret moved outside the method (a click, code): its
        // composition no longer belongs where it was. What the reset says
        // back is the method's own.
        dispatching_ = true;
        gtk_im_context_reset(context_);
        dispatching_ = false;
    }
    updateFocus();
}

void TextInputController::updateFocus() {
    auto input = ui::Keyboard::shared().owner();
    bool wanted = input && gtk_window_is_active(GTK_WINDOW(window_));
    setFocus(wanted);
    if (input) placeCandidateWindow(*input);
}

void TextInputController::setFocus(bool focused) {
    if (focused == hasFocus_) return;
    hasFocus_ = focused;
    if (focused)
        gtk_im_context_focus_in(context_);
    else
        gtk_im_context_focus_out(context_);
    foundation::Log::write(focused ? "text input: focus in" : "text input: focus out");
}

void TextInputController::placeCandidateWindow(ui::KeyInput& input) {
    auto caret = input.caretRectInScreen();
    if (!caret) return;
    GdkRectangle rect = pixelRect(*caret);
    if (placed_ && gdk_rectangle_equal(&*placed_, &rect)) return;
    placed_ = rect;
    gtk_im_context_set_cursor_location(context_, &rect);
    foundation::Log::writef("text input: candidate window at the caret %d,%d %dx%d", rect.x, rect.y,
                            rect.width, rect.height);
}

}  // namespace shell

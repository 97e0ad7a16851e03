#include "web/ImageEditor.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/WeakSelf.h"

namespace app {

std::shared_ptr<ImageEditor> ImageEditor::initWithNibName(const std::string& nibName,
                                                          const std::string& bundleDirectory) {
    auto editor = std::shared_ptr<ImageEditor>(new ImageEditor(nibName, bundleDirectory));
    editor->setCropSize({300, 150});
    editor->setMinimumScale(0.2);
    editor->setMaximumScale(10);
    editor->setRotationEnabled(false);
    return editor;
}

ImageEditor::~ImageEditor() {
    // Ours goes before the base's clean-up.
    saveButton.reset();
}

void ImageEditor::setSquareAction(ui::Control&) {
    setCropSize(kSquareBox);
}

void ImageEditor::setLandscapeAction(ui::Control&) {
    setCropSize(kLandscapeBox);
}

void ImageEditor::setLPortraitAction(ui::Control&) {
    setCropSize(kPortraitBox);
}

void ImageEditor::viewDidUnload() {
    saveButton.reset();
}

void ImageEditor::startTransformHook() {
    if (saveButton) saveButton->setTintColor(kRenderingTint);
}

void ImageEditor::endTransformHook() {
    if (saveButton) saveButton->setTintColor(kReadyTint);
}

std::function<void(ui::Control&)> ImageEditor::actionForName(const std::string& name) {
    using Method = void (ImageEditor::*)(ui::Control&);
    Method method = nullptr;
    if (name == "setSquareAction:") method = &ImageEditor::setSquareAction;
    if (name == "setLandscapeAction:") method = &ImageEditor::setLandscapeAction;
    if (name == "setLPortraitAction:") method = &ImageEditor::setLPortraitAction;
    if (!method) return ui::CropEditorViewController::actionForName(name);
    return foundation::weakCall(
        this, [method](ImageEditor& self, ui::Control& sender) { (self.*method)(sender); });
}

void ImageEditor::setOutlet(const std::string& name, const std::shared_ptr<ui::Control>& control) {
    if (name != "saveButton") return;
    saveButton = std::dynamic_pointer_cast<ui::TintedButton>(control);
    if (!saveButton) foundation::Log::write("ImageEditor: saveButton is no tinted button");
}

}  // namespace app

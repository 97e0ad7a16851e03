#pragma once
// The photo album: a folder of pictures (the user's XDG pictures folder by
// default; the desktop runner's --album DIR chooses another). Saving writes a
// new file, never over an existing one, and reports on the main thread on a
// later turn of the run loop, as the platform's album save does.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Result.h"
#include "platform/graphics/Image.h"

namespace ui {

class PhotoAlbum {
public:
    static void setDirectory(const std::string& directory);
    static std::string directory();
    // Saves the picture as a new JPEG (quality 1.0) in the album folder,
    // making the folder when missing; completion gets the outcome.
    static void saveImage(std::shared_ptr<graphics::Image> image,
                          std::function<void(foundation::Status)> completion);
    // The pictures in the album, oldest first (the picker and tests).
    static std::vector<std::string> pictureFiles();
};

}  // namespace ui

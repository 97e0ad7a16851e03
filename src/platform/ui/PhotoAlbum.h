#pragma once
// The photo album: a folder of pictures (the user's XDG pictures folder by
// default; the desktop runner's --album DIR chooses another). Saving writes a
// new file, never over an existing one, off the main thread, and reports on
// the main thread on a later turn of the run loop, as the platform's album
// save does. A picture appears in the album only whole: a save killed at any
// instant leaves no cut-off picture under a picture's name.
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
    // making the folder when missing; completion gets the outcome. Encoding
    // and writing take the global queue, which reads the picture meanwhile:
    // pictures are not drawn into once made.
    static void saveImage(std::shared_ptr<graphics::Image> image,
                          std::function<void(foundation::Status)> completion);
    // The same save into `folder` on the calling thread; gives the new
    // file's path. The JPEG goes into a temporary file beside it (hidden,
    // not a picture's name), is synced and then renamed to a free name.
    // Temporary files that saves of dead processes left are removed first.
    static foundation::Result<std::string> writeImage(const graphics::Image& image,
                                                      const std::string& folder);
    // The pictures in the album, oldest first (the picker and tests).
    static std::vector<std::string> pictureFiles();
};

}  // namespace ui

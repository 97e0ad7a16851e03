#pragma once
// A picture: premultiplied ARGB pixels (a cairo image surface), a scale
// (pixels per point) and an orientation that says how the stored pixels are
// turned for display. size() is in points and already turned.
#include <cairo.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Result.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"

namespace graphics {

enum class ImageOrientation {
    Up,
    Down,
    Left,
    Right,
    UpMirrored,
    DownMirrored,
    LeftMirrored,
    RightMirrored
};

class Image {
public:
    // A picture of the application's resources by file name ("back.png",
    // "hud/success.png"); prefers a "@2x" variant at scale 2. Nothing when
    // missing. Loaded pictures are cached by name.
    static std::shared_ptr<Image> named(const std::string& name);
    // Where named() looks; none until set (the program finds its resources
    // beside its executable, see foundation::Bundle).
    static void setResourceDirectory(const std::string& directory);
    static std::string resourceDirectory();

    // Pictures are read in one place, whatever brought their bytes (a
    // download, the album, the camera): only JPEG, PNG, GIF and WebP, told by
    // their leading bytes before any decoder runs, and each by its own
    // decoder alone. Anything else is no picture, with a log line: the
    // library would otherwise try every decoder installed (BMP, ICO, TGA,
    // XPM, TIFF, SVG ...) on bytes that any page can send. A format whose
    // decoder is not installed is no picture either, with a log line.
    //
    // A picture of more than kMaxDecodedPixels is refused once its header
    // is read: a small file can declare a size that would take gigabytes
    // and seconds to decode. The limit keeps one picture's road from bytes
    // to a saved JPEG under about 300 MB. Measured on this reader and
    // writeJPEG, at the peak, which comes while decoding: 7 bytes a pixel
    // for a JPEG (the decoder's RGB and our ARGB), 8 for a PNG with alpha, 9
    // for a progressive JPEG without chroma subsampling and 12 for a
    // progressive CMYK one (their coefficients stay until the last scan);
    // encoding needs no more (ours and an RGB copy). 24 million pixels (a
    // 6000 by 4000 photo) is thus about 170 MB for a photo and at most
    // about 290 MB, the downloaded bytes on top.
    static constexpr double kMaxDecodedPixels = 24'000'000;
    static foundation::Result<std::shared_ptr<Image>> fromData(const std::string& bytes,
                                                               double scale = 1);
    // A small upright copy of a picture file, fitted into a square of
    // maxPixels a side, for lists of pictures. The same reader as fromData,
    // formats and limit alike; the decoder scales while it reads where it
    // can, so a camera photo never sits in memory at full size.
    static foundation::Result<std::shared_ptr<Image>> thumbnailFromFile(const std::string& path,
                                                                        int maxPixels);
    // Takes a reference on the surface (must be an image surface).
    static std::shared_ptr<Image> fromSurface(cairo_surface_t* surface, double scale = 1,
                                              ImageOrientation orientation = ImageOrientation::Up);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    Size size() const;  // points, orientation applied
    double scale() const { return scale_; }
    ImageOrientation orientation() const { return orientation_; }
    int pixelWidth() const;   // stored pixels
    int pixelHeight() const;  // stored pixels
    cairo_surface_t* surface() const { return surface_; }
    // The name named() loaded it by ("back.png"); empty for a picture made
    // any other way.
    const std::string& resourceName() const { return resourceName_; }

    // Draws the whole picture stretched into rect, orientation applied.
    void drawInRect(cairo_t* cr, Rect rect, double alpha = 1) const;

    // Encodings of the upright picture.
    foundation::Result<std::string> jpegData(double quality) const;
    // The JPEG handed to `write` piece by piece as it is encoded, so that it
    // never sits in memory whole; a failed write stops the encoding and is
    // the error.
    using ByteSink = std::function<foundation::Status(std::string_view bytes)>;
    foundation::Status writeJPEG(double quality, const ByteSink& write) const;
    foundation::Result<std::string> pngData() const;
    foundation::Status writePNG(const std::string& path) const;

    // Unpremultiplied colour of one stored pixel (tests).
    Color pixelAt(int x, int y) const;
    // Every pixel fully opaque (a canvas without alpha always is); false
    // for a picture of no pixels.
    bool isOpaque() const;

private:
    Image() = default;
    cairo_surface_t* surface_ = nullptr;
    double scale_ = 1;
    ImageOrientation orientation_ = ImageOrientation::Up;
    std::string resourceName_;
};

// A bitmap drawing context, as the platform's image contexts: a size in
// points, opaque or not, a scale (0 = the main screen's scale). A side that
// is not finite or over kMaxContextSide pixels (the drawing library's
// limit) gives an empty context, logged, whose image() is null.
class ImageContext {
public:
    static constexpr int kMaxContextSide = 32767;
    ImageContext(Size size, bool opaque, double scale);
    ~ImageContext();
    ImageContext(const ImageContext&) = delete;
    ImageContext& operator=(const ImageContext&) = delete;
    cairo_t* cr() const { return cr_; }  // user space in points
    void fillRect(Rect rect, Color color);
    std::shared_ptr<Image> image() const;

private:
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
    double scale_ = 1;
};

// Used when a context is asked for scale 0.
void setMainScreenScale(double scale);
double mainScreenScale();

}  // namespace graphics

#include "platform/graphics/Image.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Log.h"

namespace graphics {

namespace {

// Named pictures and where they come from. Process-lived, never destroyed:
// a task on the global queue may still ask for a named picture while the
// process exits.
struct NamedResources {
    std::mutex mutex;
    std::string directory;  // none until the program sets it
    std::map<std::string, std::shared_ptr<Image>> cache;
};

NamedResources& resources() {
    static auto* shared = new NamedResources();
    return *shared;
}
double gMainScreenScale = 2;

bool swapsAxes(ImageOrientation o) {
    return o == ImageOrientation::Left || o == ImageOrientation::Right ||
           o == ImageOrientation::LeftMirrored || o == ImageOrientation::RightMirrored;
}

ImageOrientation orientationFromExif(const char* value) {
    int n = value ? std::atoi(value) : 1;
    switch (n) {
        case 2:
            return ImageOrientation::UpMirrored;
        case 3:
            return ImageOrientation::Down;
        case 4:
            return ImageOrientation::DownMirrored;
        case 5:
            return ImageOrientation::LeftMirrored;
        case 6:
            return ImageOrientation::Right;
        case 7:
            return ImageOrientation::RightMirrored;
        case 8:
            return ImageOrientation::Left;
        default:
            return ImageOrientation::Up;
    }
}

// Maps stored pixel coordinates to upright pixel coordinates.
cairo_matrix_t orientationMatrix(ImageOrientation o, double w, double h) {
    cairo_matrix_t m;
    switch (o) {
        case ImageOrientation::Up:
            cairo_matrix_init(&m, 1, 0, 0, 1, 0, 0);
            break;
        case ImageOrientation::Down:
            cairo_matrix_init(&m, -1, 0, 0, -1, w, h);
            break;
        case ImageOrientation::Right:
            cairo_matrix_init(&m, 0, 1, -1, 0, h, 0);
            break;
        case ImageOrientation::Left:
            cairo_matrix_init(&m, 0, -1, 1, 0, 0, w);
            break;
        case ImageOrientation::UpMirrored:
            cairo_matrix_init(&m, -1, 0, 0, 1, w, 0);
            break;
        case ImageOrientation::DownMirrored:
            cairo_matrix_init(&m, 1, 0, 0, -1, 0, h);
            break;
        case ImageOrientation::LeftMirrored:
            cairo_matrix_init(&m, 0, 1, 1, 0, 0, 0);
            break;
        case ImageOrientation::RightMirrored:
            cairo_matrix_init(&m, 0, -1, -1, 0, h, w);
            break;
    }
    return m;
}

cairo_surface_t* surfaceFromPixbuf(GdkPixbuf* pixbuf) {
    int w = gdk_pixbuf_get_width(pixbuf), h = gdk_pixbuf_get_height(pixbuf);
    int channels = gdk_pixbuf_get_n_channels(pixbuf);
    bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
    int srcStride = gdk_pixbuf_get_rowstride(pixbuf);
    const guchar* src = gdk_pixbuf_read_pixels(pixbuf);
    auto* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return surface;
    cairo_surface_flush(surface);
    unsigned char* dst = cairo_image_surface_get_data(surface);
    int dstStride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < h; ++y) {
        const guchar* s = src + y * srcStride;
        auto* d = reinterpret_cast<uint32_t*>(dst + y * dstStride);
        for (int x = 0; x < w; ++x, s += channels) {
            uint32_t a = alpha ? s[3] : 255;
            uint32_t r = s[0] * a / 255, g = s[1] * a / 255, b = s[2] * a / 255;
            d[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

// An upright copy of the picture's pixels as a pixbuf (RGB, or RGBA).
GdkPixbuf* uprightPixbuf(const Image& image, bool withAlpha) {
    int w = image.pixelWidth(), h = image.pixelHeight();
    if (swapsAxes(image.orientation())) std::swap(w, h);
    if (w <= 0 || h <= 0) return nullptr;
    auto* upright = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(upright);
    if (!withAlpha) {
        cairo_set_source_rgb(cr, 1, 1, 1);  // JPEG has no alpha: flatten on white
        cairo_paint(cr);
    }
    image.drawInRect(cr, Rect::make(0, 0, w, h));
    cairo_destroy(cr);
    cairo_surface_flush(upright);
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, withAlpha, 8, w, h);
    guchar* dst = gdk_pixbuf_get_pixels(pixbuf);
    int dstStride = gdk_pixbuf_get_rowstride(pixbuf), channels = withAlpha ? 4 : 3;
    const unsigned char* src = cairo_image_surface_get_data(upright);
    int srcStride = cairo_image_surface_get_stride(upright);
    for (int y = 0; y < h; ++y) {
        auto* s = reinterpret_cast<const uint32_t*>(src + y * srcStride);
        guchar* d = dst + y * dstStride;
        for (int x = 0; x < w; ++x, d += channels) {
            uint32_t p = s[x], a = p >> 24;
            auto un = [a](uint32_t c) {
                return a ? static_cast<guchar>(std::min<uint32_t>(255, c * 255 / a)) : 0;
            };
            d[0] = un((p >> 16) & 255);
            d[1] = un((p >> 8) & 255);
            d[2] = un(p & 255);
            if (withAlpha) d[3] = static_cast<guchar>(a);
        }
    }
    cairo_surface_destroy(upright);
    return pixbuf;
}

}  // namespace

void setMainScreenScale(double scale) {
    gMainScreenScale = scale;
}
double mainScreenScale() {
    return gMainScreenScale;
}

void Image::setResourceDirectory(const std::string& directory) {
    std::lock_guard lock(resources().mutex);
    resources().directory = directory;
    resources().cache.clear();
}

std::string Image::resourceDirectory() {
    std::lock_guard lock(resources().mutex);
    return resources().directory;
}

std::shared_ptr<Image> Image::named(const std::string& name) {
    if (name.empty()) return nullptr;
    std::string dir;
    {
        std::lock_guard lock(resources().mutex);
        if (auto it = resources().cache.find(name); it != resources().cache.end())
            return it->second;
        dir = resources().directory;
    }
    if (dir.empty()) {
        static std::once_flag told;
        std::call_once(told, [] {
            foundation::Log::write("images: no resource directory; named pictures are missing");
        });
        return nullptr;
    }
    std::filesystem::path path = std::filesystem::path(dir) / name;
    std::string stem = path.stem().string(), ext = path.extension().string();
    if (ext.empty()) ext = ".png";
    std::filesystem::path at2x = path.parent_path() / (stem + "@2x" + ext);
    std::filesystem::path plain = path.parent_path() / (stem + ext);
    std::shared_ptr<Image> image;
    if (auto bytes = foundation::readFile(at2x.string()))
        image = fromData(*bytes, 2).valueOr(nullptr);
    if (!image)
        if (auto bytes = foundation::readFile(plain.string()))
            image = fromData(*bytes, 1).valueOr(nullptr);
    if (image) {
        // Set before the picture is shared: readers need no lock.
        image->resourceName_ = name;
        std::lock_guard lock(resources().mutex);
        resources().cache[name] = image;
    }
    return image;
}

foundation::Result<std::shared_ptr<Image>> Image::fromData(const std::string& bytes, double scale) {
    if (bytes.empty()) return foundation::failure("no picture: empty data");
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    // The declared size arrives with the header, before the pixels.
    struct Declared {
        int width = 0, height = 0;
    } declared;
    g_signal_connect(loader, "size-prepared",
                     G_CALLBACK(+[](GdkPixbufLoader*, int width, int height, gpointer data) {
                         auto* size = static_cast<Declared*>(data);
                         size->width = width;
                         size->height = height;
                     }),
                     &declared);
    auto tooLarge = [&] {
        return static_cast<double>(declared.width) * declared.height > kMaxDecodedPixels;
    };
    GError* error = nullptr;
    std::string why;
    bool ok = true;
    // Fed in pieces, so a picture too large is given up on once its header
    // is read rather than after its pixels are.
    constexpr std::size_t kPiece = 64 * 1024;
    for (std::size_t at = 0; ok && at < bytes.size() && !tooLarge(); at += kPiece) {
        std::size_t length = std::min(kPiece, bytes.size() - at);
        ok = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data() + at),
                                     length, &error);
    }
    if (error) {
        why = error->message;
        g_clear_error(&error);
    }
    ok = gdk_pixbuf_loader_close(loader, &error) && ok;
    if (error) {
        if (why.empty()) why = error->message;
        g_clear_error(&error);
    }
    // Checked after closing too: the loader holds back the first kilobyte
    // to tell the format, so a small file's header is read only there.
    if (tooLarge()) {
        ok = false;
        why = "too large: " + std::to_string(declared.width) + "x" +
              std::to_string(declared.height) + " pixels";
    }
    GdkPixbuf* pixbuf = ok ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    std::shared_ptr<Image> image;
    if (pixbuf) {
        auto* surface = surfaceFromPixbuf(pixbuf);
        image = fromSurface(surface, scale,
                            orientationFromExif(gdk_pixbuf_get_option(pixbuf, "orientation")));
        cairo_surface_destroy(surface);
    }
    g_object_unref(loader);
    if (!image) return foundation::failure("no picture: " + (why.empty() ? "cannot decode" : why));
    return image;
}

foundation::Result<std::shared_ptr<Image>> Image::thumbnailFromFile(const std::string& path,
                                                                    int maxPixels) {
    GError* error = nullptr;
    int side = std::max(1, maxPixels);
    GdkPixbuf* scaled = gdk_pixbuf_new_from_file_at_scale(path.c_str(), side, side, TRUE, &error);
    if (!scaled) {
        std::string why = error ? error->message : "cannot decode";
        g_clear_error(&error);
        return foundation::failure("no picture: " + why);
    }
    // The EXIF orientation is applied to the pixels: a thumbnail is upright.
    GdkPixbuf* upright = gdk_pixbuf_apply_embedded_orientation(scaled);
    g_object_unref(scaled);
    if (!upright) return foundation::failure("no picture: cannot turn " + path);
    auto* surface = surfaceFromPixbuf(upright);
    g_object_unref(upright);
    auto image = fromSurface(surface, 1);
    cairo_surface_destroy(surface);
    if (!image) return foundation::failure("no picture: cannot hold the pixels of " + path);
    return image;
}

std::shared_ptr<Image> Image::fromSurface(cairo_surface_t* surface, double scale,
                                          ImageOrientation orientation) {
    if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return nullptr;
    auto image = std::shared_ptr<Image>(new Image());
    image->surface_ = cairo_surface_reference(surface);
    image->scale_ = scale > 0 ? scale : 1;
    image->orientation_ = orientation;
    return image;
}

Image::~Image() {
    if (surface_) cairo_surface_destroy(surface_);
}

int Image::pixelWidth() const {
    return cairo_image_surface_get_width(surface_);
}
int Image::pixelHeight() const {
    return cairo_image_surface_get_height(surface_);
}

Size Image::size() const {
    double w = pixelWidth() / scale_, h = pixelHeight() / scale_;
    if (swapsAxes(orientation_)) std::swap(w, h);
    return {w, h};
}

void Image::drawInRect(cairo_t* cr, Rect rect, double alpha) const {
    double w = pixelWidth(), h = pixelHeight();
    double uw = swapsAxes(orientation_) ? h : w, uh = swapsAxes(orientation_) ? w : h;
    if (uw <= 0 || uh <= 0 || rect.isEmpty()) return;
    cairo_save(cr);
    cairo_rectangle(cr, rect.minX(), rect.minY(), rect.width(), rect.height());
    cairo_clip(cr);
    cairo_translate(cr, rect.minX(), rect.minY());
    cairo_scale(cr, rect.width() / uw, rect.height() / uh);
    cairo_matrix_t m = orientationMatrix(orientation_, w, h);
    cairo_transform(cr, &m);
    cairo_set_source_surface(cr, surface_, 0, 0);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
}

namespace {

foundation::Result<std::string> encode(GdkPixbuf* pixbuf, const char* type, const char* key,
                                       const char* value) {
    if (!pixbuf) return foundation::failure(std::string("cannot encode ") + type + ": no pixels");
    gchar* buffer = nullptr;
    gsize length = 0;
    GError* error = nullptr;
    bool saved =
        key ? gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &length, type, &error, key, value, nullptr)
            : gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &length, type, &error, nullptr);
    std::string why = error ? error->message : "unknown error";
    if (error) g_clear_error(&error);
    std::string out;
    if (saved) out.assign(buffer, length);
    g_free(buffer);
    g_object_unref(pixbuf);
    if (!saved) return foundation::failure(std::string("cannot encode ") + type + ": " + why);
    return out;
}

}  // namespace

foundation::Result<std::string> Image::jpegData(double quality) const {
    int q = std::clamp(static_cast<int>(std::lround(quality * 100)), 1, 100);
    std::string qText = std::to_string(q);
    return encode(uprightPixbuf(*this, false), "jpeg", "quality", qText.c_str());
}

foundation::Result<std::string> Image::pngData() const {
    return encode(uprightPixbuf(*this, true), "png", nullptr, nullptr);
}

foundation::Status Image::writePNG(const std::string& path) const {
    auto data = pngData();
    if (!data) return foundation::failure(data.error());
    return foundation::writeFileAtomically(path, *data);
}

Color Image::pixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= pixelWidth() || y >= pixelHeight()) return Color::clear();
    cairo_surface_flush(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    uint32_t p =
        reinterpret_cast<const uint32_t*>(data + y * cairo_image_surface_get_stride(surface_))[x];
    // A canvas without alpha leaves the first byte of each pixel unused.
    if (cairo_image_surface_get_format(surface_) == CAIRO_FORMAT_RGB24) p |= 0xff000000u;
    double a = (p >> 24) / 255.0;
    if (a == 0) return Color::clear();
    return {((p >> 16) & 255) / 255.0 / a, ((p >> 8) & 255) / 255.0 / a, (p & 255) / 255.0 / a, a};
}

// --- ImageContext ----------------------------------------------------------

ImageContext::ImageContext(Size size, bool opaque, double scale) {
    scale_ = scale > 0 ? scale : mainScreenScale();
    double w = std::ceil(size.width * scale_ - 1e-9);
    double h = std::ceil(size.height * scale_ - 1e-9);
    if (!std::isfinite(w) || !std::isfinite(h) || w > kMaxContextSide || h > kMaxContextSide) {
        // Converting such a side to int would be undefined; the context stays
        // empty and gives no picture.
        char text[128];
        std::snprintf(text, sizeof text,
                      "image context: %.10g by %.10g pixels cannot be drawn (at most %d a side); "
                      "empty",
                      w, h, kMaxContextSide);
        foundation::Log::write(text);
        w = h = 0;
    }
    surface_ = cairo_image_surface_create(opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32,
                                          static_cast<int>(std::max(0.0, w)),
                                          static_cast<int>(std::max(0.0, h)));
    cr_ = cairo_create(surface_);
    cairo_scale(cr_, scale_, scale_);
}

ImageContext::~ImageContext() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

void ImageContext::fillRect(Rect rect, Color color) {
    cairo_save(cr_);
    cairo_set_source_rgba(cr_, color.red, color.green, color.blue, color.alpha);
    cairo_rectangle(cr_, rect.minX(), rect.minY(), rect.width(), rect.height());
    cairo_fill(cr_);
    cairo_restore(cr_);
}

std::shared_ptr<Image> ImageContext::image() const {
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) return nullptr;
    cairo_surface_flush(surface_);
    int w = cairo_image_surface_get_width(surface_), h = cairo_image_surface_get_height(surface_);
    if (w <= 0 || h <= 0) return nullptr;
    // A copy, so that later drawing in the context leaves the picture alone.
    auto* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(copy);
    cairo_set_source_surface(cr, surface_, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    auto image = Image::fromSurface(copy, scale_);
    cairo_surface_destroy(copy);
    return image;
}

}  // namespace graphics

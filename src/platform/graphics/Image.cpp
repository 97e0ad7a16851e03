#include "platform/graphics/Image.h"

#include <fcntl.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/GifFrameCheck.h"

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

// Where the upright picture's pixel (ux, uy) is stored: x = x0 + ux * xByUx
// + uy * xByUy, and so for y. The inverse of orientationMatrix, per pixel.
struct StoredPixelMap {
    int x0, y0, xByUx, xByUy, yByUx, yByUy;
};

StoredPixelMap storedPixelMap(ImageOrientation o, int w, int h) {
    switch (o) {
        case ImageOrientation::Down:
            return {w - 1, h - 1, -1, 0, 0, -1};
        case ImageOrientation::Right:
            return {0, h - 1, 0, 1, -1, 0};
        case ImageOrientation::Left:
            return {w - 1, 0, 0, -1, 1, 0};
        case ImageOrientation::UpMirrored:
            return {w - 1, 0, -1, 0, 0, 1};
        case ImageOrientation::DownMirrored:
            return {0, h - 1, 1, 0, 0, -1};
        case ImageOrientation::LeftMirrored:
            return {0, 0, 0, 1, 1, 0};
        case ImageOrientation::RightMirrored:
            return {w - 1, h - 1, 0, -1, -1, 0};
        case ImageOrientation::Up:
        default:
            return {0, 0, 1, 0, 0, 1};
    }
}

// An upright copy of the picture's pixels as a pixbuf (RGB flattened on
// white, or RGBA), read straight from the stored pixels: turning needs no
// second canvas, so encoding a picture costs its pixbuf and no more.
GdkPixbuf* uprightPixbuf(const Image& image, bool withAlpha) {
    int w = image.pixelWidth(), h = image.pixelHeight();
    if (w <= 0 || h <= 0) return nullptr;
    cairo_surface_t* stored = image.surface();
    const cairo_format_t format = cairo_image_surface_get_format(stored);
    cairo_surface_t* converted = nullptr;
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) {
        // Pictures are ARGB or RGB; any other layout is copied to ARGB first.
        converted = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cairo_t* cr = cairo_create(converted);
        cairo_set_source_surface(cr, stored, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        stored = converted;
    }
    const bool opaque = format == CAIRO_FORMAT_RGB24;
    const int uw = swapsAxes(image.orientation()) ? h : w;
    const int uh = swapsAxes(image.orientation()) ? w : h;
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, withAlpha, 8, uw, uh);
    if (pixbuf) {
        cairo_surface_flush(stored);
        const unsigned char* src = cairo_image_surface_get_data(stored);
        const std::ptrdiff_t srcStride = cairo_image_surface_get_stride(stored);
        guchar* dst = gdk_pixbuf_get_pixels(pixbuf);
        const std::ptrdiff_t dstStride = gdk_pixbuf_get_rowstride(pixbuf);
        const int channels = withAlpha ? 4 : 3;
        const StoredPixelMap map = storedPixelMap(image.orientation(), w, h);
        for (int uy = 0; uy < uh; ++uy) {
            guchar* d = dst + uy * dstStride;
            int sx = map.x0 + uy * map.xByUy, sy = map.y0 + uy * map.yByUy;
            for (int ux = 0; ux < uw; ++ux, d += channels, sx += map.xByUx, sy += map.yByUx) {
                uint32_t p = reinterpret_cast<const uint32_t*>(src + sy * srcStride)[sx];
                uint32_t a = opaque ? 255 : p >> 24;
                uint32_t r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
                if (!withAlpha) {
                    // Premultiplied colour over white: JPEG has no alpha.
                    d[0] = static_cast<guchar>(std::min<uint32_t>(255, r + 255 - a));
                    d[1] = static_cast<guchar>(std::min<uint32_t>(255, g + 255 - a));
                    d[2] = static_cast<guchar>(std::min<uint32_t>(255, b + 255 - a));
                    continue;
                }
                auto un = [a](uint32_t c) {
                    return a ? static_cast<guchar>(std::min<uint32_t>(255, c * 255 / a)) : 0;
                };
                d[0] = un(r);
                d[1] = un(g);
                d[2] = un(b);
                d[3] = static_cast<guchar>(a);
            }
        }
    }
    if (converted) cairo_surface_destroy(converted);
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

// --- reading pictures -------------------------------------------------------

namespace {

// Pieces fed to the decoder: a picture too large is given up on once its
// header is read rather than after its pixels are.
constexpr std::size_t kPiece = 64 * 1024;
// Enough leading bytes to tell the four formats apart (WebP's is 12).
constexpr std::size_t kSniffBytes = 12;

// The decoder for the leading bytes: the four formats of pictures on the
// web, and nothing else. gdk-pixbuf would try every loader installed (BMP,
// ICO, TGA, XPM, TIFF, SVG ...), each an attack surface of its own for
// bytes that any page can send.
const char* decoderFor(std::string_view head) {
    auto at = [&](std::size_t offset, std::string_view magic) {
        return head.size() >= offset + magic.size() && head.substr(offset, magic.size()) == magic;
    };
    if (at(0, "\xFF\xD8\xFF")) return "jpeg";
    if (at(0, std::string_view("\x89PNG\r\n\x1A\n", 8))) return "png";
    if (at(0, "GIF87a") || at(0, "GIF89a")) return "gif";
    if (at(0, "RIFF") && at(8, "WEBP")) return "webp";
    return nullptr;
}

std::string leadingBytesText(std::string_view head) {
    std::string text;
    for (std::size_t i = 0; i < std::min<std::size_t>(head.size(), 8); ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%s%02x", i ? " " : "", static_cast<unsigned char>(head[i]));
        text += hex;
    }
    return text;
}

struct PixbufRelease {
    void operator()(GdkPixbuf* pixbuf) const { g_object_unref(pixbuf); }
};
using PixbufHandle = std::unique_ptr<GdkPixbuf, PixbufRelease>;

struct LoaderRelease {
    void operator()(GdkPixbufLoader* loader) const { g_object_unref(loader); }
};

// Gives the next bytes of a picture: how many were put in the buffer (0 at
// the end), or why they could not be read.
using PieceReader = std::function<foundation::Result<std::size_t>(char* buffer, std::size_t size)>;

// What the decoder learns from the header, and what it is asked to make.
struct Header {
    int width = 0, height = 0;
    int fitSide = 0;  // 0: full size
    bool tooLarge() const { return static_cast<double>(width) * height > Image::kMaxDecodedPixels; }
};

// The size that fits a picture of width by height into a square box of
// `side` pixels, keeping its shape (larger or smaller, as the box needs).
std::pair<int, int> fittedSize(int width, int height, int side) {
    double w = side, h = side;
    if (static_cast<double>(height) * side > static_cast<double>(width) * side)
        w = 0.5 + static_cast<double>(width) * side / height;
    else
        h = 0.5 + static_cast<double>(height) * side / width;
    return {std::max(1, static_cast<int>(w)), std::max(1, static_cast<int>(h))};
}

// The loader's "size-prepared", emitted by the decoder once it has read the
// declared size and before it allocates the pixels. A picture over the limit
// is asked for at zero size, which makes the decoder stop there: the pixels
// of a picture that declares 65000 by 65000 would take 12 GB before any
// check after the write could refuse them. Otherwise the fitted size to
// decode at, when one is asked for.
void headerRead(GdkPixbufLoader* loader, int width, int height, gpointer data) {
    auto* header = static_cast<Header*>(data);
    header->width = width;
    header->height = height;
    if (header->tooLarge())
        gdk_pixbuf_loader_set_size(loader, 0, 0);
    else if (header->fitSide > 0 && width > 0 && height > 0) {
        auto fitted = fittedSize(width, height, header->fitSide);
        gdk_pixbuf_loader_set_size(loader, fitted.first, fitted.second);
    }
}

// The one way a picture's bytes reach a decoder: the format told by the
// leading bytes, that format's decoder only, the declared size checked
// against the limit before the pixels are decoded, and optionally scaled to
// fit a box while decoding. Refusals are logged here, so that every caller's
// failed picture leaves a line that says why.
foundation::Result<PixbufHandle> readPixbuf(const PieceReader& read, int fitSide) {
    std::vector<char> piece(kPiece);
    std::size_t filled = 0;
    // The leading bytes, however the source cuts its pieces.
    while (filled < kSniffBytes) {
        auto got = read(piece.data() + filled, piece.size() - filled);
        if (!got) return foundation::failure("no picture: " + got.error());
        if (*got == 0) break;
        filled += *got;
    }
    const std::string_view head(piece.data(), filled);
    const char* type = decoderFor(head);
    if (!type) {
        std::string why =
            filled == 0
                ? "empty data"
                : "not JPEG, PNG, GIF or WebP (first bytes: " + leadingBytesText(head) + ")";
        foundation::Log::write("picture refused: " + why);
        return foundation::failure("no picture: " + why);
    }
    GError* error = nullptr;
    std::unique_ptr<GdkPixbufLoader, LoaderRelease> loader(
        gdk_pixbuf_loader_new_with_type(type, &error));
    if (!loader) {
        std::string why = std::string("no ") + type +
                          " decoder here: " + (error ? error->message : "unknown format");
        g_clear_error(&error);
        foundation::Log::write("picture refused: " + why);
        return foundation::failure("no picture: " + why);
    }
    // The declared size arrives with the header, before the pixels.
    Header header;
    header.fitSide = fitSide;
    g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(headerRead), &header);
    // A GIF's frames declare sizes of their own, each checked before the
    // decoder reads it.
    std::optional<GifFrameCheck> frames;
    if (std::string_view(type) == "gif") frames.emplace(Image::kMaxDecodedPixels);
    std::string why, refused;
    bool ok = true;
    for (;;) {
        if (frames) {
            if (auto checked = frames->read(std::string_view(piece.data(), filled)); !checked) {
                ok = false;
                refused = checked.error();
                break;
            }
        }
        ok = gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(piece.data()),
                                     filled, &error);
        if (!ok || header.tooLarge()) break;
        auto got = read(piece.data(), piece.size());
        if (!got) {
            ok = false;
            why = got.error();
            break;
        }
        if (*got == 0) break;
        filled = *got;
    }
    if (error) {
        why = error->message;
        g_clear_error(&error);
    }
    ok = gdk_pixbuf_loader_close(loader.get(), &error) && ok;
    if (error) {
        if (why.empty()) why = error->message;
        g_clear_error(&error);
    }
    // Checked after closing too: a loader may hold back the first bytes
    // until it has enough of them, so a small file's header is read only
    // there.
    if (header.tooLarge())
        refused = "too large: " + std::to_string(header.width) + "x" +
                  std::to_string(header.height) + " pixels";
    if (!refused.empty()) {
        foundation::Log::write("picture refused: " + refused);
        return foundation::failure("no picture: " + refused);
    }
    GdkPixbuf* pixbuf = ok ? gdk_pixbuf_loader_get_pixbuf(loader.get()) : nullptr;
    if (!pixbuf) return foundation::failure("no picture: " + (why.empty() ? "cannot decode" : why));
    return PixbufHandle(GDK_PIXBUF(g_object_ref(pixbuf)));
}

}  // namespace

foundation::Result<std::shared_ptr<Image>> Image::fromData(const std::string& bytes, double scale) {
    std::size_t at = 0;
    auto pixbuf = readPixbuf(
        [&](char* buffer, std::size_t size) -> foundation::Result<std::size_t> {
            std::size_t length = std::min(size, bytes.size() - at);
            std::memcpy(buffer, bytes.data() + at, length);
            at += length;
            return length;
        },
        0);
    if (!pixbuf) return foundation::failure(pixbuf.error());
    auto* surface = surfaceFromPixbuf(pixbuf->get());
    auto image = fromSurface(
        surface, scale, orientationFromExif(gdk_pixbuf_get_option(pixbuf->get(), "orientation")));
    cairo_surface_destroy(surface);
    if (!image) return foundation::failure("no picture: cannot hold its pixels");
    return image;
}

foundation::Result<std::shared_ptr<Image>> Image::thumbnailFromFile(const std::string& path,
                                                                    int maxPixels) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return foundation::failure("no picture: cannot open " + path + ": " + std::strerror(errno));
    auto pixbuf = readPixbuf(
        [fd](char* buffer, std::size_t size) -> foundation::Result<std::size_t> {
            for (;;) {
                ssize_t n = ::read(fd, buffer, size);
                if (n >= 0) return static_cast<std::size_t>(n);
                if (errno != EINTR) return foundation::failure(std::strerror(errno));
            }
        },
        std::max(1, maxPixels));
    ::close(fd);
    if (!pixbuf) return foundation::failure(pixbuf.error());
    // The EXIF orientation is applied to the pixels: a thumbnail is upright.
    PixbufHandle upright(gdk_pixbuf_apply_embedded_orientation(pixbuf->get()));
    if (!upright) return foundation::failure("no picture: cannot turn " + path);
    auto* surface = surfaceFromPixbuf(upright.get());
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

// Encodes the pixbuf (and lets it go), handing the bytes to `write` piece by
// piece as the encoder makes them.
foundation::Status encode(GdkPixbuf* pixbuf, const char* type, const char* key, const char* value,
                          const Image::ByteSink& write) {
    if (!pixbuf) return foundation::failure(std::string("cannot encode ") + type + ": no pixels");
    struct Output {
        const Image::ByteSink* write;
        std::string error;
    } output{&write, {}};
    auto piece = +[](const gchar* bytes, gsize count, GError** error, gpointer data) -> gboolean {
        auto* out = static_cast<Output*>(data);
        auto written = (*out->write)(std::string_view(bytes, count));
        if (written) return TRUE;
        out->error = written.error();
        g_set_error_literal(error, G_FILE_ERROR, G_FILE_ERROR_FAILED, out->error.c_str());
        return FALSE;
    };
    GError* error = nullptr;
    bool saved =
        key ? gdk_pixbuf_save_to_callback(pixbuf, piece, &output, type, &error, key, value, nullptr)
            : gdk_pixbuf_save_to_callback(pixbuf, piece, &output, type, &error, nullptr);
    std::string why = !output.error.empty() ? output.error
                      : error               ? error->message
                                            : "unknown error";
    g_clear_error(&error);
    g_object_unref(pixbuf);
    if (!saved) return foundation::failure(std::string("cannot encode ") + type + ": " + why);
    return {};
}

foundation::Result<std::string> encodeToMemory(GdkPixbuf* pixbuf, const char* type, const char* key,
                                               const char* value) {
    std::string out;
    auto done = encode(pixbuf, type, key, value, [&out](std::string_view bytes) {
        out.append(bytes);
        return foundation::Status{};
    });
    if (!done) return foundation::failure(done.error());
    return out;
}

std::string jpegQuality(double quality) {
    return std::to_string(std::clamp(static_cast<int>(std::lround(quality * 100)), 1, 100));
}

}  // namespace

foundation::Result<std::string> Image::jpegData(double quality) const {
    return encodeToMemory(uprightPixbuf(*this, false), "jpeg", "quality",
                          jpegQuality(quality).c_str());
}

foundation::Status Image::writeJPEG(double quality, const ByteSink& write) const {
    return encode(uprightPixbuf(*this, false), "jpeg", "quality", jpegQuality(quality).c_str(),
                  write);
}

foundation::Result<std::string> Image::pngData() const {
    return encodeToMemory(uprightPixbuf(*this, true), "png", nullptr, nullptr);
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

bool Image::isOpaque() const {
    const int width = pixelWidth(), height = pixelHeight();
    if (width <= 0 || height <= 0) return false;
    switch (cairo_image_surface_get_format(surface_)) {
        case CAIRO_FORMAT_RGB24:
        case CAIRO_FORMAT_RGB16_565:
        case CAIRO_FORMAT_RGB30:
            return true;
        case CAIRO_FORMAT_ARGB32:
            break;
        default:
            return false;
    }
    cairo_surface_flush(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
        for (int x = 0; x < width; ++x)
            if ((row[x] >> 24) != 0xff) return false;
    }
    return true;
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

// Fuzz target: bytes a page's server sends as a picture (a save, a share,
// a search result), through the picture reader, the encoders and scaling;
// and the same bytes as a file of the album, through the thumbnail reader.
//
// Input: the picture's bytes; the last two bytes also choose the size a
// redraw scales to (1 to 511 pixels a side). Checked: a decoded picture is
// within the reader's pixel limit; a thumbnail fits its box; a picture of
// up to 4 million pixels encodes as JPEG and PNG that read back at its
// upright size (larger ones take the same code at more cost); the redraw
// has the size asked. Memory: under AddressSanitizer every allocation is
// counted, and the most held at once by one input stays under the 300 MB
// that one save may take.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzedApplication.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Image.h"
#include "support/ImageHelpers.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QRLN_COUNTS_ALLOCATIONS 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QRLN_COUNTS_ALLOCATIONS 1
#endif

#ifdef QRLN_COUNTS_ALLOCATIONS
#if __has_include(<sanitizer/allocator_interface.h>)
#include <sanitizer/allocator_interface.h>
#else
// GCC's runtime has the same entry points without the header.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*,
                                                                             std::size_t),
                                                         void (*free_hook)(const volatile void*));
extern "C" std::size_t __sanitizer_get_allocated_size(const volatile void* pointer);
#endif
#endif

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

constexpr std::int64_t kMemoryBudget = 300LL * 1024 * 1024;
constexpr double kMaxEncodedPixels = 4'000'000;
constexpr int kThumbnailSide = 64;

// Bytes held now and the most held since the input began.
std::atomic<std::int64_t> gHeld{0};
std::atomic<std::int64_t> gMostHeld{0};

#ifdef QRLN_COUNTS_ALLOCATIONS
void allocated(const volatile void*, std::size_t size) {
    std::int64_t now = gHeld.fetch_add(static_cast<std::int64_t>(size)) + size;
    std::int64_t most = gMostHeld.load();
    while (now > most && !gMostHeld.compare_exchange_weak(most, now)) {
    }
}
void freed(const volatile void* pointer) {
    gHeld.fetch_sub(static_cast<std::int64_t>(__sanitizer_get_allocated_size(pointer)));
}
#endif

// The input as a file only this process sees (no disk).
int gFile = -1;

void checkUpright(const std::string& encoded, const graphics::Image& picture) {
    auto back = graphics::Image::fromData(encoded);
    check(back.ok());
    check(back.value()->size().width == picture.size().width * picture.scale());
    check(back.value()->size().height == picture.size().height * picture.scale());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::setUpFuzzedApplication();
#ifdef QRLN_COUNTS_ALLOCATIONS
    __sanitizer_install_malloc_and_free_hooks(allocated, freed);
#endif
    gFile = memfd_create("picture", MFD_CLOEXEC);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    foundation::Log::clear();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::int64_t before = gHeld.load();
    gMostHeld.store(before);

    auto picture = graphics::Image::fromData(bytes);
    if (picture) {
        const auto& image = *picture.value();
        check(static_cast<double>(image.pixelWidth()) * image.pixelHeight() <=
              graphics::Image::kMaxDecodedPixels);
        if (static_cast<double>(image.pixelWidth()) * image.pixelHeight() <= kMaxEncodedPixels) {
            auto jpeg = image.jpegData(1.0);
            check(jpeg.ok());
            checkUpright(*jpeg, image);
            auto png = image.pngData();
            check(png.ok());
            checkUpright(*png, image);
        }
        const int width = size >= 2 ? 1 + data[size - 2] * 2 : 1;
        const int height = size >= 1 ? 1 + data[size - 1] * 2 : 1;
        auto redrawn = app::resizeImageToSize(
            image, {static_cast<double>(width), static_cast<double>(height)});
        check(redrawn && redrawn->pixelWidth() == width && redrawn->pixelHeight() == height);
    }

    if (gFile >= 0 && ftruncate(gFile, 0) == 0 &&
        pwrite(gFile, data, size, 0) == static_cast<ssize_t>(size)) {
        auto thumbnail = graphics::Image::thumbnailFromFile(
            "/proc/self/fd/" + std::to_string(gFile), kThumbnailSide);
        if (thumbnail)
            check(std::max(thumbnail.value()->pixelWidth(), thumbnail.value()->pixelHeight()) ==
                  kThumbnailSide);
    }

    check(gMostHeld.load() - before <= kMemoryBudget);
    return 0;
}

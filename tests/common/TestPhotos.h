#pragma once
// Photos for the upload's tests: JPEGs whose left column is red and whose
// right column is blue on a green ground, with an EXIF orientation tag when
// asked, as a camera writes them.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdint>
#include <string>

namespace test_photos {

// The colours of the stored pixels.
inline constexpr guint32 kGround = 0x20c040ff;
inline constexpr guint32 kLeftEdge = 0xe02020ff;
inline constexpr guint32 kRightEdge = 0x2020e0ff;

// An APP1 segment with a TIFF header and one entry: Orientation (0x0112).
inline std::string exifOrientationSegment(int orientation) {
    std::string tiff = std::string("MM\0\x2A", 4) + std::string("\0\0\0\x08", 4);
    tiff += std::string("\0\x01", 2);  // one entry
    tiff += std::string("\x01\x12\0\x03", 4) + std::string("\0\0\0\x01", 4);
    tiff += std::string(1, '\0') + std::string(1, static_cast<char>(orientation)) +
            std::string(2, '\0');
    tiff += std::string(4, '\0');  // no next directory
    std::string payload = std::string("Exif\0\0", 6) + tiff;
    std::size_t length = payload.size() + 2;
    return std::string("\xff\xe1", 2) + static_cast<char>(length >> 8) +
           static_cast<char>(length & 0xff) + payload;
}

// A JPEG of width by height stored pixels; exifOrientation 0 writes no tag.
inline std::string jpegPhoto(int width, int height, int exifOrientation = 0) {
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
    gdk_pixbuf_fill(pixbuf, kGround);
    int edge = width / 8 > 0 ? width / 8 : 1;
    GdkPixbuf* left = gdk_pixbuf_new_subpixbuf(pixbuf, 0, 0, edge, height);
    gdk_pixbuf_fill(left, kLeftEdge);
    g_object_unref(left);
    GdkPixbuf* right = gdk_pixbuf_new_subpixbuf(pixbuf, width - edge, 0, edge, height);
    gdk_pixbuf_fill(right, kRightEdge);
    g_object_unref(right);
    gchar* buffer = nullptr;
    gsize size = 0;
    std::string bytes;
    if (gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "jpeg", nullptr, "quality", "95",
                                  nullptr))
        bytes.assign(buffer, size);
    g_free(buffer);
    g_object_unref(pixbuf);
    if (exifOrientation > 0 && bytes.size() > 2)
        bytes.insert(2, exifOrientationSegment(exifOrientation));  // right after SOI
    return bytes;
}

// The start of a PNG file that declares `width` by `height` pixels: the
// signature and a valid header chunk, no pixels. A decoder learns the size
// from it and would then allocate for it.
inline std::string pngHeaderDeclaring(std::uint32_t width, std::uint32_t height) {
    auto bigEndian = [](std::string& out, std::uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(value >> shift);
    };
    std::string chunk = "IHDR";
    bigEndian(chunk, width);
    bigEndian(chunk, height);
    chunk += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB, no interlace
    std::uint32_t crc = 0xffffffffu;
    for (unsigned char byte : chunk) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    std::string png("\x89PNG\r\n\x1a\n", 8);
    bigEndian(png, 13);
    png += chunk;
    bigEndian(png, crc ^ 0xffffffffu);
    // The first bytes of a data chunk, so the decoder goes on past the
    // header, and more than the kilobyte a loader reads to tell the format.
    bigEndian(png, 4096);
    png += "IDAT";
    png += std::string(2048, '\0');
    return png;
}

}  // namespace test_photos

// image_files.cpp: PCX, BMP and shade-table writers (formats in
// image_files.h). Every number is written byte by byte little-endian.
#include "image_files.h"

#include "bxo_writer.h"

namespace models {

namespace {

// Assembles each file completely in a byte vector, then hands it to bxo::SaveBytes and returns
// that result. Multi-byte header fields go through Put16 and Put32, palette components through
// Wide, and pixel rows are padded to the length their format requires.
void Put16(std::vector<std::uint8_t>& out, unsigned v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// c6 / 16 repeats the top two of the six bits at the bottom, so 0 stays 0 and 63 becomes 252 + 3 =
// 255. A component above 63 would wrap.
std::uint8_t Wide(std::uint8_t c6) { return static_cast<std::uint8_t>(c6 * 4 + c6 / 16); }

}  // namespace

bool WritePCX(const std::string& path, const Image8& image, std::string* error) {
    // PCX scan lines have an even byte count: width 5 gives 6, and the extra byte is encoded as 0.
    const int bytesPerLine = (image.width + 1) & ~1;
    std::vector<std::uint8_t> out;
    out.push_back(10);  // manufacturer
    out.push_back(5);   // version
    out.push_back(1);   // run-length encoding
    out.push_back(8);   // bits per pixel
    Put16(out, 0);
    Put16(out, 0);
    // The window's corners are inclusive, hence width - 1 and height - 1.
    Put16(out, static_cast<unsigned>(image.width - 1));
    Put16(out, static_cast<unsigned>(image.height - 1));
    Put16(out, 72);
    Put16(out, 72);
    out.insert(out.end(), 48, 0);  // 16-colour palette, unused
    out.push_back(0);              // reserved
    out.push_back(1);              // planes
    Put16(out, static_cast<unsigned>(bytesPerLine));
    Put16(out, 1);                 // colour palette
    // Pads the header to its fixed 128 bytes; 70 are written by now, so 58 follow.
    out.insert(out.end(), 128 - out.size(), 0);
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* row = &image.pixels[static_cast<size_t>(y) * image.width];
        // x restarts for each row, so no run crosses a row boundary.
        for (int x = 0; x < bytesPerLine;) {
            const std::uint8_t v = x < image.width ? row[x] : 0;
            int run = 1;
            while (x + run < bytesPerLine && run < 63 && (x + run < image.width ? row[x + run] : 0) == v) ++run;
            // A byte of 192 or more reads as a run count, with the length in its low six bits,
            // hence the limit of 63. A lone 200 therefore becomes 193, 200, while a lone 5 stays 5
            // and three become 195, 5.
            if (run > 1 || v >= 192) out.push_back(static_cast<std::uint8_t>(192 + run));
            out.push_back(v);
            x += run;
        }
    }
    out.push_back(12);
    for (const Rgb6& c : image.palette) {
        out.push_back(Wide(c.r));
        out.push_back(Wide(c.g));
        out.push_back(Wide(c.b));
    }
    return bxo::SaveBytes(path, out, error);
}

bool WriteBMP(const std::string& path, const Image8& image, std::string* error) {
    // BMP rows are padded to a multiple of four bytes: width 5 gives 8.
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(image.width) + 3u) & ~3u;
    const std::uint32_t dataOffset = 14 + 40 + 256 * 4;
    const std::uint32_t dataBytes = rowBytes * static_cast<std::uint32_t>(image.height);
    std::vector<std::uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    Put32(out, dataOffset + dataBytes);
    Put32(out, 0);
    Put32(out, dataOffset);
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(image.width));
    Put32(out, static_cast<std::uint32_t>(image.height));
    Put16(out, 1);  // planes
    Put16(out, 8);  // bits per pixel
    Put32(out, 0);  // no compression
    Put32(out, dataBytes);
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, 256);
    Put32(out, 0);
    for (const Rgb6& c : image.palette) {
        out.push_back(Wide(c.b));
        out.push_back(Wide(c.g));
        out.push_back(Wide(c.r));
        out.push_back(0);
    }
    // A positive height in the header means the bottom row is stored first.
    for (int y = image.height - 1; y >= 0; --y) {
        const std::uint8_t* row = &image.pixels[static_cast<size_t>(y) * image.width];
        out.insert(out.end(), row, row + image.width);
        out.insert(out.end(), rowBytes - static_cast<std::uint32_t>(image.width), 0);
    }
    return bxo::SaveBytes(path, out, error);
}

bool WriteShadeTable(const std::string& path, std::int32_t headerValue, const std::vector<std::uint8_t>& rows,
                     std::string* error) {
    std::vector<std::uint8_t> out;
    Put32(out, static_cast<std::uint32_t>(headerValue));
    Put32(out, static_cast<std::uint32_t>(rows.size() / 256));
    // Copies whole rows only, matching the count above: 600 bytes give 2 rows, and the last 88
    // bytes are dropped.
    out.insert(out.end(), rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(rows.size() / 256 * 256));
    return bxo::SaveBytes(path, out, error);
}

}  // namespace models

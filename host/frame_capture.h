// frame_capture.h: keeps the picture the card shows. It installs itself as
// the software board's presenter (glide_host.h), so every grBufferSwap copies
// the new front buffer here; the outputs read the latest picture from it.
// Before the first swap the picture is black, 640 x 480.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// An 8-bit RGB picture, rows top to bottom, 3 bytes per pixel.
struct RgbFrame {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
};

// A 5-6-5 picture as the card keeps it (red in the high bits), rows top to
// bottom, width x height pixels packed.
struct Picture565 {
    int width = 0, height = 0;
    std::vector<std::uint16_t> pixels;
};

// A 5-bit and a 6-bit channel widened to 8 bits by bit replication.
inline int Widen5(unsigned v) { return static_cast<int>(v << 3 | v >> 2); }
inline int Widen6(unsigned v) { return static_cast<int>(v << 2 | v >> 4); }

// n 5-6-5 pixels as 8-bit RGB (3 bytes each), widened by bit replication.
void Widen565Row(const std::uint16_t* src, std::size_t n, std::uint8_t* dst);

// The picture as RGB (Widen565Row).
void Rgb565ToRgb(const Picture565& picture, RgbFrame& out);

class FrameCapture {
public:
    FrameCapture();   // installs the presenter
    ~FrameCapture();  // removes it
    FrameCapture(const FrameCapture&) = delete;
    FrameCapture& operator=(const FrameCapture&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<std::uint16_t>& pixels565() const { return pixels_; }  // width x height, packed rows
    std::uint64_t swaps() const { return swaps_; }

    // The picture at width x height: cropped or padded with black when the
    // card's screen has another size.
    void Copy(int width, int height, Picture565& out) const;

    // The same as RGB (Rgb565ToRgb).
    void ToRgb(int width, int height, RgbFrame& out) const;

private:
    static void Present(void* user, const std::uint16_t* pixels, int width, int height, int stride);

    int width_ = 640, height_ = 480;
    std::vector<std::uint16_t> pixels_;
    std::uint64_t swaps_ = 0;
};

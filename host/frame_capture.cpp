// frame_capture.cpp: the presenter callback and the 5-6-5 to RGB conversion.
// The callback copies at once: the board's pixels stay valid only until its
// next drawing call. Screens larger than 4096 x 4096 are cut to that size.
#include "frame_capture.h"

#include <algorithm>
#include <cstring>

#include "glide_host.h"

namespace {

// Takes each picture the board presents into a packed buffer, which outputs later read at the size
// they ask for, as 5-6-5 or widened to RGB. The board holds this object's address from constructor
// to destructor. Present replaces size, pixels and swap count together; Copy and ToRgb only read
// them.
constexpr int kMaxSide = 4096;

}  // namespace

FrameCapture::FrameCapture() : pixels_(static_cast<std::size_t>(width_) * height_, 0) {
    GH_SetPresenter(&FrameCapture::Present, this);
}

FrameCapture::~FrameCapture() { GH_SetPresenter(nullptr, nullptr); }

void FrameCapture::Present(void* user, const std::uint16_t* pixels, int width, int height, int stride) {
    auto* self = static_cast<FrameCapture*>(user);
    // A rejected call keeps the previous picture and swap count.
    if (pixels == nullptr || width <= 0 || height <= 0 || stride < width) return;
    width = std::min(width, kMaxSide);
    height = std::min(height, kMaxSide);
    self->width_ = width;
    self->height_ = height;
    self->pixels_.resize(static_cast<std::size_t>(width) * height);
    // The stride counts pixels, not bytes. With width 640 and stride 1024, row 1 is read from
    // pixel 1024 and stored at 640.
    for (int y = 0; y < height; ++y)
        std::memcpy(&self->pixels_[static_cast<std::size_t>(y) * width],
                    pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride), sizeof(std::uint16_t) * width);
    ++self->swaps_;
}

void FrameCapture::Copy(int width, int height, Picture565& out) const {
    out.width = width;
    out.height = height;
    const int w = std::min(width, width_), h = std::min(height, height_);
    // Asking for 800 x 600 from a 640 x 480 picture leaves 160 columns and 120 rows uncovered, so
    // old pixels in a reused out must be cleared.
    if (w == width && h == height)
        out.pixels.resize(static_cast<std::size_t>(width) * height);  // every pixel is written below
    else
        out.pixels.assign(static_cast<std::size_t>(width) * height, 0);
    for (int y = 0; y < h; ++y)
        std::memcpy(&out.pixels[static_cast<std::size_t>(y) * width], &pixels_[static_cast<std::size_t>(y) * width_],
                    sizeof(std::uint16_t) * w);
}

void FrameCapture::ToRgb(int width, int height, RgbFrame& out) const {
    Picture565 picture;
    Copy(width, height, picture);
    Rgb565ToRgb(picture, out);
}

void Widen565Row(const std::uint16_t* src, std::size_t n, std::uint8_t* dst) {
    for (std::size_t x = 0; x < n; ++x) {
        const unsigned p = src[x];
        // Pure red 0xF800 gives 31 here, widened to 248 | 7 = 255.
        dst[3 * x] = static_cast<std::uint8_t>(Widen5(p >> 11));
        dst[3 * x + 1] = static_cast<std::uint8_t>(Widen6((p >> 5) & 63));
        dst[3 * x + 2] = static_cast<std::uint8_t>(Widen5(p & 31));
    }
}

void Rgb565ToRgb(const Picture565& picture, RgbFrame& out) {
    out.width = picture.width;
    out.height = picture.height;
    out.rgb.resize(picture.pixels.size() * 3);
    // Rows are packed, so the whole picture converts as one long row.
    Widen565Row(picture.pixels.data(), picture.pixels.size(), out.rgb.data());
}

// board_readback.cpp: front buffer to PPM (see board_readback.h).
#include "board_readback.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// Copies the front buffer into memory through functions looked up in the already loaded
// glide2x.dll, widens its 16-bit pixels to 24-bit RGB and writes them in one go. Each stage that
// fails sets error and returns false, and the output file is not opened until the picture has been
// read.
constexpr int kRowPixels = 1024;

typedef int (*CopyBufferFn)(int buffer, std::uint16_t* dst, int dst_stride_pixels);
typedef std::uint32_t(__stdcall* ScreenSizeFn)(void);

}  // namespace

bool WriteFrontBuffer(const std::string& path, std::string& error) {
    HMODULE glide = GetModuleHandleA("glide2x.dll");
    if (glide == nullptr) {
        error = "glide2x.dll is not loaded";
        return false;
    }
    auto copy = reinterpret_cast<CopyBufferFn>(reinterpret_cast<void*>(GetProcAddress(glide, "GH_CopyBuffer")));
    auto width = reinterpret_cast<ScreenSizeFn>(reinterpret_cast<void*>(GetProcAddress(glide, "_grSstScreenWidth@0")));
    auto height =
        reinterpret_cast<ScreenSizeFn>(reinterpret_cast<void*>(GetProcAddress(glide, "_grSstScreenHeight@0")));
    if (copy == nullptr || width == nullptr || height == nullptr) {
        error = "glide2x.dll has no host extension (GH_CopyBuffer)";
        return false;
    }
    const int w = static_cast<int>(width()), h = static_cast<int>(height());
    // A width above the row stride would make the loop below read into the next row.
    if (w <= 0 || h <= 0 || w > kRowPixels || h > 4096) {
        error = "no screen is open";
        return false;
    }
    // Rows are kRowPixels apart whatever the screen width, so the buffer holds full strides.
    std::vector<std::uint16_t> pixels(static_cast<size_t>(kRowPixels) * h);
    if (!copy(0, pixels.data(), kRowPixels)) {
        error = "the front buffer cannot be read";
        return false;
    }
    std::vector<unsigned char> rgb(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned p = pixels[static_cast<size_t>(y) * kRowPixels + x];
            const unsigned r = p >> 11, g = (p >> 5) & 63, b = p & 31;
            unsigned char* d = &rgb[(static_cast<size_t>(y) * w + x) * 3];
            // Repeating the top bits below makes full scale exact: 31 becomes 248 | 7 = 255, and
            // 16 becomes 132.
            d[0] = static_cast<unsigned char>(r << 3 | r >> 2);
            d[1] = static_cast<unsigned char>(g << 2 | g >> 4);
            d[2] = static_cast<unsigned char>(b << 3 | b >> 2);
        }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        error = "cannot write " + path;
        return false;
    }
    bool ok = std::fprintf(f, "P6\n%d %d\n255\n", w, h) > 0 && std::fwrite(rgb.data(), rgb.size(), 1, f) == 1;
    // fclose comes first in the condition so that the file is closed even after a failed write,
    // and a failed flush counts too.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) error = "cannot write " + path;
    return ok;
}

// image_fuzz.h: the file the image and shade-table fuzz targets hand to the
// readers. The readers open files by name, so the input goes into an anonymous
// in-memory file (memfd) opened through its /proc/self/fd name: nothing is
// ever written to a folder, and nothing stays behind when a run crashes.
//
// The engine's log goes to /dev/null, so the readers' damage lines are
// formatted on every input. Sides that ask for far more pixels than the input
// could fill (WorthReading) are passed over: such inputs would only measure
// how fast a huge image is zeroed, and every complete file stays in range.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "texture/bx_image.h"
#include "world/bx_status.h"

class FuzzFile {
public:
    FuzzFile()
    {
        fd = memfd_create("bx-fuzz-input", MFD_CLOEXEC);
        if (fd < 0) {
            std::perror("memfd_create");
            std::abort();
        }
        path = "/proc/self/fd/" + std::to_string(fd);
        BX_LogFileName = "/dev/null";
    }

    // Makes the file hold exactly these bytes; returns its name.
    const char* Hold(const uint8_t* data, size_t size)
    {
        if (ftruncate(fd, 0) != 0 || (size > 0 && pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))) {
            std::perror("memfd write");
            std::abort();
        }
        return path.c_str();
    }

private:
    int fd = -1;
    std::string path;
};

// Checks the sides of an image a reader returned and reads its first and last
// pixel (a short allocation shows under the address sanitizer), then frees it.
inline void CheckImage(IndexedImage* image)
{
    if (image == nullptr)
        return;
    if (image->width < 1 || image->height < 1 ||
        static_cast<int64_t>(image->width) * image->height > BX_IMAGE_MAX_PIXELS)
        std::abort();
    const uint8_t* pixels = BX_ImagePixels(image);
    const size_t n = static_cast<size_t>(image->width) * static_cast<size_t>(image->height);
    volatile uint8_t touch = static_cast<uint8_t>(pixels[0] + pixels[n - 1]);
    (void)touch;
    BX_FreeImage(image);
}

// Checks that a reader kept every palette component within 0..63.
inline void CheckPalette(const Palette& palette)
{
    for (const PaletteEntry& e : palette.entry)
        if (e.red > 63 || e.green > 63 || e.blue > 63)
            std::abort();
}

// Whether an image of width x height is worth reading from size input bytes:
// at most 64 pixels per input byte (a PCX run gives 63 for 2 bytes, a BLK
// pixel takes one) and 64 Ki more.
inline bool WorthReading(int64_t width, int64_t height, size_t size)
{
    return width * height <= 64 * static_cast<int64_t>(size) + 65536;
}

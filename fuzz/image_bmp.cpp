// Fuzz target of the BMP reader: any bytes as a ".BMP" file must give null or a
// sound image, with palette components 0..63.
#include "image_fuzz.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzFile file;
    Palette palette;
    std::memset(&palette, 0, sizeof palette);
    CheckImage(BX_LoadBMP(file.Hold(data, size), &palette));
    CheckPalette(palette);
    return 0;
}

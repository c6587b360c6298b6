// Fuzz target of the PCX reader: any bytes as a ".PCX" file must give null or a
// sound image, with palette components 0..63. Window sides far beyond what the
// input could fill are passed over.
#include "image_fuzz.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzFile file;
    if (size >= 12) {
        // Window minimum at at, maximum at at + 4.
        const auto side = [&](int at) {
            return static_cast<uint16_t>((data[at + 4] | data[at + 5] << 8) - (data[at] | data[at + 1] << 8) + 1);
        };
        if (!WorthReading(static_cast<int16_t>(side(4)), static_cast<int16_t>(side(6)), size))
            return 0;
    }
    Palette palette;
    std::memset(&palette, 0, sizeof palette);
    CheckImage(BX_LoadPCX(file.Hold(data, size), &palette));
    CheckPalette(palette);
    return 0;
}

// Fuzz target of the LBM reader: any bytes as a ".LBM" file must give null or a
// sound image, with palette components 0..63. Pictures whose BMHD asks for far
// more pixels than the input could fill (a ByteRun1 pair gives 128 bytes) are
// passed over.
#include "image_fuzz.h"

#include <cstring>

namespace {

// Whether any "BMHD" chunk in the input gives sides worth reading.
bool SidesWorthReading(const uint8_t* data, size_t size)
{
    for (size_t at = 0; at + 12 <= size; ++at) {
        if (std::memcmp(data + at, "BMHD", 4) != 0)
            continue;
        const auto be16 = [&](size_t p) { return static_cast<int16_t>(data[p] << 8 | data[p + 1]); };
        if (!WorthReading(be16(at + 8), be16(at + 10), size))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzFile file;
    if (!SidesWorthReading(data, size))
        return 0;
    Palette palette;
    std::memset(&palette, 0, sizeof palette);
    CheckImage(BX_LoadLBM(file.Hold(data, size), &palette));
    CheckPalette(palette);
    return 0;
}

// Fuzz target of the BLK reader: any bytes as a ".BLK" file must give null or a
// sound image. Sides far beyond what the input could fill are passed over.
#include "image_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzFile file;
    const auto side = [&](int at) { return static_cast<int16_t>(data[at] | data[at + 1] << 8); };
    if (size >= 4 && !WorthReading(side(0), side(2), size))
        return 0;
    CheckImage(BX_LoadBLK(file.Hold(data, size)));
    return 0;
}

// Fuzz target of the BLK reader: any bytes as a ".BLK" file must give null or a
// sound image.
#include "image_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzFile file;
    CheckImage(BX_LoadBLK(file.Hold(data, size)));
    return 0;
}

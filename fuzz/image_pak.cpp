// Fuzz target of the PAK reader: any bytes as a ".PAK" file must give null or a
// sound image.
#include "image_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzFile file;
    CheckImage(BX_LoadPAK(file.Hold(data, size)));
    return 0;
}

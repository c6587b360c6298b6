// Fuzz target of the shade-table loader: any bytes as a shade-table file must
// give -12 or an entry whose rows x 256 table bytes are all readable.
#include "image_fuzz.h"

#include <cstdlib>

#include "texture/bx_shade.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzFile file;
    BX_SetShadeTableCount(2); // releases the previous run's table
    const StatusCode index = BX_LoadShadeTable(file.Hold(data, size));
    if (index >= 0) {
        const ShadeTable& entry = BX_ShadeTables[index];
        if (entry.rows < 0 || (entry.rows > 0 && entry.data == nullptr))
            std::abort();
        volatile uint32_t sum = 0;
        for (int64_t i = 0; i < static_cast<int64_t>(entry.rows) * BX_SHADE_ROW; ++i)
            sum = sum + entry.data[i];
    } else if (index != BX_ERROR_SHADETABLE_LOAD) {
        std::abort();
    }
    BX_FreeShadeTables();
    return 0;
}

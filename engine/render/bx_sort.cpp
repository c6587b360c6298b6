// bx_sort.cpp: the byte-wise radix sort of the render list, farthest first.
//
// Least significant byte first; each pass is a counting sort whose start
// positions are counted from the end (bucket 255 first), so the result lists
// entries by key from largest to smallest and equal keys in append order.
// Outputs: two passes scratchA, order; four passes scratchA, scratchB,
// scratchA, order. Only index arrays are written; entries never move.
#include <cstdint>
#include <cstring>

#include "render/bx_frame.h"

namespace {

inline std::uint32_t KeyByte(std::int32_t key, int pass)
{
    return (static_cast<std::uint32_t>(key) >> (8 * pass)) & 0xFFu;
}

} // namespace

void BX_SortRenderList(std::int32_t passes)
{
    RenderList& list = BX_RenderList;
    const std::int32_t n = list.length;
    if (n <= 0 || n > list.capacity || !list.keys || !list.order || !list.scratchA || !list.scratchB) {
        return;
    }
    if (passes != 4) {
        passes = 2;
    }

    static std::int32_t start[4][256];
    std::memset(start, 0, sizeof start);
    for (std::int32_t i = 0; i < n; ++i) {
        const std::int32_t key = list.keys[i];
        for (int p = 0; p < passes; ++p) {
            ++start[p][KeyByte(key, p)];
        }
    }
    for (int p = 0; p < passes; ++p) {
        std::int32_t running = 0;
        for (int v = 0; v < 256; ++v) {
            running += start[p][v];
            start[p][v] = n - running;
        }
    }

    std::int32_t* const twoPassOut[2] = {list.scratchA, list.order};
    std::int32_t* const fourPassOut[4] = {list.scratchA, list.scratchB, list.scratchA, list.order};
    std::int32_t* const* const outputs = passes == 4 ? fourPassOut : twoPassOut;

    std::int32_t* out = outputs[0];
    for (std::int32_t i = 0; i < n; ++i) {
        out[start[0][KeyByte(list.keys[i], 0)]++] = i;
    }
    for (int p = 1; p < passes; ++p) {
        const std::int32_t* in = outputs[p - 1];
        out = outputs[p];
        for (std::int32_t j = 0; j < n; ++j) {
            const std::int32_t i = in[j];
            out[start[p][KeyByte(list.keys[i], p)]++] = i;
        }
    }
}

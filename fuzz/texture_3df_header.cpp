// Fuzz target of the 3DF header path: any bytes as a ".3df" file through the
// board's header reader (gu3dfGetInfo), then, for a header that reads, the
// texel reader (gu3dfLoad) into a buffer of exactly the size the header asks
// for, and the engine's own use of a header that does not read (BX_Load3DF
// leaves a named slot without a texture). A header that reads must describe a
// texture the board can hold: sides 1..256 of a Glide aspect, levels in order,
// and a texel size of at most a whole 256 x 256 chain of 16-bit texels.
// The whole load (download, bind) is fuzz_texture_3df's.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <glide.h>

#include "image_fuzz.h"
#include "texture/bx_texture.h"
#include "world/bx_status.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static FuzzFile file;
    static const bool started = [] {
        grGlideInit();
        BX_LogFileName = "/dev/null"; // the damage lines are formatted too
        return true;
    }();
    (void)started;
    const char* path = file.Hold(data, size);
    Gu3dfInfo info;
    std::memset(&info, 0, sizeof info);
    if (!gu3dfGetInfo(path, &info)) {
        BX_SetTextureCount(1);
        if (BX_Load3DF("t", path) != 0 || BX_Textures[0].data != nullptr)
            std::abort(); // a named slot without a texture
        BX_FreeTextures();
        return 0;
    }
    const Gu3dfHeader& h = info.header;
    if (h.width < 1 || h.width > 256 || h.height < 1 || h.height > 256 || h.large_lod > h.small_lod ||
        h.large_lod < GR_LOD_256 || h.small_lod > GR_LOD_1 || h.aspect_ratio < GR_ASPECT_8x1 ||
        h.aspect_ratio > GR_ASPECT_1x8)
        std::abort();
    if (info.mem_required == 0 || info.mem_required > 256 * 256 * 2 * 4 / 3 + 8)
        std::abort();
    info.data = std::malloc(info.mem_required);
    if (info.data != nullptr) {
        gu3dfLoad(path, &info); // a short file fails; it never writes past mem_required
        std::free(info.data);
    }
    return 0;
}

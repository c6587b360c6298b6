// Fuzz target: 3DF texture files through the texture table (BX_Load3DF),
// texture memory (download at once, bind with palette or NCC table) and the
// release of the table, on the software board.
//
// A file whose header reads but whose texels do not ends the process with
// exit code -1 by design; such inputs are recognised with the board's own
// reader first and only their header path is exercised, so every other input
// runs the whole way.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include <glide.h>

#include "device/bx_device.h"
#include "image_fuzz.h"
#include "texture/bx_texmem.h"
#include "texture/bx_texture.h"

namespace {

bool OpenBoard()
{
    grGlideInit();
    GrHwConfiguration hw;
    if (!grSstQueryHardware(&hw))
        return false;
    grSstSelect(0);
    BX_Hooks.downloadTexture = BX_DownloadTexture;
    BX_Hooks.bindTexture = BX_BindTexture;
    BX_Hooks.evictTexture = BX_EvictTexture;
    BX_Hooks.textureMemorySize = BX_TextureMemorySize;
    BX_TextureMemory = BX_TextureMemorySize();
    return true;
}

// True when the board reads the whole file, so BX_Load3DF will not end the process.
bool LoadsCompletely(const char* path)
{
    Gu3dfInfo info{};
    if (!gu3dfGetInfo(path, &info))
        return true; // header unreadable: a named slot without a texture
    void* data = std::malloc(info.mem_required ? info.mem_required : 1);
    info.data = data;
    const bool ok = data && gu3dfLoad(path, &info);
    std::free(data);
    return ok;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool board = OpenBoard();
    static FuzzFile file;
    if (!board)
        return 0;
    const std::string path = file.Hold(data, size);

    if (LoadsCompletely(path.c_str())) {
        BX_SetTextureCount(3);
        const std::int32_t a = BX_Load3DF("a", path.c_str());
        const std::int32_t b = BX_Load3DF("b", path.c_str());
        BX_BindTexture(a);
        BX_BindTexture(b);
        BX_EvictTexture(a);
        BX_BindTexture(a);
        BX_FreeTextures();
    }
    return 0;
}

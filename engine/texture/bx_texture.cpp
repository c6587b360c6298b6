// bx_texture.cpp: the texture table and its operations: creating and
// releasing the table, registering images, loading image and 3DF files by
// name, finding names and typing file names by extension.
//
// Owns BX_Textures, BX_TextureDownloads, BX_TextureCount, the settings and
// BX_CurrentPalette (std::malloc / std::free throughout; images through
// BX_NewImage / BX_FreeImage). Converting an image into a slot is
// bx_texconvert.cpp; texture memory is reached only through the download
// hook and BX_ForgetTexturePalette.
#include "texture/bx_texture.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "device/bx_device.h"
#include "texture/bx_texmem.h"

const char* BX_TexturePath = nullptr;
std::int32_t BX_TextureFormat = BX_TEXFORMAT_RGB565;
std::int32_t BX_TextureMipLevels = -1;
std::int32_t BX_UseImagePalette = 1;
Palette BX_CurrentPalette = {};

std::int32_t BX_TextureCount = 0;
TextureSlot* BX_Textures = nullptr;
TextureDownload* BX_TextureDownloads = nullptr;

namespace {

char* CopyName(const char* name)
{
    const std::size_t length = std::strlen(name) + 1;
    char* copy = static_cast<char*>(std::malloc(length));
    if (copy)
        std::memcpy(copy, name, length);
    return copy;
}

// Lowest free slot, or -1.
std::int32_t FirstFreeSlot()
{
    for (std::int32_t k = 0; k < BX_TextureCount; ++k)
        if (!BX_Textures[k].name)
            return k;
    return -1;
}

// Takes the first free slot under a copy of name; -5 when none is free (or
// the name cannot be copied, which leaves the slot free).
std::int32_t ClaimSlot(const char* name)
{
    const std::int32_t k = FirstFreeSlot();
    if (k < 0)
        return BX_ERROR_TEXTURE_ARRAY_FULL;
    char* copy = CopyName(name);
    if (!copy)
        return BX_ERROR_OUT_OF_MEMORY;
    BX_Textures[k] = TextureSlot{};
    BX_Textures[k].name = copy;
    BX_TextureDownloads[k] = TextureDownload{};
    return k;
}

// Whether slot k owns its Glide palette: it made it itself (a palettised
// conversion) and no lower slot lent it.
bool OwnsGlidePalette(std::int32_t k)
{
    const TextureSlot& slot = BX_Textures[k];
    if (!slot.glidepalette || !slot.palettecopy)
        return false;
    for (std::int32_t j = 0; j < k; ++j)
        if (BX_Textures[j].glidepalette == slot.glidepalette)
            return false;
    return true;
}

void ReleaseSlot(std::int32_t k)
{
    TextureSlot& slot = BX_Textures[k];
    Gu3dfInfo* description = BX_TextureDownloads[k].description;
    if (slot.palettecopy) {
        // Palettised: data is the image; a format-12 texture also owns the
        // 16-bit texels its description points at.
        if (description && description->data && description->header.format == GR_TEXFMT_AP_88)
            std::free(description->data);
        BX_FreeImage(static_cast<IndexedImage*>(slot.data));
    } else {
        std::free(slot.data);
    }
    if (OwnsGlidePalette(k))
        std::free(slot.glidepalette);
    std::free(slot.palettecopy);
    std::free(slot.name);
    std::free(description);
}

// Upper-cased extension of the last path component into out (at most 7
// characters and the terminator); false when there is none or it is longer.
bool Extension(const char* fileName, char (&out)[8])
{
    const char* base = fileName;
    for (const char* p = fileName; *p; ++p)
        if (*p == '/' || *p == '\\')
            base = p + 1;
    const char* dot = std::strrchr(base, '.');
    if (!dot || std::strlen(dot) >= sizeof out)
        return false;
    std::size_t i = 0;
    for (; dot[i]; ++i)
        out[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(dot[i])));
    out[i] = '\0';
    return true;
}

} // namespace

void BX_AspectScales(std::int32_t aspect, float* sscale, float* tscale)
{
    static const float s[7] = {1.0f, 1.0f, 1.0f, 1.0f, 0.5f, 0.25f, 0.125f};
    static const float t[7] = {0.125f, 0.25f, 0.5f, 1.0f, 1.0f, 1.0f, 1.0f};
    const bool known = aspect >= 0 && aspect <= 6;
    *sscale = known ? s[aspect] : 1.0f;
    *tscale = known ? t[aspect] : 1.0f;
}

void BX_SetTextureCount(std::int32_t n)
{
    if (BX_Textures || BX_TextureDownloads)
        BX_FreeTextures();
    if (n < 1)
        return;
    BX_Textures = static_cast<TextureSlot*>(std::calloc(static_cast<std::size_t>(n), sizeof(TextureSlot)));
    BX_TextureDownloads =
        static_cast<TextureDownload*>(std::calloc(static_cast<std::size_t>(n), sizeof(TextureDownload)));
    if (!BX_Textures || !BX_TextureDownloads) {
        std::free(BX_Textures);
        std::free(BX_TextureDownloads);
        BX_Textures = nullptr;
        BX_TextureDownloads = nullptr;
        return;
    }
    BX_TextureCount = n;
}

std::int32_t BX_AddTexture(const char* name, IndexedImage* image)
{
    if (!name)
        return BX_ERROR_TEXTURE_LOAD;
    const std::int32_t k = ClaimSlot(name);
    if (k < 0)
        return k;
    if (image)
        BX_ConvertTexture(k, image);
    return k;
}

std::int32_t BX_FindTexture(const char* name)
{
    if (!name)
        return BX_ERROR_TEXTURE_NOT_FOUND;
    for (std::int32_t k = 0; k < BX_TextureCount; ++k)
        if (BX_Textures[k].name && std::strcmp(BX_Textures[k].name, name) == 0)
            return k;
    return BX_ERROR_TEXTURE_NOT_FOUND;
}

std::int32_t BX_ImageFileType(const char* fileName)
{
    char ext[8];
    if (!fileName || !Extension(fileName, ext))
        return BX_IMAGEFILE_UNKNOWN;
    static const struct {
        const char* ext;
        std::int32_t type;
    } kTypes[] = {{".PCX", BX_IMAGEFILE_PCX}, {".BLK", BX_IMAGEFILE_BLK}, {".PAK", BX_IMAGEFILE_PAK},
                  {".LBM", BX_IMAGEFILE_LBM}, {".IFF", BX_IMAGEFILE_LBM}, {".BMP", BX_IMAGEFILE_BMP},
                  {".3DF", BX_IMAGEFILE_3DF}};
    for (const auto& t : kTypes)
        if (std::strcmp(ext, t.ext) == 0)
            return t.type;
    return BX_IMAGEFILE_UNKNOWN;
}

std::int32_t BX_LoadTexture(const char* fileName)
{
    if (!fileName)
        return BX_ERROR_TEXTURE_LOAD;
    if (BX_FindTexture(fileName) >= 0)
        return BX_ERROR_TEXTURE_LOADED;

    const char* prefix = BX_TexturePath ? BX_TexturePath : "";
    if (std::strlen(prefix) + std::strlen(fileName) >= BX_TEXTURE_PATH_SIZE)
        return BX_ERROR_TEXTURE_LOAD;
    char path[BX_TEXTURE_PATH_SIZE];
    std::snprintf(path, sizeof path, "%s%s", prefix, fileName);

    // Entries a file does not supply keep the current palette's.
    Palette palette = BX_CurrentPalette;
    IndexedImage* image = nullptr;
    bool withPalette = false;
    switch (BX_ImageFileType(path)) {
    case BX_IMAGEFILE_PCX:
        BX_Log(path, "Loading PCX");
        image = BX_LoadPCX(path, &palette);
        withPalette = true;
        break;
    case BX_IMAGEFILE_BLK:
        BX_Log(path, "Loading BLK");
        image = BX_LoadBLK(path);
        break;
    case BX_IMAGEFILE_PAK:
        BX_Log(path, "Loading PAK");
        image = BX_LoadPAK(path);
        break;
    case BX_IMAGEFILE_LBM:
        BX_Log(path, "Loading LBM");
        image = BX_LoadLBM(path, &palette);
        withPalette = true;
        break;
    case BX_IMAGEFILE_BMP:
        BX_Log(path, "Loading BMP");
        image = BX_LoadBMP(path, &palette);
        withPalette = true;
        break;
    case BX_IMAGEFILE_3DF:
        BX_Log(path, "Loading 3DF");
        return BX_Load3DF(fileName, path);
    default:
        break;
    }
    if (image && withPalette && BX_UseImagePalette)
        BX_CurrentPalette = palette;

    const std::int32_t k = BX_AddTexture(fileName, image);
    if (k < 0)
        BX_FreeImage(image);
    return k;
}

namespace {

// A 3DF texture that cannot be had is fatal: its line on the standard error
// stream; then BX_FatalHandler, when set, gets the same text (the texels are
// freed first, since it may unwind); else Glide is shut down and the process
// ends with exit code -1.
[[noreturn]] void Fail3DF(const char* format, const char* path, void* texels)
{
    char line[320];
    std::snprintf(line, sizeof line, format, path);
    std::fprintf(stderr, "%s\n", line);
    std::free(texels);
    if (BX_FatalHandler != nullptr)
        BX_FatalHandler(line, "BX_LoadTexture");
    grGlideShutdown();
    std::exit(-1);
}

} // namespace

std::int32_t BX_Load3DF(const char* name, const char* path)
{
    if (!name || !path)
        return BX_ERROR_TEXTURE_LOAD;
    const std::int32_t k = ClaimSlot(name);
    if (k < 0)
        return k;
    TextureSlot& slot = BX_Textures[k];
    TextureDownload& download = BX_TextureDownloads[k];

    // Only regular files are read: a FIFO or device under a texture's name
    // in a model folder must not block the reader.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return k; // a named slot without a texture
    Gu3dfInfo info;
    std::memset(&info, 0, sizeof info);
    if (!gu3dfGetInfo(path, &info)) {
        BX_LogDamage(path, "3DF file", "bad header: it does not read as a 3DF texture header");
        return k;
    }

    info.data = std::malloc(info.mem_required ? info.mem_required : 1);
    if (!info.data)
        Fail3DF("Couldn't allocate memory for %s.", path, nullptr);
    if (!gu3dfLoad(path, &info)) {
        BX_LogDamage(path, "3DF file", "its texels do not read after a good header");
        Fail3DF("Couldn't load texture file %s.", path, info.data);
    }
    Gu3dfInfo* description = static_cast<Gu3dfInfo*>(std::malloc(sizeof(Gu3dfInfo)));
    if (!description) {
        std::free(info.data);
        return k; // no room for the description: a named slot without a texture
    }
    *description = info;
    download.description = description;
    download.sourceinfo.smallLod = info.header.small_lod;
    download.sourceinfo.largeLod = info.header.large_lod;
    download.sourceinfo.aspectRatio = info.header.aspect_ratio;
    download.sourceinfo.format = info.header.format;
    download.sourceinfo.data = info.data;
    slot.data = info.data;
    // Palette textures carry their palette in the file: bind downloads it.
    if (info.header.format == GR_TEXFMT_P_8 || info.header.format == GR_TEXFMT_AP_88)
        slot.glidepalette = &description->table.palette;

    slot.width = static_cast<std::int32_t>(info.header.width);
    slot.height = static_cast<std::int32_t>(info.header.height);
    BX_AspectScales(info.header.aspect_ratio, &slot.sscale, &slot.tscale);
    slot.memorysize = grTexTextureMemRequired(GR_MIPMAPLEVELMASK_BOTH, &download.sourceinfo);
    slot.resident = 0;
    if (BX_Hooks.downloadTexture)
        BX_Hooks.downloadTexture(k, 0);
    return k;
}

void BX_FreeTextures()
{
    // Highest slot first, so that the lower slots a borrower compares its
    // Glide palette with are still intact.
    for (std::int32_t k = BX_TextureCount - 1; k >= 0; --k)
        if (BX_Textures[k].name)
            ReleaseSlot(k);
    std::free(BX_Textures);
    std::free(BX_TextureDownloads);
    BX_Textures = nullptr;
    BX_TextureDownloads = nullptr;
    BX_TextureCount = 0;
    BX_ForgetTexturePalette();
    guTexMemReset();
}

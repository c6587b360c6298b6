// bx_iff.cpp: the IFF reader for "ILBM" (bit planes) and "PBM " (chunky bytes)
// pictures, uncompressed or ByteRun1, files ".LBM" and ".IFF".
//
// Layout read (big-endian): "FORM", "LIST" or "CAT ", a 32-bit size (skipped),
// the form type, then chunks of 4-byte id, 32-bit size and data padded to even
// length. BMHD: width at 0, height at 2, planes at 8, masking at 9, compression
// at 10. CMAP: R, G, B triples into the palette from entry 0 (at most 768
// bytes, the rest skipped; entries not supplied keep the caller's values).
// BODY: height rows of row bytes each; reading ends with it. Other chunks are
// skipped.
//
// Row bytes: "ILBM" has planes lines of L = ((width + 15) / 16) * 2 bytes (one
// more line when masking is 1, a mask plane that is read and ignored); other
// form types have width bytes. ILBM, and PBM with fewer than 8 planes, are
// turned from planes to indices (plane j gives bit j); otherwise the row's
// bytes are the pixels. More than 8 planes cannot be indices: null. Every row
// must decode to exactly its row bytes, else null; bits of plane lines beyond
// a PBM row's bytes read as 0. A damaged file (bad header, a chunk past the end
// of the file, a BODY that does not decode) is named in the engine's log.
#include "texture/bx_image.h"
#include "texture/bx_imagefile.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr uint32_t IdOf(const char (&text)[5])
{
    return (static_cast<uint32_t>(static_cast<uint8_t>(text[0])) << 24) |
           (static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 8) | static_cast<uint8_t>(text[3]);
}

constexpr uint32_t ID_FORM = IdOf("FORM");
constexpr uint32_t ID_LIST = IdOf("LIST");
constexpr uint32_t ID_CAT = IdOf("CAT ");
constexpr uint32_t ID_ILBM = IdOf("ILBM");
constexpr uint32_t ID_PBM = IdOf("PBM ");
constexpr uint32_t ID_BMHD = IdOf("BMHD");
constexpr uint32_t ID_CMAP = IdOf("CMAP");
constexpr uint32_t ID_BODY = IdOf("BODY");

constexpr uint32_t BMHD_SIZE = 20;
constexpr int MAX_PLANES = 8;
constexpr int MASK_PLANE = 1; // BMHD masking value of an interleaved mask plane
constexpr char IFF_KIND[] = "IFF file";

long long Bytes(int64_t n) { return static_cast<long long>(n); }

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

// What the BMHD said, for the BODY.
struct PictureHeader {
    bool present = false;
    int32_t width = 0;
    int32_t height = 0;
    int planes = 0;
    int masking = 0;
    bool compressed = false;
};

// Plane line length in bytes: each plane's line is padded to 16 bits.
int64_t PlaneLine(int32_t width) { return ((static_cast<int64_t>(width) + 15) / 16) * 2; }

// Reads one row of rowbytes into row, ByteRun1-decoded when compressed. False
// unless exactly rowbytes came out (a run past the row's end is an error).
bool ReadRow(ImageFile& file, uint8_t* row, int64_t rowbytes, bool compressed)
{
    if (!compressed)
        return file.ReadAll(row, static_cast<size_t>(rowbytes));
    int64_t produced = 0;
    while (produced < rowbytes) {
        const int control = file.Byte();
        if (control < 0)
            return false;
        if (control < 128) { // copy the next control + 1 bytes
            const int64_t n = control + 1;
            if (produced + n > rowbytes || !file.ReadAll(row + produced, static_cast<size_t>(n)))
                return false;
            produced += n;
        } else if (control > 128) { // repeat the next byte 257 - control times
            const int64_t n = 257 - control;
            const int value = file.Byte();
            if (value < 0 || produced + n > rowbytes)
                return false;
            std::memset(row + produced, value, static_cast<size_t>(n));
            produced += n;
        }
    }
    return true;
}

// Fewest file bytes that rowbytes can be coded in: a ByteRun1 run gives at most
// 128 bytes for 2.
int64_t SmallestRow(int64_t rowbytes, bool compressed)
{
    return compressed ? (rowbytes + 127) / 128 * 2 : rowbytes;
}

// Byte k of kSpread[b] is bit 7 - k of b: one plane byte's bits for its eight pixels.
constexpr auto kSpread = [] {
    std::array<uint64_t, 256> spread{};
    for (int b = 0; b < 256; ++b)
        for (int k = 0; k < 8; ++k)
            spread[b] |= static_cast<uint64_t>((b >> (7 - k)) & 1) << (8 * k);
    return spread;
}();

// Plane j's bit for x (bit 7 - x mod 8 of byte x / 8 of line j) gives 2^j.
// Eight pixels at a time: plane j's spread byte shifted by j is bit j of
// each of the eight indices.
void PlanesToIndices(const uint8_t* row, uint8_t* out, int32_t width, int planes, int64_t line)
{
    for (int32_t x = 0; x < width; x += 8) {
        uint64_t indices = 0;
        for (int j = 0; j < planes; ++j)
            indices |= kSpread[row[j * line + (x >> 3)]] << j;
        const uint8_t group[8] = {
            static_cast<uint8_t>(indices),       static_cast<uint8_t>(indices >> 8),
            static_cast<uint8_t>(indices >> 16), static_cast<uint8_t>(indices >> 24),
            static_cast<uint8_t>(indices >> 32), static_cast<uint8_t>(indices >> 40),
            static_cast<uint8_t>(indices >> 48), static_cast<uint8_t>(indices >> 56)};
        std::memcpy(out + x, group, static_cast<size_t>(std::min<int32_t>(8, width - x)));
    }
}

IndexedImage* ReadBody(const char* path, ImageFile& file, const PictureHeader& picture, uint32_t formtype)
{
    if (!picture.present) {
        BX_LogDamage(path, IFF_KIND, "its BODY at byte %lld comes without a BMHD chunk", Bytes(file.Position() - 8));
        return nullptr;
    }
    if (picture.planes > MAX_PLANES) {
        BX_LogDamage(path, IFF_KIND, "bad header: %d planes (at most 8 are read)", picture.planes);
        return nullptr;
    }
    const bool ilbm = formtype == ID_ILBM;
    const bool planar = ilbm || (formtype == ID_PBM && picture.planes < 8);
    const int64_t line = PlaneLine(picture.width);
    int64_t rowbytes = picture.width;
    if (ilbm)
        rowbytes = (picture.planes + (picture.masking == MASK_PLANE ? 1 : 0)) * line;
    // A picture the rest of the file cannot hold would fail at a short row anyway.
    if (picture.width < 1 || picture.height < 1) {
        BX_LogDamage(path, IFF_KIND, "bad header: a picture of %d x %d", picture.width, picture.height);
        return nullptr;
    }
    if (SmallestRow(rowbytes, picture.compressed) * picture.height > file.Left()) {
        BX_LogDamage(path, IFF_KIND, "truncated at byte %lld: its BODY of %d rows of %lld bytes needs at least %lld more",
                     Bytes(file.Size()), picture.height, Bytes(rowbytes),
                     Bytes(SmallestRow(rowbytes, picture.compressed) * picture.height));
        return nullptr;
    }
    IndexedImage* image = BX_NewImage(picture.width, picture.height);
    if (image == nullptr) {
        BX_LogDamage(path, IFF_KIND, "bad header: a picture of %d x %d", picture.width, picture.height);
        return nullptr;
    }
    const int64_t buffer = planar ? std::max(rowbytes, picture.planes * line) : rowbytes;
    std::unique_ptr<uint8_t, FreeDeleter> row(static_cast<uint8_t*>(std::calloc(static_cast<size_t>(std::max<int64_t>(buffer, 1)), 1)));
    if (row == nullptr) {
        BX_FreeImage(image);
        return nullptr;
    }
    uint8_t* pixels = BX_ImagePixels(image);
    for (int32_t y = 0; y < picture.height; ++y) {
        if (!ReadRow(file, row.get(), rowbytes, picture.compressed)) {
            BX_LogDamage(path, IFF_KIND, "row %d of %d of its BODY does not decode to its %lld bytes (at byte %lld)", y,
                         picture.height, Bytes(rowbytes), Bytes(file.Position()));
            BX_FreeImage(image);
            return nullptr;
        }
        uint8_t* out = pixels + static_cast<int64_t>(y) * picture.width;
        if (planar)
            PlanesToIndices(row.get(), out, picture.width, picture.planes, line);
        else
            std::memcpy(out, row.get(), static_cast<size_t>(picture.width));
    }
    return image;
}

bool ReadCmap(ImageFile& file, Palette* palette, uint32_t size)
{
    uint8_t colours[sizeof(Palette)];
    const uint32_t take = std::min<uint32_t>(size, sizeof colours);
    if (!file.ReadAll(colours, take))
        return false;
    BX_StoreColours(palette, colours, take);
    return file.Skip(static_cast<uint64_t>(size) - take + (size & 1));
}

bool ReadBmhd(ImageFile& file, PictureHeader& picture, uint32_t size)
{
    uint8_t bmhd[BMHD_SIZE];
    if (size < BMHD_SIZE || !file.ReadAll(bmhd, sizeof bmhd))
        return false;
    picture.present = true;
    picture.width = static_cast<int16_t>(BX_ReadBE16(bmhd));
    picture.height = static_cast<int16_t>(BX_ReadBE16(bmhd + 2));
    picture.planes = bmhd[8];
    picture.masking = bmhd[9];
    picture.compressed = bmhd[10] != 0;
    return file.Skip(static_cast<uint64_t>(size) - BMHD_SIZE + (size & 1));
}

} // namespace

IndexedImage* BX_LoadLBM(const char* path, Palette* palette)
{
    ImageFile file(path);
    if (!file.IsOpen())
        return nullptr;
    uint8_t top[12];
    if (!file.ReadAll(top, sizeof top)) {
        BX_LogDamage(path, IFF_KIND, "truncated at byte %lld of its 12-byte header", Bytes(file.Size()));
        return nullptr;
    }
    const uint32_t group = BX_ReadBE32(top);
    if (group != ID_FORM && group != ID_LIST && group != ID_CAT) {
        BX_LogDamage(path, IFF_KIND, "bad header: it does not start with FORM, LIST or CAT");
        return nullptr;
    }
    const uint32_t formtype = BX_ReadBE32(top + 8);
    PictureHeader picture;
    for (;;) {
        uint8_t head[8];
        const int64_t at = file.Position();
        if (!file.ReadAll(head, sizeof head)) {
            BX_LogDamage(path, IFF_KIND, "truncated at byte %lld before a BODY chunk", Bytes(file.Size()));
            return nullptr;
        }
        const uint32_t id = BX_ReadBE32(head);
        const uint32_t size = BX_ReadBE32(head + 4);
        bool ok = true;
        if (id == ID_BMHD)
            ok = ReadBmhd(file, picture, size);
        else if (id == ID_CMAP)
            ok = ReadCmap(file, palette, size);
        else if (id == ID_BODY)
            return ReadBody(path, file, picture, formtype);
        else
            ok = file.Skip(static_cast<uint64_t>(size) + (size & 1));
        if (!ok && id == ID_BMHD && size < BMHD_SIZE) {
            BX_LogDamage(path, IFF_KIND, "bad header: its BMHD chunk at byte %lld holds %u bytes, not 20", Bytes(at), size);
            return nullptr;
        }
        if (!ok) {
            char name[5] = {};
            for (int i = 0; i < 4; ++i)
                name[i] = head[i] >= ' ' && head[i] <= '~' ? static_cast<char>(head[i]) : '?';
            BX_LogDamage(path, IFF_KIND, "chunk \"%s\" at byte %lld of %u bytes passes the end of the file at byte %lld",
                         name, Bytes(at), size, Bytes(file.Size()));
            return nullptr;
        }
        if (file.Left() <= 0) {
            BX_LogDamage(path, IFF_KIND, "truncated at byte %lld before a BODY chunk", Bytes(file.Size()));
            return nullptr;
        }
    }
}

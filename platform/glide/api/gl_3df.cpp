// api/gl_3df.cpp: the 3DF texture file reader (gu3dfGetInfo, gu3dfLoad). File
// format only; it never touches the board.
//
// A 3DF file is a text header of four lines, each ending in '\n' (a '\r'
// before it is allowed), then binary data:
//   "3df v<version>"                 e.g. "3df v1.1"
//   <format name>                    compared without case: i8, a8, ai44, yiq,
//                                    rgb332, rgb565, argb8332, argb1555,
//                                    ayiq8422, argb4444, ai88, p8, ap88
//   "lod range: <small> <large>"     level sizes in texels, powers of two 1..256
//   "aspect ratio: <w> <h>"          8 1, 4 1, 2 1, 1 1, 1 2, 1 4 or 1 8
// then, for yiq and ayiq8422, the NCC table: 16 Y, 12 I and 12 Q values as
// big-endian 16-bit words (I and Q signed, four entries of r, g, b each); for
// p8 and ap88 a palette of 256 big-endian 32-bit 0x00RRGGBB entries; then the
// texels of every level from large to small, 16-bit texels big-endian.
//
// gu3dfGetInfo reads the header; gu3dfLoad reads the whole file into
// info->data, which the caller allocated with info->mem_required bytes (the
// value gu3dfGetInfo gave). Both return false for a missing, malformed or
// truncated file and never read past the end of the file or write past
// mem_required bytes of info->data. Trailing bytes after the texels are
// ignored.
#include "board/gl_texlayout.h"
#include "host/gl_host.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr size_t kHeaderLimit = 1024;   // the four header lines fit in this many bytes

struct FormatName {
    const char* name;
    int32_t format;
};
constexpr FormatName kFormatNames[] = {
    {"i8", GR_TEXFMT_INTENSITY_8},  {"a8", GR_TEXFMT_ALPHA_8},         {"ai44", GR_TEXFMT_ALPHA_INTENSITY_44},
    {"yiq", GR_TEXFMT_YIQ_422},     {"rgb332", GR_TEXFMT_RGB_332},     {"rgb565", GR_TEXFMT_RGB_565},
    {"argb8332", GR_TEXFMT_ARGB_8332}, {"argb1555", GR_TEXFMT_ARGB_1555}, {"ayiq8422", GR_TEXFMT_AYIQ_8422},
    {"argb4444", GR_TEXFMT_ARGB_4444}, {"ai88", GR_TEXFMT_ALPHA_INTENSITY_88}, {"p8", GR_TEXFMT_P_8},
    {"ap88", GR_TEXFMT_AP_88},
};

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

struct Header {
    Gu3dfHeader header{};
    long data_offset = 0;     // first byte after the header lines
};

bool SameNoCase(const std::string& a, const char* b)
{
    if (a.size() != std::strlen(b)) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

std::string Trim(const std::string& s)
{
    size_t begin = 0, end = s.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(s[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(s[end - 1]))) --end;
    return s.substr(begin, end - begin);
}

// "<prefix> <a> <b>" with the prefix compared without case; a and b decimal.
bool ParsePair(const std::string& line, const char* prefix, int& a, int& b)
{
    const size_t n = std::strlen(prefix);
    if (line.size() < n || !SameNoCase(line.substr(0, n), prefix)) return false;
    const std::string rest = line.substr(n);
    char extra = 0;
    return std::sscanf(rest.c_str(), " %d %d %c", &a, &b, &extra) == 2;
}

int32_t LodOfSize(int size)
{
    for (int32_t lod = GR_LOD_256; lod <= GR_LOD_1; ++lod)
        if ((256 >> lod) == size) return lod;
    return -1;
}

int32_t AspectOf(int w, int h)
{
    const int pairs[7][2] = {{8, 1}, {4, 1}, {2, 1}, {1, 1}, {1, 2}, {1, 4}, {1, 8}};
    for (int32_t a = 0; a < 7; ++a)
        if (pairs[a][0] == w && pairs[a][1] == h) return a;
    return -1;
}

bool ReadHeader(FILE* f, Header& out)
{
    char buffer[kHeaderLimit];
    const size_t got = std::fread(buffer, 1, sizeof buffer, f);
    std::string lines[4];
    size_t at = 0;
    for (std::string& line : lines) {
        const void* nl = std::memchr(buffer + at, '\n', got - at);
        if (!nl) return false;
        const size_t end = size_t(static_cast<const char*>(nl) - buffer);
        line.assign(buffer + at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        at = end + 1;
    }
    const std::string version = Trim(lines[0]);
    if (version.size() <= 5 || !SameNoCase(version.substr(0, 5), "3df v")) return false;

    const std::string name = Trim(lines[1]);
    int32_t format = -1;
    for (const FormatName& f : kFormatNames)
        if (SameNoCase(name, f.name)) format = f.format;
    int small_size = 0, large_size = 0, aw = 0, ah = 0;
    if (format < 0 || !ParsePair(Trim(lines[2]), "lod range:", small_size, large_size) ||
        !ParsePair(Trim(lines[3]), "aspect ratio:", aw, ah))
        return false;
    const int32_t small_lod = LodOfSize(small_size), large_lod = LodOfSize(large_size), aspect = AspectOf(aw, ah);
    if (small_lod < 0 || large_lod < 0 || aspect < 0 || !GL_ValidTexLayout(small_lod, large_lod, aspect, format))
        return false;
    const GLLevelSize size = GL_LevelSize(large_lod, aspect);
    out.header.width = FxU32(size.width);
    out.header.height = FxU32(size.height);
    out.header.small_lod = small_lod;
    out.header.large_lod = large_lod;
    out.header.aspect_ratio = aspect;
    out.header.format = format;
    out.data_offset = long(at);
    return true;
}

bool OpenWithHeader(const char* filename, File& file, Header& header)
{
    if (!filename) return false;
    file.reset(std::fopen(filename, "rb"));
    return file && ReadHeader(file.get(), header);
}

uint32_t ReadBigEndian(const uint8_t* p, size_t bytes)
{
    uint32_t v = 0;
    for (size_t i = 0; i < bytes; ++i) v = v << 8 | p[i];
    return v;
}

bool ReadNcc(FILE* f, GuNccTable& t)
{
    uint8_t raw[80];
    if (std::fread(raw, 1, sizeof raw, f) != sizeof raw) return false;
    for (int i = 0; i < 16; ++i) t.yRGB[i] = uint8_t(ReadBigEndian(raw + 2 * i, 2) & 0xFFu);
    for (int i = 0; i < 12; ++i) {
        t.iRGB[i / 3][i % 3] = int16_t(ReadBigEndian(raw + 32 + 2 * i, 2));
        t.qRGB[i / 3][i % 3] = int16_t(ReadBigEndian(raw + 56 + 2 * i, 2));
    }
    // The board's register form of the same table.
    for (int i = 0; i < 4; ++i) {
        t.packed_data[i] = uint32_t(t.yRGB[4 * i]) | uint32_t(t.yRGB[4 * i + 1]) << 8 |
                           uint32_t(t.yRGB[4 * i + 2]) << 16 | uint32_t(t.yRGB[4 * i + 3]) << 24;
        const auto pack = [](const FxI16 (&c)[3]) {
            return (uint32_t(c[0]) & 0x1FFu) << 18 | (uint32_t(c[1]) & 0x1FFu) << 9 | (uint32_t(c[2]) & 0x1FFu);
        };
        t.packed_data[4 + i] = pack(t.iRGB[i]);
        t.packed_data[8 + i] = pack(t.qRGB[i]);
    }
    return true;
}

bool ReadPalette(FILE* f, GuTexPalette& p)
{
    uint8_t raw[1024];
    if (std::fread(raw, 1, sizeof raw, f) != sizeof raw) return false;
    for (int i = 0; i < 256; ++i) p.data[i] = ReadBigEndian(raw + 4 * i, 4);
    return true;
}

} // namespace

extern "C" {

FxBool FX_CALL gu3dfGetInfo(const char* filename, Gu3dfInfo* info)
{
    File file;
    Header h;
    FxBool result = FXFALSE;
    if (info && OpenWithHeader(filename, file, h)) {
        info->header = h.header;
        info->mem_required = GL_TextureMemRequired(h.header.small_lod, h.header.large_lod, h.header.aspect_ratio,
                                                   h.header.format, GR_MIPMAPLEVELMASK_BOTH);
        result = FXTRUE;
    }
    if (GL_Tracing())
        GL_TraceLine("gu3dfGetInfo(\"%s\", %s) -> %d", filename ? filename : "", GL_PointerText(info).text, result);
    return result;
}

FxBool FX_CALL gu3dfLoad(const char* filename, Gu3dfInfo* info)
{
    File file;
    Header h;
    bool ok = info && info->data && OpenWithHeader(filename, file, h);
    uint32_t bytes = 0;
    if (ok) {
        const Gu3dfHeader& hd = h.header;
        bytes = GL_TextureBytes(hd.small_lod, hd.large_lod, hd.aspect_ratio, hd.format, GR_MIPMAPLEVELMASK_BOTH);
        ok = bytes <= info->mem_required && std::fseek(file.get(), h.data_offset, SEEK_SET) == 0;
    }
    if (ok) {
        info->header = h.header;
        const int32_t format = h.header.format;
        if (format == GR_TEXFMT_YIQ_422 || format == GR_TEXFMT_AYIQ_8422)
            ok = ReadNcc(file.get(), info->table.nccTable);
        else if (format == GR_TEXFMT_P_8 || format == GR_TEXFMT_AP_88)
            ok = ReadPalette(file.get(), info->table.palette);
    }
    if (ok) {
        uint8_t* data = static_cast<uint8_t*>(info->data);
        ok = std::fread(data, 1, bytes, file.get()) == bytes;
        if (ok && GL_TexelBytes(h.header.format) == 2) {
            for (uint32_t i = 0; i + 1 < bytes; i += 2) {
                const uint16_t v = uint16_t(data[i] << 8 | data[i + 1]);
                std::memcpy(data + i, &v, 2);
            }
        }
    }
    const FxBool result = ok ? FXTRUE : FXFALSE;
    if (GL_Tracing())
        GL_TraceLine("gu3dfLoad(\"%s\", %s) -> %d", filename ? filename : "", GL_PointerText(info).text, result);
    return result;
}

} // extern "C"

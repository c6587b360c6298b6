// 3DF texture files on the software Glide board: gu3dfGetInfo and gu3dfLoad
// on files made by our writer in every format, and malformed or truncated
// files, which must be refused without reading or writing out of bounds.
#include "glide_test.h"

#include "../../platform/glide/tools/gu3df_writer.h"

#include <cstring>
#include <random>

namespace {

using namespace glide_test;

// Pairs the format name that the writer puts into the header with the Glide constant that
// gu3dfGetInfo must report for it.
struct Format {
    const char* name;
    GrTextureFormat_t format;
};
const Format kFormats[] = {
    {"i8", GR_TEXFMT_INTENSITY_8},       {"a8", GR_TEXFMT_ALPHA_8},         {"ai44", GR_TEXFMT_ALPHA_INTENSITY_44},
    {"yiq", GR_TEXFMT_YIQ_422},          {"rgb332", GR_TEXFMT_RGB_332},     {"rgb565", GR_TEXFMT_RGB_565},
    {"argb8332", GR_TEXFMT_ARGB_8332},   {"argb1555", GR_TEXFMT_ARGB_1555}, {"ayiq8422", GR_TEXFMT_AYIQ_8422},
    {"argb4444", GR_TEXFMT_ARGB_4444},   {"ai88", GR_TEXFMT_ALPHA_INTENSITY_88}, {"p8", GR_TEXFMT_P_8},
    {"ap88", GR_TEXFMT_AP_88},
};

// An 8 x 4 texture (aspect 2:1) with levels 8, 4, 2 and 1 texels wide.
gu3df::Texture Sample(const std::string& name, uint32_t seed)
{
    // The generator's output is fixed by its seed, so a failing texel or table entry comes out the
    // same on the next run.
    std::mt19937 rng(seed);
    gu3df::Texture t;
    t.format_name = name;
    t.small_size = 1;
    t.large_size = 8;
    t.aspect_w = 2;
    t.aspect_h = 1;
    // One array holds the whole mipmap chain: 8 x 4, 4 x 2, 2 x 1 and 1 x 1, which is 32 + 8 + 2 +
    // 1 = 43 texels.
    t.texels.resize(size_t(gu3df::ChainTexels(1, 8, 2, 1)));
    // Formats of one byte per texel keep their value below 256, because the read-back test
    // compares this 16-bit entry with a single loaded byte.
    for (uint16_t& v : t.texels) v = uint16_t(gu3df::IsWideFormat(name) ? rng() : rng() & 0xFF);
    if (name == "yiq" || name == "ayiq8422") {
        t.ncc.resize(40);
        for (int i = 0; i < 16; ++i) t.ncc[size_t(i)] = uint16_t(rng() & 0xFF);
        for (int i = 16; i < 40; ++i) t.ncc[size_t(i)] = uint16_t(int16_t(int(rng() % 512) - 256));
    }
    if (name == "p8" || name == "ap88") {
        t.palette.resize(256);
        // Palette entries carry 24 bits of colour and leave the top byte zero; the read-back test
        // compares the full entry, so a stray top byte would fail it.
        for (uint32_t& e : t.palette) e = rng() & 0xFFFFFF;
    }
    return t;
}

class File3df : public GlideTest {};

TEST_F(File3df, EveryFormatReadsBackAsWritten)
{
    uint32_t seed = 1;
    for (const Format& f : kFormats) {
        // Each format gets a seed of its own, so data left over from the format before it cannot
        // pass for a correct load.
        const gu3df::Texture t = Sample(f.name, seed++);
        const std::string path = TempPath(std::string("every_") + f.name + ".3df");
        ASSERT_TRUE(gu3df::WriteFile(path, t));
        Gu3dfInfo info{};
        ASSERT_TRUE(gu3dfGetInfo(path.c_str(), &info)) << f.name;
        EXPECT_EQ(info.header.width, 8u) << f.name;
        EXPECT_EQ(info.header.height, 4u) << f.name;
        EXPECT_EQ(info.header.large_lod, GR_LOD_8) << f.name;
        EXPECT_EQ(info.header.small_lod, GR_LOD_1) << f.name;
        EXPECT_EQ(info.header.aspect_ratio, GR_ASPECT_2x1) << f.name;
        EXPECT_EQ(info.header.format, f.format) << f.name;
        // The size is asked of Glide for the same levels, aspect and format that the header
        // reported. No texel data is needed for that, hence the null pointer.
        GrTexInfo tex{info.header.small_lod, info.header.large_lod, info.header.aspect_ratio, info.header.format, nullptr};
        EXPECT_EQ(info.mem_required, grTexTextureMemRequired(GR_MIPMAPLEVELMASK_BOTH, &tex)) << f.name;

        // The order matters: gu3dfGetInfo supplies mem_required, the caller allocates that much
        // and sets info.data, and then gu3dfLoad fills it. The vector owns the memory and has to
        // outlive the uses of info.data.
        std::vector<uint8_t> data(info.mem_required);
        info.data = data.data();
        ASSERT_TRUE(gu3dfLoad(path.c_str(), &info)) << f.name;
        const bool wide = gu3df::IsWideFormat(f.name);
        // Runs through the levels in one pass, since the loaded chain has to keep the order of the
        // written one. Two-byte texels are copied out with memcpy because the buffer is an array
        // of bytes.
        for (size_t i = 0; i < t.texels.size(); ++i) {
            uint16_t v;
            if (wide)
                std::memcpy(&v, data.data() + 2 * i, 2);
            else
                v = data[i];
            ASSERT_EQ(v, t.texels[i]) << f.name << " texel " << i;
        }
        for (size_t i = 0; i < t.palette.size(); ++i) ASSERT_EQ(info.table.palette.data[i], t.palette[i]) << f.name << " entry " << i;
        if (!t.ncc.empty()) {
            for (int i = 0; i < 16; ++i) EXPECT_EQ(info.table.nccTable.yRGB[i], t.ncc[size_t(i)]) << f.name;
            for (int i = 0; i < 12; ++i) {
                EXPECT_EQ(info.table.nccTable.iRGB[i / 3][i % 3], int16_t(t.ncc[size_t(16 + i)])) << f.name;
                EXPECT_EQ(info.table.nccTable.qRGB[i / 3][i % 3], int16_t(t.ncc[size_t(28 + i)])) << f.name;
            }
        }
        std::remove(path.c_str());
    }
}

TEST_F(File3df, LoadedTextureDraws)
{
    gu3df::Texture t = Sample("rgb565", 5);
    // With pure red in all levels, the expected pixel does not depend on which mipmap level the
    // board picks.
    std::fill(t.texels.begin(), t.texels.end(), 0xF800);
    const std::string path = TempPath("draw.3df");
    ASSERT_TRUE(gu3df::WriteFile(path, t));
    Gu3dfInfo info{};
    ASSERT_TRUE(gu3dfGetInfo(path.c_str(), &info));
    std::vector<uint8_t> data(info.mem_required);
    info.data = data.data();
    ASSERT_TRUE(gu3dfLoad(path.c_str(), &info));
    UseTexture(info.header.small_lod, info.header.large_lod, info.header.aspect_ratio, info.header.format, info.data);
    guColorCombineFunction(GR_COLORCOMBINE_DECAL_TEXTURE);
    // The rectangle is 8 x 4 pixels and the coordinates run 0..256 by 0..128, the 2:1 shape of the
    // texture, so one texel falls on one pixel. The vertices are white, so a red pixel can only
    // have come from the texture.
    Rect(0, 0, 8, 4, 255, 255, 255, 255, 1.0f, 0, 0, 256, 128);
    EXPECT_EQ(Pixel(3, 2), 0xF800);
    std::remove(path.c_str());
}

TEST_F(File3df, HeaderSpellingsThatAreAccepted)
{
    // Between them these vary the version number, the line ends (LF and CRLF), the case of
    // keywords and format names, and the spaces around the values.
    const char* headers[] = {
        "3df v1.0\nRGB565\nlod range: 1 8\naspect ratio: 2 1\n",
        "3df v1.1\r\nArgb1555\r\nlod range: 1 8\r\naspect ratio: 2 1\r\n",
        "3DF v2\n  rgb565  \nLOD RANGE:  1  8\naspect ratio:2 1\n",
    };
    for (const char* h : headers) {
        std::vector<uint8_t> bytes(h, h + std::strlen(h));
        // The three headers name 16-bit formats, so two bytes per texel complete the chain; a
        // shorter body could make the load fail for a reason unrelated to the spelling.
        bytes.resize(bytes.size() + 2 * size_t(gu3df::ChainTexels(1, 8, 2, 1)), 0x11);
        const std::string path = TempPath("spelling.3df");
        ASSERT_TRUE(gu3df::WriteBytes(path, bytes));
        Gu3dfInfo info{};
        EXPECT_TRUE(gu3dfGetInfo(path.c_str(), &info)) << h;
        std::vector<uint8_t> data(info.mem_required);
        info.data = data.data();
        EXPECT_TRUE(gu3dfLoad(path.c_str(), &info)) << h;
        std::remove(path.c_str());
    }
}

TEST_F(File3df, MalformedHeadersAreRefused)
{
    // An 8 x 4 chain in a 16-bit format takes 43 x 2 = 86 bytes, so 200 bytes are plenty for the
    // headers with levels 1 to 8, and their refusal has to come from the header.
    const std::string texels(200, '\x22');
    const char* headers[] = {
        "",
        "3df v1.1",                                                       // no line end at all
        "3dx v1.1\nrgb565\nlod range: 1 8\naspect ratio: 2 1\n",          // not a 3DF file
        "3df v\nrgb565\nlod range: 1 8\naspect ratio: 2 1\n",             // no version
        "3df v1.1\nrgb555\nlod range: 1 8\naspect ratio: 2 1\n",          // unknown format
        "3df v1.1\nrgb565\nlod range: 1 6\naspect ratio: 2 1\n",          // not a power of two
        "3df v1.1\nrgb565\nlod range: 8 1\naspect ratio: 2 1\n",          // small above large
        "3df v1.1\nrgb565\nlod range: 1 512\naspect ratio: 2 1\n",        // too large
        "3df v1.1\nrgb565\nlod range: 1 8\naspect ratio: 3 1\n",          // no such aspect
        "3df v1.1\nrgb565\nlod range: 1 8 9\naspect ratio: 2 1\n",        // extra number
        "3df v1.1\nrgb565\nlod range: 1 8\n",                             // missing line
        "3df v1.1\nrgb565\naspect ratio: 2 1\nlod range: 1 8\n",          // lines swapped
    };
    for (const char* h : headers) {
        const std::string body = std::string(h) + texels;
        const std::string path = TempPath("bad.3df");
        ASSERT_TRUE(gu3df::WriteBytes(path, std::vector<uint8_t>(body.begin(), body.end())));
        Gu3dfInfo info{};
        EXPECT_FALSE(gu3dfGetInfo(path.c_str(), &info)) << "header: " << h;
        // The load gets a real buffer and its true size even though gu3dfGetInfo failed, so a
        // missing or small buffer cannot be what makes it refuse.
        std::vector<uint8_t> data(4096);
        info.data = data.data();
        info.mem_required = FxU32(data.size());
        EXPECT_FALSE(gu3dfLoad(path.c_str(), &info)) << "header: " << h;
        std::remove(path.c_str());
    }
    Gu3dfInfo info{};
    EXPECT_FALSE(gu3dfGetInfo(TempPath("missing.3df").c_str(), &info));
    EXPECT_FALSE(gu3dfGetInfo(nullptr, &info));
}

TEST_F(File3df, TruncatedFilesAreRefusedAndNothingIsWrittenPastTheBuffer)
{
    // The four names cover two-byte texels, a palette, an NCC table and plain one-byte texels, so
    // the cuts fall in differently built files.
    for (const char* name : {"rgb565", "p8", "yiq", "i8"}) {
        const std::vector<uint8_t> whole = gu3df::Encode(Sample(name, 9));
        for (size_t cut : {size_t(1), size_t(2), size_t(100), whole.size() / 2}) {
            // A cut as long as the file would leave nothing, and a longer one would move the end
            // iterator before the beginning.
            if (cut >= whole.size()) continue;
            const std::string path = TempPath("cut.3df");
            ASSERT_TRUE(gu3df::WriteBytes(path, std::vector<uint8_t>(whole.begin(), whole.end() - ptrdiff_t(cut))));
            Gu3dfInfo info{};
            // Either answer is accepted here, since a long cut can reach into the header. What
            // must hold is that a header which is accepted is followed by a failing load.
            const bool header = gu3dfGetInfo(path.c_str(), &info);
            if (header) {
                // The buffer is exactly mem_required bytes followed by a guard.
                std::vector<uint8_t> data(info.mem_required + 64, 0xA5);
                info.data = data.data();
                EXPECT_FALSE(gu3dfLoad(path.c_str(), &info)) << name << " cut by " << cut;
                // The load may have filled part of the buffer before it ran out of file, so the
                // check covers just the 64 guard bytes behind it.
                for (size_t i = info.mem_required; i < data.size(); ++i) ASSERT_EQ(data[i], 0xA5) << name;
            }
            std::remove(path.c_str());
        }
    }
}

TEST_F(File3df, LoadRefusesABufferSmallerThanTheTexture)
{
    const std::string path = TempPath("small_buffer.3df");
    ASSERT_TRUE(gu3df::WriteFile(path, Sample("argb4444", 3)));
    Gu3dfInfo info{};
    ASSERT_TRUE(gu3dfGetInfo(path.c_str(), &info));
    // The memory is larger than the texture, so a load that ignored the claimed size would show up
    // as changed bytes instead of damaging the heap.
    std::vector<uint8_t> data(info.mem_required + 16, 0xA5);
    info.data = data.data();
    info.mem_required = 10;   // the caller claims a smaller buffer
    EXPECT_FALSE(gu3dfLoad(path.c_str(), &info));
    // Not even the 10 bytes that were offered may change: the size has to be checked before the
    // first write.
    for (uint8_t b : data) ASSERT_EQ(b, 0xA5);
    // Now the size is sufficient and the pointer is null, so the refusal can only be due to the
    // pointer.
    info.data = nullptr;
    info.mem_required = FxU32(data.size());
    EXPECT_FALSE(gu3dfLoad(path.c_str(), &info));
    std::remove(path.c_str());
}

} // namespace

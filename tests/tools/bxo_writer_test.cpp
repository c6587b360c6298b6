// The model-file writer: byte layout of chunks and records as the engine's
// reader expects them (little-endian, packed, lengths counting the header).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "bxo_writer.h"

namespace {

// Reads with at(), so an offset past the end throws and fails the test instead of reading foreign
// memory.
uint16_t U16(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>(b.at(at) | (b.at(at + 1) << 8));
}
int32_t I32(const std::vector<uint8_t>& b, size_t at) {
    // The top byte is widened to unsigned before the shift, so that a set high bit is not shifted
    // into the sign of an int. FE FF FF FF gives -2.
    return static_cast<int32_t>(b.at(at) | (b.at(at + 1) << 8) | (b.at(at + 2) << 16) |
                                (static_cast<uint32_t>(b.at(at + 3)) << 24));
}
float F32(const std::vector<uint8_t>& b, size_t at) {
    const int32_t i = I32(b, at);
    float f;
    // Copies the bit pattern and converts nothing: 0x3F800000 becomes 1.0f.
    std::memcpy(&f, &i, 4);
    return f;
}

// Offset of the first chunk with `id` found by walking containers from
// [start, end); containers named in `into` are entered. npos when absent.
size_t Find(const std::vector<uint8_t>& b, uint16_t id, size_t start, size_t end) {
    size_t pos = start;
    // Stops when fewer than 6 bytes are left, too few for another chunk header.
    while (pos + 6 <= end) {
        const uint16_t cid = U16(b, pos);
        const size_t len = static_cast<size_t>(I32(b, pos + 2));
        // Tested before entering, so a container can itself be the chunk looked for.
        if (cid == id) return pos;
        if (cid == BX_CHUNK_FILE || cid == BX_CHUNK_MATERIALS) {
            const size_t r = Find(b, id, pos + 6, pos + len);
            if (r != std::string::npos) return r;
        } else if (cid == BX_CHUNK_GEOMETRY) {
            // Starts 4 bytes later than in the other containers because the segment count stands
            // between the geometry header and its first child.
            const size_t r = Find(b, id, pos + 10, pos + len);
            if (r != std::string::npos) return r;
        }
        // A length below 6 cannot cover its own header, and a length of 0 would keep the loop on
        // the same chunk for ever.
        if (len < 6) break;
        pos += len;
    }
    return std::string::npos;
}
size_t Find(const std::vector<uint8_t>& b, uint16_t id) { return Find(b, id, 0, b.size()); }

TEST(BxoChunkWriter, NumbersAreLittleEndianAndLengthsCountTheHeader) {
    bxo::ChunkWriter w;
    const size_t outer = w.begin(0x1234);
    w.u16(0xBEEF);
    w.i32(-2);
    w.f32(1.0f);
    w.str("ab");
    const size_t inner = w.begin(0x0042);
    w.end(inner);
    w.end(outer);
    // The outer length of 25 is 6 for the header, 2 + 4 + 4 for the numbers, 3 for "ab" with its
    // NUL and 6 for the empty inner chunk, whose own length is 6.
    const std::vector<uint8_t> expected = {0x34, 0x12, 25,   0,    0,    0, 0xEF, 0xBE, 0xFE,
                                           0xFF, 0xFF, 0xFF, 0,    0,    0x80, 0x3F, 'a', 'b',
                                           0,    0x42, 0,    6,    0,    0,    0};
    EXPECT_EQ(w.bytes(), expected);
}

// The layout tests read single fields of this model at fixed offsets. Values that differ from
// their neighbours, such as the normal 1, 2, 3 or the shades 0.5, 0.25, 0.125, make a swapped or
// shifted field show up.
bxo::ModelFile SampleModel() {
    bxo::ModelFile f;
    f.name = "sample";
    f.textures = {"wall.pcx"};
    const uint16_t m = f.material("stone", 14);
    f.materials[m].texture = 0;
    f.materials[m].colour = std::array<float, 4>{10, 20, 30, 40};
    bxo::Segment& s = f.segment("body");
    s.flags = 0x20;
    s.vertex(0, 0, 0);
    s.vertex(10, 0, 0);
    s.vertex(0, 10, 0, 1, 2, 3);
    // The uv pairs go by corner: a is (0, 0), b is (1, 0) and c is (0, 1). The material index m is
    // 0 on both sides.
    s.triangle(0, 1, 2, m).uv(0, 0, 1, 0, 0, 1).shades(0.5f, 0.25f, 0.125f).twoSided(m);
    s.restPosition(1, 2, 3);
    s.links = std::array<int32_t, 3>{-1, -1, -1};
    bxo::VectorKey k;
    k.frame = 7;
    k.flags = 0x80;
    k.value[1] = 5;
    s.positionkeys.push_back(k);
    s.rotationkeys.push_back(bxo::RotationKey{});
    bxo::Camera cam;
    cam.keys.resize(2);
    cam.keys[1].frame = 30;
    f.cameras.push_back(cam);
    return f;
}

TEST(BxoModelFile, FileChunkSpansTheWholeFile) {
    const std::vector<uint8_t> b = SampleModel().serialise();
    EXPECT_EQ(U16(b, 0), 0x0303);
    // The length counts its own header, so it equals the file size with nothing to add.
    EXPECT_EQ(static_cast<size_t>(I32(b, 2)), b.size());
}

TEST(BxoModelFile, MaterialsAndListsComeBeforeGeometry) {
    const std::vector<uint8_t> b = SampleModel().serialise();
    const size_t textures = Find(b, BX_CHUNK_TEXTURES);
    const size_t materials = Find(b, BX_CHUNK_MATERIALS);
    const size_t geometry = Find(b, BX_CHUNK_GEOMETRY);
    // Find gives npos, the largest size_t, for a missing chunk. A missing texture or material
    // chunk therefore fails the order checks below, but a missing geometry chunk would pass them
    // and needs this check.
    ASSERT_NE(geometry, std::string::npos);
    EXPECT_LT(textures, materials);
    EXPECT_LT(materials, geometry);
    EXPECT_EQ(I32(b, geometry + 6), 1) << "segment count";
    // List counts take 16 bits, so the first name starts at +8, while the segment count above
    // takes 32.
    EXPECT_EQ(U16(b, textures + 6), 1) << "texture count";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[textures + 8])), "wall.pcx");
}

TEST(BxoModelFile, PolygonRecordLayout) {
    const std::vector<uint8_t> b = SampleModel().serialise();
    const size_t c = Find(b, BX_CHUNK_POLYGONS);
    ASSERT_NE(c, std::string::npos);
    EXPECT_EQ(I32(b, c + 2), 6 + 4 + 61);
    EXPECT_EQ(I32(b, c + 6), 1);
    // Skips the 6-byte header and the 32-bit polygon count; offsets from here on are within the
    // 61-byte record.
    const size_t p = c + 10;
    EXPECT_EQ(U16(b, p + 0), 0);
    EXPECT_EQ(U16(b, p + 2), 0);
    EXPECT_EQ(I32(b, p + 4), 0);
    EXPECT_EQ(I32(b, p + 8), 1);
    EXPECT_EQ(I32(b, p + 12), 2);
    // The record keeps the three u values together and then the three v values: u at +16, +20, +24
    // and v at +28, +32, +36. Stored as pairs, +20 would hold v at a, which is 0.
    EXPECT_EQ(F32(b, p + 20), 1.0f) << "u at b";
    EXPECT_EQ(F32(b, p + 36), 1.0f) << "v at c";
    EXPECT_EQ(F32(b, p + 40), 0.5f);
    EXPECT_EQ(F32(b, p + 48), 0.125f);
    // The edges (10, 0, 0) and (0, 10, 0) have the cross product (0, 0, 100), which points along
    // +z; it is stored as a 16-bit 1024. Reversing the corner order would turn the sign.
    EXPECT_EQ(static_cast<int16_t>(U16(b, p + 56)), 1024) << "face normal z of a counter-clockwise xy triangle";
    EXPECT_EQ(b[p + 58], 6) << "front and back drawn";
}

TEST(BxoModelFile, VertexMatrixAndKeyRecordLayout) {
    const std::vector<uint8_t> b = SampleModel().serialise();
    const size_t v = Find(b, BX_CHUNK_VERTICES);
    ASSERT_NE(v, std::string::npos);
    // A vertex takes 18 bytes: three floats and three 16-bit normal parts. Vertex 2 thus starts at
    // +36 in the records, and its normal z lies 16 bytes further on.
    EXPECT_EQ(I32(b, v + 2), 6 + 4 + 3 * 18);
    EXPECT_EQ(F32(b, v + 10 + 18), 10.0f) << "x of vertex 1";
    EXPECT_EQ(static_cast<int16_t>(U16(b, v + 10 + 36 + 16)), 3) << "normal z of vertex 2";
    const size_t m = Find(b, BX_CHUNK_MATRIX);
    // 6 for the header and 64 for sixteen floats. A row is 16 bytes, so row 3 starts at 48 and its
    // third value is at 56.
    EXPECT_EQ(I32(b, m + 2), 70);
    EXPECT_EQ(F32(b, m + 6 + 48), 1.0f);
    EXPECT_EQ(F32(b, m + 6 + 56), 3.0f) << "row 3 holds the rest position";
    const size_t pk = Find(b, BX_CHUNK_POSKEYS);
    // A header, a 32-bit key count and one 102-byte key. In the key the frame comes first and the
    // flags follow at offset 4.
    EXPECT_EQ(I32(b, pk + 2), 6 + 4 + 102);
    EXPECT_EQ(I32(b, pk + 10), 7);
    EXPECT_EQ(b[pk + 14], 0x80);
    EXPECT_EQ(F32(b, pk + 10 + 30), 5.0f) << "value y at offset 30";
    const size_t rk = Find(b, BX_CHUNK_ROTKEYS);
    EXPECT_EQ(I32(b, rk + 2), 6 + 4 + 122);
    // SampleModel adds this key without setting anything, so the 1 comes from the defaults of
    // RotationKey.
    EXPECT_EQ(F32(b, rk + 10 + 38), 1.0f) << "relative w at offset 38";
}

TEST(BxoModelFile, CameraImageAndKeys) {
    const std::vector<uint8_t> b = SampleModel().serialise();
    const size_t c = Find(b, BX_CHUNK_CAMERA);
    ASSERT_NE(c, std::string::npos);
    // One 113-byte image followed by two keys of 58 bytes. SampleModel sets nothing but the keys,
    // so the position, mode flags and field of view checked below are Camera's defaults.
    EXPECT_EQ(I32(b, c + 2), 6 + 113 + 2 * 58);
    const size_t img = c + 6;
    EXPECT_EQ(F32(b, img + 12), 256.0f) << "position z";
    EXPECT_EQ(b[img + 72], 1) << "mode flags";
    EXPECT_EQ(F32(b, img + 81), 1.0471667f) << "field of view";
    EXPECT_EQ(I32(b, img + 105), 2) << "key count";
    EXPECT_EQ(I32(b, img + 113 + 58), 30) << "frame of key 1";
}

// One material has a name and a method, the other only a name. Neither has a texture or colour, so
// no chunk for these may appear, and the store chunk closes each material.
TEST(BxoModelFile, OnlyGivenMaterialFieldsAreWritten) {
    bxo::ModelFile f;
    f.material("a", 2);
    bxo::Material plain;
    plain.name = "b";
    f.materials.push_back(plain);
    const std::vector<uint8_t> b = f.serialise();
    const size_t list = Find(b, BX_CHUNK_MATERIALS);
    ASSERT_NE(list, std::string::npos);
    std::vector<uint16_t> ids;
    // Steps through the direct children by their lengths, from the end of the list's header to the
    // end of the list.
    for (size_t p = list + 6; p < list + I32(b, list + 2); p += I32(b, p + 2)) ids.push_back(U16(b, p));
    EXPECT_EQ(ids, (std::vector<uint16_t>{BX_CHUNK_MATNAME, BX_CHUNK_MATMETHOD, BX_CHUNK_MATSTORE, BX_CHUNK_MATNAME,
                                          BX_CHUNK_MATSTORE}));
}

TEST(BxoModelFile, TextureAndShadeTableNamesAreListedOnce) {
    bxo::ModelFile f;
    EXPECT_EQ(f.texture("a.pcx"), 0);
    EXPECT_EQ(f.texture("b.pcx"), 1);
    // A repeated name returns its first index and leaves the list as it was, so materials can
    // share an entry.
    EXPECT_EQ(f.texture("a.pcx"), 0);
    EXPECT_EQ(f.shadeTable("s.shd"), 0);
    EXPECT_EQ(f.textures, (std::vector<std::string>{"a.pcx", "b.pcx"}));
    EXPECT_EQ(f.shadetables.size(), 1u);
}

TEST(BxoModelFile, SaveWritesTheBytesAndReportsUnwritablePaths) {
    const std::string dir = std::string(BX_TEST_TMP);
    std::string mk = "mkdir -p '" + dir + "'";
    ASSERT_EQ(std::system(mk.c_str()), 0);
    const std::string path = dir + "/bxo_writer_save.bxo";
    const bxo::ModelFile f = SampleModel();
    std::string error;
    ASSERT_TRUE(f.save(path, &error)) << error;
    std::FILE* in = std::fopen(path.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    // One byte more than expected, so that a file with extra bytes at its end reads back longer
    // and fails the comparison.
    std::vector<uint8_t> back(f.serialise().size() + 1);
    const size_t n = std::fread(back.data(), 1, back.size(), in);
    std::fclose(in);
    back.resize(n);
    EXPECT_EQ(back, f.serialise());
    std::remove(path.c_str());
    // The parent directories do not exist, so opening must fail, and the reason must reach the
    // caller through error.
    EXPECT_FALSE(f.save(dir + "/no/such/dir/x.bxo", &error));
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}

} // namespace

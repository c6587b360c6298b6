// The model-file reader on well-formed files: every chunk, the load flags,
// the maps, the scratch material, both texture-coordinate settings, keys,
// links and cameras. Fixtures are written with the bxo writer library.
#include "modelfile_support.h"

#include <dirent.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace {

using mf::ModelFileTest;

// Counts the entries of the process's descriptor folder, or gives 0 if it can't be opened. The
// total includes the dot entries and the descriptor opendir itself holds, so only the difference
// between two calls means anything.
int OpenFiles() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d)) n++;
        closedir(d);
    }
    return n;
}

TEST_F(ModelFileTest, MissingFileAndWrongFirstChunkGiveNullAndCloseTheFile) {
    EXPECT_EQ(BX_LoadModel("no-such-file.bxo", 0), nullptr);
    EXPECT_EQ(BX_LoadModel(nullptr, 0), nullptr);
    EXPECT_EQ(BX_LoadModel(dir.c_str(), 0), nullptr) << "a directory";
    EXPECT_EQ(BX_LoadModel("/dev/zero", 0), nullptr) << "a device";
    // An empty model still serialises to a valid file, so changing the low byte of the first chunk
    // id, stored little-endian, is the only thing that makes the load fail.
    std::vector<uint8_t> b = bxo::ModelFile{}.serialise();
    b[0] = 0x04; // 0x0304
    const std::string path = Save(b);
    // Taken after Save, so the comparison covers only what the loader opens. This path matters
    // because the file has already been opened when the wrong id is found.
    const int before = OpenFiles();
    EXPECT_EQ(BX_LoadModel(path.c_str(), 0), nullptr);
    EXPECT_EQ(OpenFiles(), before) << "the file stays open";
}

// Shared fixture: "Body" has three vertices, one polygon and links to "Arm", which has a single
// vertex and no links. Several tests below change one part of it, so new values here also alter
// their expected results.
bxo::ModelFile TwoSegments() {
    bxo::ModelFile f;
    f.name = "ondrel";
    f.version = 2.5f;
    f.extra.push_back({BX_CHUNK_MODELINFO, {1, 2, 3, 4}});
    bxo::Segment& a = f.segment("Body");
    a.flags = 0x220;
    a.pivot = bxo::Vec3{1, 2, 3};
    a.restPosition(10, 20, 30);
    a.vertex(-1, -2, -3, 0, 1024, 0);
    a.vertex(4, 5, 6, 1024, 0, 0);
    a.vertex(0, 9, 0, 0, 0, -1024);
    a.triangle(0, 1, 2, 0).twoSided(0);
    // Links are segment numbers in the order first child, next sibling, third link, with -1 for
    // none. Here the first and third both point to segment 1, "Arm".
    a.links = std::array<int32_t, 3>{1, -1, 1};
    bxo::Segment& b = f.segment("Arm");
    b.flags = 0x02;
    b.vertex(7, 7, 7);
    b.links = std::array<int32_t, 3>{-1, -1, -1};
    return f;
}

TEST_F(ModelFileTest, SegmentsVerticesPolygonsAndLinksRoundTrip) {
    Model* m = Load(TwoSegments());
    mf::ExpectSafeToDraw(m, "two segments");
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->name, "ondrel");
    // The unary plus makes a temporary of the field's value. The gtest macros take their arguments
    // by reference, which can't bind to a bit-field or a packed member.
    ASSERT_EQ(+(m->segmentcount), 2);
    const Segment& a = m->segments[0];
    EXPECT_STREQ(a.name, "Body");
    EXPECT_EQ(+(a.index), 0);
    EXPECT_EQ(+(a.flags), 0x220);
    EXPECT_EQ(+(a.pivot.x), 1.0f);
    EXPECT_EQ(+(a.pivot.z), 3.0f);
    // The rest position lands in elements 12 to 14 of the local matrix, its translation part,
    // while element 15 stays 1.
    EXPECT_EQ(+(a.localmatrix.m[12]), 10.0f);
    EXPECT_EQ(+(a.localmatrix.m[14]), 30.0f);
    EXPECT_EQ(+(a.localmatrix.m[15]), 1.0f);
    ASSERT_EQ(+(a.vertexcount), 3);
    EXPECT_EQ(+(a.vertices[1].x), 4.0f);
    EXPECT_EQ(+(a.vertices[1].z), 6.0f);
    EXPECT_EQ(+(a.vertices[0].normal[1]), 1024);
    EXPECT_EQ(+(a.vertices[2].normal[2]), -1024);
    ASSERT_EQ(+(a.polygoncount), 1);
    const Polygon& p = a.polygons[0];
    EXPECT_EQ(+(p.a), &a.vertices[0]);
    EXPECT_EQ(+(p.b), &a.vertices[1]);
    EXPECT_EQ(+(p.c), &a.vertices[2]);
    // The fixture calls twoSided on this triangle, so both face bits are expected.
    EXPECT_EQ(+(p.flags), BX_FACE_FRONT | BX_FACE_BACK);
    EXPECT_EQ(+(a.firstchild), &m->segments[1]);
    EXPECT_EQ(+(a.nextsibling), nullptr);
    EXPECT_EQ(+(a.thirdlink), &m->segments[1]);
    EXPECT_EQ(+(m->segments[1].firstchild), nullptr);
    EXPECT_STREQ(m->segments[1].name, "Arm");
    EXPECT_EQ(+(m->lastkeyframe), -1) << "no key chunks";
    // Bounds over both segments as stored.
    EXPECT_EQ(+(m->box[BX_BOX_MINX]), -1.0f);
    // The greatest Y, 9, comes from Body's third vertex and the greatest Z, 7, from Arm's only
    // vertex, which beats Body's 6. Pivot and rest position are not added: with the rest position,
    // Arm's Z would still be 7 but Body's would reach 36.
    EXPECT_EQ(+(m->box[BX_BOX_MAXY]), 9.0f);
    EXPECT_EQ(+(m->box[BX_BOX_MAXZ]), 7.0f);
    BX_DeleteModel(m);
}

TEST_F(ModelFileTest, KeysAreReadAndRaiseTheLastKeyFrame) {
    bxo::ModelFile f = TwoSegments();
    bxo::RotationKey r;
    r.frame = 0;
    r.q[0] = 0.5f;
    // Both keys are copies of r, so they share the 0.5 in q[0]. Only the second one's frame is
    // then raised to 40.
    f.segments[0].rotationkeys = {r, r};
    f.segments[0].rotationkeys[1].frame = 40;
    bxo::VectorKey v;
    v.frame = 0;
    v.flags = 0x80;
    v.tension = 0.25f;
    v.value[2] = 9.0f;
    f.segments[1].positionkeys = {v};
    // v is reused, so the scale key differs from the position key only in its frame.
    v.frame = 75;
    f.segments[1].scalekeys = {v};
    Model* m = Load(f);
    ASSERT_NE(m, nullptr);
    // The maximum runs over all three key kinds and both segments: rotation gives 0 and 40,
    // position 0, scale 75.
    EXPECT_EQ(+(m->lastkeyframe), 75);
    const Segment& a = m->segments[0];
    ASSERT_EQ(+(a.rotationkeycount), 2);
    EXPECT_EQ(+(a.rotationkeys[1].frame), 40);
    EXPECT_EQ(+(a.rotationkeys[1].relative.x), 0.5f);
    // The test sets only q[0], so the 1 in w is the writer's default for a rotation key.
    EXPECT_EQ(+(a.rotationkeys[1].relative.w), 1.0f);
    const Segment& b = m->segments[1];
    ASSERT_EQ(+(b.positionkeycount), 1);
    EXPECT_EQ(+(b.positionkeys[0].flags), 0x80);
    EXPECT_EQ(+(b.positionkeys[0].tension), 0.25f);
    EXPECT_EQ(+(b.positionkeys[0].value.z), 9.0f);
    ASSERT_EQ(+(b.scalekeycount), 1);
    EXPECT_EQ(+(b.scalekeys[0].frame), 75);
    BX_DeleteModel(m);
}

// The start value -1 is also what a model without keys reports, so a model whose keys all lie
// below 0 can't be told from one with none by lastkeyframe.
TEST_F(ModelFileTest, NegativeKeyFramesCompareSigned) {
    bxo::ModelFile f = TwoSegments();
    bxo::VectorKey v;
    v.frame = -5;
    f.segments[0].positionkeys = {v};
    Model* m = Load(f);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(+(m->lastkeyframe), -1) << "-5 does not exceed the start value -1";
    BX_DeleteModel(m);
}

TEST_F(ModelFileTest, UnknownChunksArePassedOver) {
    bxo::ModelFile f = TwoSegments();
    f.extra.push_back({0x7777, {1, 2, 3}});
    // An unknown chunk between two chunks of a segment: the segment goes on.
    bxo::Segment& a = f.segments[0];
    a.extra.push_back({0x1999, {9, 9}});
    bxo::ChunkWriter w;
    w.i32(0x80);
    // A second flags chunk behind the unknown one. The expected 0x80 shows that reading went on in
    // the same segment and that the later value replaces the fixture's 0x220; combining the two
    // would give 0x2A0.
    a.extra.push_back({BX_CHUNK_SEGFLAGS, w.bytes()});
    Model* m = Load(f);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(+(m->segments[0].flags), 0x80);
    EXPECT_EQ(+(m->segments[1].vertexcount), 1);
    BX_DeleteModel(m);
}

TEST_F(ModelFileTest, AChildReachingPastItsContainerEndsThatContainerOnly) {
    // Geometry: segment 0 with flags, then a flags chunk whose length runs past
    // the geometry chunk, then another segment. After the geometry, a name.
    bxo::ChunkWriter w;
    const size_t file = w.begin(BX_CHUNK_FILE);
    const size_t geo = w.begin(BX_CHUNK_GEOMETRY);
    // The segment count stored in the geometry chunk. It decides the size of the array, so
    // segmentcount is 2 below even though the second segment chunk is never reached.
    w.i32(2);
    size_t c = w.begin(BX_CHUNK_SEGMENT);
    w.str("s0");
    w.end(c);
    // begin gives the offset of the chunk's header and end fills in its length. The offset is kept
    // in its own variable because the length is overwritten further down.
    const size_t bad = w.begin(BX_CHUNK_SEGFLAGS);
    w.i32(0x20);
    w.end(bad);
    c = w.begin(BX_CHUNK_SEGMENT);
    w.str("s1");
    w.end(c);
    w.end(geo);
    // The length follows the two-byte id, hence the offset of 2. The patch has to come after
    // end(bad), which would otherwise write the true length back. The geometry and file chunks
    // keep correct lengths, so only this child reaches too far.
    w.patchI32(bad + 2, 1000);
    c = w.begin(BX_CHUNK_MODELNAME);
    w.str("after");
    w.end(c);
    w.end(file);
    Model* m = Load(w.bytes());
    mf::ExpectSafeToDraw(m, "overlong child");
    EXPECT_STREQ(m->name, "after") << "the file chunk's list goes on";
    ASSERT_EQ(+(m->segmentcount), 2);
    EXPECT_STREQ(m->segments[0].name, "s0");
    EXPECT_EQ(+(m->segments[0].flags), 0) << "the overlong chunk is not handled";
    EXPECT_EQ(+(m->segments[1].name), nullptr) << "the geometry list ended at the overlong chunk";
    BX_DeleteModel(m);
}

TEST_F(ModelFileTest, AStringOf79CharactersIsReadWhole) {
    bxo::ModelFile f;
    // With its terminator this name takes 80 bytes. Comparing whole strings below catches a cut
    // name as well as extra characters at its end.
    f.name = std::string(79, 'q');
    Model* m = Load(f);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(std::string(m->name), f.name);
    BX_DeleteModel(m);
}

// ---- materials and the maps ----

bxo::ModelFile Textured() {
    bxo::ModelFile f;
    // Two textures, with the first material using number 1, so a correct lookup differs from a
    // field left at 0.
    f.textures = {"a.pcx", "b.pcx"};
    bxo::Material m;
    m.name = "stone";
    m.method = 14;
    m.texture = 1;
    m.baseshade = 7;
    m.shaderange = 3;
    m.shadetable = 0;
    m.envmap = std::array<uint8_t, 2>{1, 2};
    bxo::MaterialLevels lv;
    lv.distanceswitch = 5;
    lv.materials[2] = 300;
    lv.values[3] = 9;
    m.levels = lv;
    m.colour = std::array<float, 4>{10, 20, 30, 40};
    f.materials.push_back(m);
    bxo::Material second; // gives only a name and a method
    second.name = "Moss";
    second.method = 2;
    f.materials.push_back(second);
    bxo::Segment& s = f.segment("s");
    s.vertex(0, 0, 0);
    s.vertex(1, 0, 0);
    s.vertex(0, 1, 0);
    // Front material 1 and back material 0 differ, so swapped sides would show. The next triangle
    // has only a front, with material 0.
    s.triangle(0, 1, 2, 1).twoSided(0);
    s.triangle(0, 1, 2, 0);
    return f;
}

TEST_F(ModelFileTest, MaterialsAreStoredUpperCasedWithEveryField) {
    // Occupies table entry 0 so that the file's materials 0 and 1 land in entries 1 and 2; with an
    // empty table, mapped and unmapped numbers would look alike. The material is static so that
    // the pointer is still valid after the lambda returns.
    BX_AddMaterial([] {
        static Material taken{};
        std::strcpy(taken.name, "TAKEN");
        return &taken;
    }());
    Model* m = Load(Textured());
    ASSERT_NE(m, nullptr);
    // Counts the materials stored from this file, not the entry that was taken beforehand.
    EXPECT_EQ(BX_ModelLoad.storedmaterials, 2);
    EXPECT_EQ(BX_ModelLoad.materialmap[0], 1);
    EXPECT_EQ(BX_ModelLoad.materialmap[1], 2);
    EXPECT_EQ(BX_ModelLoad.texturemap[0], 0);
    EXPECT_EQ(BX_ModelLoad.texturemap[1], 1);
    const Material& stone = BX_Materials[1];
    EXPECT_STREQ(stone.name, "STONE");
    EXPECT_EQ(+(stone.rendermethod), 14);
    EXPECT_EQ(+(stone.texture), 1) << "file texture 1 through the texture map";
    EXPECT_EQ(+(stone.baseshade), 7);
    EXPECT_EQ(+(stone.shaderange), 3);
    EXPECT_EQ(+(stone.envmapping), 1);
    EXPECT_EQ(+(stone.envmapmode), 2);
    EXPECT_EQ(+(stone.distanceswitch), 5);
    EXPECT_EQ(+(stone.levelmaterials[2]), 300);
    EXPECT_EQ(+(stone.levelvalues[3]), 9);
    EXPECT_EQ(+(stone.colour[2]), 30.0f);
    EXPECT_EQ(+(stone.alpha), 40.0f);
    // The second material keeps every field it does not give from the first.
    const Material& moss = BX_Materials[2];
    EXPECT_STREQ(moss.name, "MOSS");
    EXPECT_EQ(+(moss.rendermethod), 2);
    EXPECT_EQ(+(moss.texture), 1) << "the same file texture as the previous material";
    EXPECT_EQ(+(moss.shaderange), 3);
    EXPECT_EQ(+(moss.colour[0]), 10.0f);
    EXPECT_EQ(+(moss.alpha), 40.0f);
    // Polygons are mapped through the material map.
    EXPECT_EQ(+(m->segments[0].polygons[0].frontmaterial), 2);
    // The back side names file material 0, which the map turns into entry 1. The front side names
    // file material 1 and becomes entry 2.
    EXPECT_EQ(+(m->segments[0].polygons[0].backmaterial), 1);
    EXPECT_EQ(+(m->segments[0].polygons[1].frontmaterial), 1);
    BX_DeleteModel(m);
}

TEST_F(ModelFileTest, FirstMaterialOfAListStartsWhiteAndOpaqueWithZeroFields) {
    bxo::ModelFile f;
    f.material("plain", 3);
    Model* m = Load(f);
    ASSERT_NE(m, nullptr);
    const Material& p = BX_Materials[0];
    EXPECT_STREQ(p.name, "PLAIN");
    // These are the starting values of the scratch material. Later materials in a list start from
    // their predecessor instead, so this state can be seen only on the first.
    EXPECT_EQ(+(p.colour[0]), 255.0f);
    EXPECT_EQ(+(p.colour[1]), 255.0f);
    EXPECT_EQ(+(p.colour[2]), 255.0f);
    EXPECT_EQ(+(p.alpha), 255.0f);
    EXPECT_EQ(+(p.texture), 0);
    EXPECT_EQ(+(p.shaderange), 0);
    EXPECT_EQ(+(p.levelmaterials[0]), 0);
    BX_DeleteModel(m);
}

TEST_F(ModelFileTest, ASecondFileNamingTheSameMaterialUsesTheFirstEntry) {
    Model* first = Load(Textured());
    bxo::ModelFile f = Textured();
    // The first load stored "stone" in upper case, so this name matches entry 0. The changed
    // colour and method would show if the file's fields were written over the existing entry.
    f.materials[0].name = "STONE";
    f.materials[0].colour = std::array<float, 4>{1, 1, 1, 1};
    f.materials[0].method = 40;
    Model* second = Load(f);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(BX_ModelLoad.materialmap[0], 0);
    EXPECT_EQ(+(BX_Materials[0].rendermethod), 14) << "the file's fields are not applied";
    EXPECT_EQ(+(BX_Materials[0].colour[0]), 10.0f);
    EXPECT_EQ(+(second->segments[0].polygons[1].frontmaterial), 0);
    // "Moss" is found by name too, so the table still ends after entry 1.
    EXPECT_EQ(+(BX_Materials[2].name[0]), 0) << "nothing new was added";
    BX_DeleteModel(first);
    BX_DeleteModel(second);
}

TEST_F(ModelFileTest, MaterialNumbersFrom512MapToMaterial0) {
    bxo::ModelFile f = Textured();
    f.segments[0].polygons[0].front = 512;
    f.segments[0].polygons[0].back = 40; // below 512 but not stored: map entry 0
    // With entry 0 taken, the file's material 0 is stored at entry 1. That separates the fallback
    // value 0 from a properly mapped number, which the second polygon shows as 1.
    BX_AddMaterial([] {
        static Material x{};
        std::strcpy(x.name, "X");
        return &x;
    }());
    Model* m = Load(f);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(+(m->segments[0].polygons[0].frontmaterial), 0);
    EXPECT_EQ(+(m->segments[0].polygons[0].backmaterial), 0);
    EXPECT_EQ(+(m->segments[0].polygons[1].frontmaterial), 1);
    BX_DeleteModel(m);
}

TEST_F(ModelFileTest, FullMaterialTableMapsToMaterial0) {
    // Replaces the fixture's table of 32 with a single entry. The first material fills it, and
    // adding the second then fails.
    BX_InitMaterials(1);
    Model* m = Load(Textured());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(BX_ModelLoad.materialmap[0], 0);
    EXPECT_EQ(BX_ModelLoad.materialmap[1], 0) << "the -15 of a full table maps to 0";
    EXPECT_EQ(+(m->segments[0].polygons[0].frontmaterial), 0);
    BX_DeleteModel(m);
}

TEST_F(ModelFileTest, LoadFlagsSkipTheirLists) {
    // Bit 1 skips the material list, bit 2 the shade tables and bit 4 the textures. So 1 still
    // loads textures, 4 still loads materials, and 7 skips all three.
    struct Case {
        int32_t flags;
        bool textures, materials;
    } cases[] = {{0, true, true}, {1, true, false}, {4, false, true}, {7, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        // Every round starts from fresh tables and an empty call log. Otherwise the materials of
        // round one would still be in the table when a later round checks that none were added.
        BX_InitMaterials(32);
        BX_FreeTextures();
        BX_SetTextureCount(32);
        mf::Fake().calls.clear();
        bxo::ModelFile f = Textured();
        f.shadetables = {"missing.shd"};
        // No file material has number 5. With a material list it goes through the map and becomes
        // 0; without one it stays 5.
        f.segments[0].polygons[0].front = 5;
        Model* m = Load(f, c.flags);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(BX_ModelLoad.flags, c.flags);
        EXPECT_EQ(mf::Fake().calls.size(), c.textures ? 2u : 0u);
        // The named file doesn't exist, so an attempted load leaves its error status in the map,
        // while a skipped list leaves 0.
        EXPECT_EQ(BX_ModelLoad.shadetablemap[0], (c.flags & 2) ? 0 : BX_ERROR_SHADETABLE_LOAD);
        EXPECT_EQ(BX_Materials[0].name[0] != 0, c.materials);
        // Without a material list the file's numbers index the table directly.
        EXPECT_EQ(+(m->segments[0].polygons[0].frontmaterial), c.materials ? 0 : 5);
        BX_DeleteModel(m);
    }
}

TEST_F(ModelFileTest, AlreadyLoadedTexturesAreFoundByName) {
    mf::Fake().known["b.pcx"].width = 128;
    EXPECT_EQ(mf::FakeLoadTexture("x.pcx"), 0);
    // Slots 0 and 1 are now taken. The file's "a.pcx" therefore gets slot 2, and "b.pcx" is
    // refused as already loaded and resolved to slot 1 by a name search.
    EXPECT_EQ(mf::FakeLoadTexture("b.pcx"), 1);
    Model* m = Load(Textured());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(BX_ModelLoad.texturemap[0], 2);
    EXPECT_EQ(BX_ModelLoad.texturemap[1], 1) << "-8, then found by name";
    BX_DeleteModel(m);
}

// A file that can't be opened gives an empty string, so a log that was never written fails the
// search in the test and nothing else.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(ModelFileTest, FailedTextureLoadsAreLoggedOrKeptAsStatus) {
    mf::Fake().known["a.pcx"].status = BX_ERROR_TEXTURE_ARRAY_FULL;
    Model* m = Load(Textured());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(BX_ModelLoad.texturemap[0], BX_ERROR_TEXTURE_ARRAY_FULL) << "without debug flag the status is kept";
    BX_DeleteModel(m);

    // Empties the table so that the second load doesn't find the materials of the first by name.
    BX_InitMaterials(32);
    const std::string log = dir + "/engine.log";
    // The global keeps a bare pointer into log, so the string has to live through the load. The
    // fixture's TearDown clears the pointer afterwards.
    BX_LogFileName = log.c_str();
    BX_DebugFlags = BX_DEBUG_MODEL_LOADS;
    bxo::ModelFile f = Textured();
    f.materials[0].texture = 0;
    f.textures[0] = "c.pcx";
    mf::Fake().known["c.pcx"].status = BX_ERROR_TEXTURE_ARRAY_FULL;
    m = Load(f);
    ASSERT_NE(m, nullptr);
    // With the debug flag set, the failure goes to the log and the map entry becomes 0 instead of
    // keeping the status as in the first half.
    EXPECT_EQ(BX_ModelLoad.texturemap[0], 0);
    EXPECT_NE(ReadAll(log).find("Texture array is full (c.pcx)"), std::string::npos) << ReadAll(log);
    BX_DeleteModel(m);
}

TEST_F(ModelFileTest, AFailedTextureNeverGivesAMaterialANegativeSlot) {
    mf::Fake().known["b.pcx"].status = BX_ERROR_TEXTURE_ARRAY_FULL;
    Model* m = Load(Textured());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(BX_ModelLoad.texturemap[1], BX_ERROR_TEXTURE_ARRAY_FULL);
    // The material names file texture 1, whose map entry holds the error status. The material gets
    // slot 0 instead, while the map itself keeps the status.
    EXPECT_EQ(+(BX_Materials[0].texture), 0);
    BX_DeleteModel(m);
}

// Writes two 32-bit values followed by 256 zero bytes per row. It returns void because ASSERT_TRUE
// needs that, and a failed write leaves only this helper, not the calling test.
void WriteShadeFile(const std::string& path, int32_t header, int32_t rows) {
    bxo::ChunkWriter w;
    w.i32(header);
    w.i32(rows);
    w.zeros(256 * static_cast<size_t>(rows));
    ASSERT_TRUE(bxo::SaveBytes(path, w.bytes()));
}

TEST_F(ModelFileTest, ShadeTablesLoadIntoTheMapAndMaterialsTakeTheirLowByte) {
    WriteShadeFile(dir + "/dark.shd", 7, 2);
    WriteShadeFile(dir + "/light.shd", 8, 1);
    WriteShadeFile(dir + "/third.shd", 9, 1);
    // The bare name works because the fixture makes the scratch folder the working directory. The
    // table now sits in slot 0 of the two the fixture provides.
    ASSERT_EQ(BX_LoadShadeTable("light.shd"), 0);
    bxo::ModelFile f = Textured();
    f.shadetables = {"dark.shd", "light.shd", "third.shd"};
    f.materials[0].shadetable = 1;
    f.materials[1].shadetable = 2;
    Model* m = Load(f);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(BX_ModelLoad.shadetablemap[0], 1);
    EXPECT_EQ(BX_ModelLoad.shadetablemap[1], 0) << "-13, then found by name";
    // "dark.shd" took the last free slot, so the third table has nowhere to go and its status
    // stays in the map.
    EXPECT_EQ(BX_ModelLoad.shadetablemap[2], BX_ERROR_SHADETABLE_ARRAY_FULL);
    EXPECT_EQ(+(BX_Materials[0].shadetable), 0);
    // Unlike the texture number, a failed shade table is not turned into 0: the material's
    // one-byte field keeps the low byte of the status.
    EXPECT_EQ(+(BX_Materials[1].shadetable), static_cast<uint8_t>(BX_ERROR_SHADETABLE_ARRAY_FULL));
    BX_DeleteModel(m);
}

// ---- texture coordinates ----

bxo::ModelFile OneTexturedTriangle(const char* texture) {
    bxo::ModelFile f;
    f.textures = {texture};
    // The returned number serves both as the index into materials and as the triangle's front
    // material.
    const uint16_t tex = f.material("tex", 14);
    f.materials[tex].texture = 0;
    f.materials[tex].shaderange = 4;
    bxo::Segment& s = f.segment("s");
    s.vertex(0, 0, 0);
    s.vertex(1, 0, 0);
    s.vertex(0, 1, 0);
    // uv takes one S, T pair per corner: (0.5, 0.25), (1, 0.75) and (0.1, 0.3). The loaded block
    // groups them by kind instead: three S values, three T values and three shade factors.
    s.triangle(0, 1, 2, tex).uv(0.5f, 0.25f, 1.0f, 0.75f, 0.1f, 0.3f).shades(0.5f, 1.0f, 0.25f);
    return f;
}

TEST_F(ModelFileTest, FloatTexCoordsScaleBy255TimesTheSlotScale) {
    BX_FloatTexCoords = 1;
    mf::Fake().known["wide.pcx"] = mf::FakeTexture{128, 64, 1.0f, 0.5f};
    Model* m = Load(OneTexturedTriangle("wide.pcx"));
    ASSERT_NE(m, nullptr);
    const TexCoordBlock& t = m->segments[0].polygons[0].texcoords;
    EXPECT_FLOAT_EQ(+(t.value[BX_TC_S + 0]), 127.5f);
    EXPECT_FLOAT_EQ(+(t.value[BX_TC_S + 1]), 255.0f);
    // The T scale is 0.5, so the factor is 255 x 0.5 = 127.5 and 0.25 becomes 31.875. The S scale
    // is 1, which leaves the full 255. The 128 x 64 size plays no part in this setting.
    EXPECT_FLOAT_EQ(+(t.value[BX_TC_T + 0]), 0.25f * 127.5f);
    EXPECT_FLOAT_EQ(+(t.value[BX_TC_T + 1]), 0.75f * 127.5f);
    EXPECT_FLOAT_EQ(+(t.value[BX_TC_SHADE + 0]), 0.5f) << "shade factors unchanged";
    EXPECT_FLOAT_EQ(+(t.value[BX_TC_SHADE + 2]), 0.25f);
    BX_DeleteModel(m);
}

TEST_F(ModelFileTest, FloatTexCoordsWithoutATextureUse255) {
    BX_FloatTexCoords = 1;
    bxo::ModelFile f = OneTexturedTriangle("t.pcx");
    // Without a texture list the material's number is taken as a table slot directly, so the 5
    // below reaches an unnamed slot and the plain factor 255 applies.
    f.textures.clear();
    f.materials[0].texture = 5; // slot 5 has no name
    Model* m = Load(f);
    ASSERT_NE(m, nullptr);
    const TexCoordBlock& t = m->segments[0].polygons[0].texcoords;
    EXPECT_FLOAT_EQ(+(t.value[BX_TC_S + 0]), 127.5f);
    EXPECT_FLOAT_EQ(+(t.value[BX_TC_T + 2]), 0.3f * 255.0f);
    BX_DeleteModel(m);
}

TEST_F(ModelFileTest, FixedTexCoordsAre16Dot16OverTheTexelSize) {
    mf::Fake().known["wide.pcx"] = mf::FakeTexture{128, 64, 1.0f, 0.5f};
    Model* m = Load(OneTexturedTriangle("wide.pcx"));
    ASSERT_NE(m, nullptr);
    const TexCoordBlock& t = m->segments[0].polygons[0].texcoords;
    // S is scaled by the width: 0.5 x 128 = 64 texels, shifted up by 16 bits. T uses the height,
    // so 0.25 x 64 gives 16 below.
    EXPECT_EQ(+(t.fixed[BX_TC_S + 0]), 64 * 65536);
    EXPECT_EQ(+(t.fixed[BX_TC_S + 1]), 128 * 65536);
    // 0.1 x 128 x 65536 is about 838860.8 and truncates to 838860. The other expected values come
    // out whole, so this is the one that would show rounding.
    EXPECT_EQ(+(t.fixed[BX_TC_S + 2]), static_cast<int32_t>(0.1f * (128.0f * 65536.0f)));
    EXPECT_EQ(+(t.fixed[BX_TC_T + 0]), 16 * 65536);
    EXPECT_EQ(+(t.fixed[BX_TC_T + 1]), 48 * 65536);
    EXPECT_EQ(+(t.fixed[BX_TC_SHADE + 0]), 2 * 65536) << "0.5 x shade range 4";
    // 0.25 x shade range 4 = 1, which is 65536 in 16.16. Unlike the float setting, the shade
    // factors are scaled here.
    EXPECT_EQ(+(t.fixed[BX_TC_SHADE + 2]), 65536);
    BX_DeleteModel(m);
}

TEST_F(ModelFileTest, FixedTexCoordsWithoutATextureTruncateTheFileValues) {
    bxo::ModelFile f = OneTexturedTriangle("t.pcx");
    f.textures.clear();
    f.materials[0].texture = 9;
    // Replaces the helper's coordinates. With no named texture there is neither a size nor a
    // 16-bit shift: 2.75 becomes 2, and -1.5 becomes -1 because the cut is towards zero, not down
    // to -2.
    f.segments[0].polygons[0].uv(2.75f, -1.5f, 0, 0, 0, 0);
    Model* m = Load(f);
    ASSERT_NE(m, nullptr);
    const TexCoordBlock& t = m->segments[0].polygons[0].texcoords;
    EXPECT_EQ(+(t.fixed[BX_TC_S + 0]), 2);
    EXPECT_EQ(+(t.fixed[BX_TC_T + 0]), -1);
    BX_DeleteModel(m);
}

// ---- cameras ----

TEST_F(ModelFileTest, CamerasTakeTheImageAndKeysAndAreLinked) {
    bxo::ModelFile f;
    bxo::Camera c;
    c.position[0] = 5;
    c.target[1] = 6;
    c.roll = 7;
    c.distance = 8;
    c.up[2] = 1;
    c.direction[0] = 1;
    c.angles[1] = 45;
    c.mode = 2;
    c.aspect = 1.25f;
    c.fov = 0.5f;
    c.nearz = 2;
    c.farz = 1000;
    // A deliberately wrong value. The keys have frames 4, 12 and 8, so the expected 12 shows that
    // neither this number nor the last key's frame is used.
    c.lastkeyframe = 999;
    c.keys.resize(3);
    c.keys[0].frame = 4;
    c.keys[1].frame = 12;
    c.keys[2].frame = 8;
    c.keys[1].data[53] = 0xAB;
    f.cameras.push_back(c);
    bxo::Camera low;
    low.keys.resize(1);
    low.keys[0].frame = -3;
    f.cameras.push_back(low);
    Model* m = Load(f);
    ASSERT_NE(m, nullptr);
    // This relies on an empty camera list at the start of the test, which the fixture's TearDown
    // provides by freeing whatever earlier loads linked.
    Camera* cam = BX_FirstCamera();
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(+(cam->position.x), 5.0f);
    // Not set above: 256 here and the 1 in up.y below are the writer's defaults for a camera.
    EXPECT_EQ(+(cam->position.z), 256.0f);
    EXPECT_EQ(+(cam->target.y), 6.0f);
    EXPECT_EQ(+(cam->roll), 7.0f);
    EXPECT_EQ(+(cam->distance), 8.0f);
    EXPECT_EQ(+(cam->up.y), 1.0f);
    EXPECT_EQ(+(cam->up.z), 1.0f);
    EXPECT_EQ(+(cam->direction.x), 1.0f);
    EXPECT_EQ(+(cam->orbitangles[1]), 45.0f);
    EXPECT_EQ(+(cam->modeflags), 2);
    EXPECT_EQ(+(cam->aspectratio), 1.25f);
    EXPECT_EQ(+(cam->fieldofview), 0.5f);
    EXPECT_EQ(+(cam->neardistance), 2.0f);
    EXPECT_EQ(+(cam->fardistance), 1000.0f);
    EXPECT_EQ(+(cam->lastkeyframe), 12) << "recomputed from the keys";
    ASSERT_EQ(+(cam->keycount), 3);
    EXPECT_EQ(+(cam->keys[1].data[53]), 0xAB);
    // Cameras are linked in file order, so the one with the single key at -3 comes second.
    Camera* second = cam->next;
    ASSERT_NE(second, nullptr);
    // The search for a camera's last frame starts at 0, where a model's starts at -1, so -3 leaves
    // 0.
    EXPECT_EQ(+(second->lastkeyframe), 0) << "all keys below 0";
    EXPECT_EQ(+(second->next), nullptr);
    EXPECT_EQ(+(m->lastkeyframe), -1) << "camera keys are not model keys";
    BX_DeleteModel(m);
}

} // namespace

namespace {

// An 8 x 4 8-bit BMP (bottom-up rows, 256-entry palette).
std::vector<uint8_t> SmallBmp() {
    bxo::ChunkWriter w; // little-endian byte writer
    // The pixels start after a 14-byte file header, a 40-byte info header and 1024 palette bytes,
    // at 1078; with 32 pixel bytes the file has 1110. A width of 8 is already a multiple of four,
    // so the rows need no padding.
    const int32_t width = 8, height = 4, palette = 256 * 4, offset = 14 + 40 + palette;
    w.raw("BM", 2);
    w.i32(offset + width * height);
    w.i32(0);
    w.i32(offset);
    w.i32(40);
    w.i32(width);
    w.i32(height);
    w.u16(1);
    w.u16(8);
    w.i32(0);
    w.i32(width * height);
    w.i32(2835);
    w.i32(2835);
    w.i32(256);
    w.i32(0);
    for (int i = 0; i < 256; i++) {
        w.u8(static_cast<uint8_t>(i));
        w.u8(static_cast<uint8_t>(255 - i));
        w.u8(128);
        w.u8(0);
    }
    for (int i = 0; i < width * height; i++) w.u8(static_cast<uint8_t>(i + 1));
    return w.bytes();
}

TEST_F(ModelFileTest, TheEngineTextureLoaderGivesTheSlotScalesForTexCoords) {
    // Swaps the fixture's fake for the engine's own loader, which reads a real image. TearDown
    // puts back the loader that was there before the test.
    BX_Device.loadTexture = BX_LoadTexture;
    BX_FloatTexCoords = 1;
    // Saved into the working directory under the same name the model gives, so the loader can open
    // it.
    Save(SmallBmp(), "wide.bmp");
    bxo::ModelFile f = OneTexturedTriangle("wide.bmp");
    f.textures.push_back("missing.bmp");
    Model* m = Load(f);
    ASSERT_NE(m, nullptr);
    const int32_t slot = BX_ModelLoad.texturemap[0];
    ASSERT_GE(slot, 0);
    EXPECT_EQ(+(BX_Textures[slot].width), 8);
    EXPECT_EQ(+(BX_Textures[slot].height), 4);
    EXPECT_GE(BX_ModelLoad.texturemap[1], 0) << "a missing file still names a slot";
    const TexCoordBlock& t = m->segments[0].polygons[0].texcoords;
    // The expected values use the slot's own scales, tying the coordinates to what the loader
    // stored. With the T scale of 0.5 checked below, the second corner's T is 0.75 x 255 x 0.5 =
    // 95.625.
    EXPECT_FLOAT_EQ(+(t.value[BX_TC_S + 0]), 0.5f * 255.0f * BX_Textures[slot].sscale);
    EXPECT_FLOAT_EQ(+(t.value[BX_TC_T + 1]), 0.75f * 255.0f * BX_Textures[slot].tscale);
    EXPECT_FLOAT_EQ(BX_Textures[slot].tscale, 0.5f);
    BX_DeleteModel(m);
}

} // namespace

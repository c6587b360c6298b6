// The model-file reader on damaged and hostile files: every case gives null or
// a Model that is safe to transform and draw, and what the reader kept is
// what its rules say. Runs clean under AddressSanitizer and UBSan.
#include "modelfile_support.h"
#include "world/bx_entity.h"
#include "world/bx_pose.h"

#include <cmath>
#include <limits>
#include <random>

namespace {

using mf::ModelFileTest;

// A file that uses every chunk.
bxo::ModelFile Everything() {
    bxo::ModelFile f;
    f.version = 1.0f;
    f.name = "all";
    f.shadetables = {"none.shd"};
    f.textures = {"a.pcx", "b.pcx"};
    // The material's index is kept, as the triangles below refer to materials by number.
    const uint16_t m0 = f.material("one", 14);
    f.materials[m0].texture = 1;
    f.materials[m0].colour = std::array<float, 4>{1, 2, 3, 4};
    f.materials[m0].levels = bxo::MaterialLevels{};
    f.materials[m0].envmap = std::array<uint8_t, 2>{1, 1};
    const uint16_t m1 = f.material("two", 2);
    for (int k = 0; k < 3; k++) {
        bxo::Segment& s = f.segment("seg" + std::to_string(k));
        s.flags = k ? 0x02 : 0x220;
        s.pivot = bxo::Vec3{1, 1, 1};
        s.restPosition(k, 0, 0);
        // The points (0, 0, 0), (1, 2, -1), (2, 4, -2) and (3, 6, -3) lie on one line, so both
        // triangles of each segment have no area.
        for (int v = 0; v < 4; v++) s.vertex(v, v * 2.0f, -v, 0, 0, 1024);
        s.triangle(0, 1, 2, m0).twoSided(m1);
        s.triangle(1, 2, 3, m1);
        bxo::RotationKey r;
        s.rotationkeys = {r, r};
        // LoadSafely poses at frame 7, before this key, so the pose has to deal with a frame short
        // of the last key.
        s.rotationkeys[1].frame = 10;
        bxo::VectorKey p;
        // A single key gives the pose nothing to interpolate towards.
        s.positionkeys = {p};
        s.scalekeys = {p};
        // The order is child, sibling, third, with -1 for none. Segment 0 has 1 as its first child
        // and 2 follows as the sibling of 1, while all three third links name segment 0, even its
        // own.
        s.links = std::array<int32_t, 3>{k == 0 ? 1 : -1, k == 1 ? 2 : -1, 0};
    }
    bxo::Camera c;
    c.keys.resize(2);
    f.cameras.push_back(c);
    return f;
}

// Loads, checks the invariants, and poses an entity of the result.
void LoadSafely(ModelFileTest& t, Model* m, const std::string& what) {
    (void)t;
    // Null is an accepted outcome here; a test that needs a model checks for it before calling. A
    // model passed in is deleted at the end, so the caller must not use it afterwards.
    if (!m) return;
    mf::ExpectSafeToDraw(m, what);
    Entity* e = BX_MakeEntity(m, "probe");
    if (e) {
        BX_PoseEntity(e, 0);
        BX_PoseEntity(e, 7);
        // The entity points to the model, so it has to go first.
        BX_DeleteEntity(e);
    }
    BX_DeleteModel(m);
}

TEST_F(ModelFileTest, EveryTruncationOfAFullFileLoadsSafely) {
    const std::vector<uint8_t> full = Everything().serialise();
    // The last round, with n equal to the size, loads the whole file.
    for (size_t n = 0; n <= full.size(); n++) {
        // Truncated bytes, the file chunk's length still promising the whole.
        std::vector<uint8_t> b(full.begin(), full.begin() + n);
        Model* m = Load(b);
        // Six bytes are the file chunk's header, a 2-byte id and a 4-byte length. With less there
        // is no model; with the header alone there is already an empty one.
        if (n < 6) EXPECT_EQ(m, nullptr) << n << " bytes";
        else EXPECT_NE(m, nullptr) << n << " bytes";
        LoadSafely(*this, m, "truncated to " + std::to_string(n));
        // The material table is global and outlives the model, so it is set back to defaults to
        // keep one round's materials out of the next.
        BX_InitMaterials(32);
        // A failed ASSERT in a helper leaves only that helper, so the loop has to ask for it in
        // order to stop.
        if (HasFatalFailure()) return;
    }
}

TEST_F(ModelFileTest, RandomlyDamagedFilesLoadSafely) {
    const std::vector<uint8_t> full = Everything().serialise();
    // The fixed seed gives the same damage on each run, so a failing round can be repeated from
    // its number.
    std::mt19937 rng(20240611u);
    for (int round = 0; round < 400; round++) {
        std::vector<uint8_t> b = full;
        const int hits = 1 + static_cast<int>(rng() % 6);
        for (int h = 0; h < hits; h++) {
            // The first 6 bytes are spared: the file chunk's header stays whole and the damage
            // always falls on its contents.
            const size_t at = 6 + rng() % (b.size() - 6);
            switch (rng() % 3) {
            case 0: b[at] = static_cast<uint8_t>(rng()); break;
            // As the top byte of a little-endian length or count, 0xFF makes the number negative.
            case 1: b[at] = 0xFF; break;
            default: b[at] ^= static_cast<uint8_t>(1u << (rng() % 8)); break;
            }
        }
        LoadSafely(*this, Load(b), "damage round " + std::to_string(round));
        BX_InitMaterials(32);
        if (HasFatalFailure()) return;
    }
}

// Pieces for hand-made files.
struct File {
    // The writer must stay declared before the position below, because members are initialised in
    // order of declaration and that position comes from the writer.
    bxo::ChunkWriter w;
    size_t file = w.begin(BX_CHUNK_FILE);
    // Closes the outer chunk and hands over the bytes, so it is called once, after all inner
    // chunks have been ended.
    std::vector<uint8_t> done() {
        w.end(file);
        return w.bytes();
    }
};

// The segment chunk holds just the name and is closed at once. Vertex, polygon, key, flags and
// link chunks follow it at the same level and belong to the latest segment chunk before them.
void SegmentChunk(bxo::ChunkWriter& w, const char* name) {
    const size_t c = w.begin(BX_CHUNK_SEGMENT);
    w.str(name);
    w.end(c);
}

void Links(bxo::ChunkWriter& w, int32_t child, int32_t sibling, int32_t third) {
    const size_t c = w.begin(BX_CHUNK_LINKS);
    w.i32(child);
    w.i32(sibling);
    w.i32(third);
    w.end(c);
}

TEST_F(ModelFileTest, HugeAndNegativeCountsAllocateOnlyWhatTheFileHolds) {
    struct Case {
        const char* what;
        uint16_t id;
        // A size worked out in 32 bits would overflow with such counts: 2^28 records of 16 bytes
        // make 2^32, which wraps to 0. The reader has to compare the count with the bytes present
        // before it allocates.
        int32_t count;
    } cases[] = {{"vertices", BX_CHUNK_VERTICES, 0x7FFFFFFF}, {"polygons", BX_CHUNK_POLYGONS, 0x10000000},
                 {"rotation keys", BX_CHUNK_ROTKEYS, 0x7FFFFFFF}, {"position keys", BX_CHUNK_POSKEYS, -7},
                 {"scale keys", BX_CHUNK_SCALEKEYS, 1 << 30}};
    for (const Case& c : cases) {
        File f;
        const size_t g = f.w.begin(BX_CHUNK_GEOMETRY);
        f.w.i32(1);
        SegmentChunk(f.w, "s");
        // One good vertex comes first, so the case with the huge vertex count also shows that a
        // bad second chunk does not replace a good one.
        size_t v = f.w.begin(BX_CHUNK_VERTICES);
        f.w.i32(1);
        bxo::WriteVertex(f.w, bxo::Vertex{1, 2, 3, 0, 0, 0});
        f.w.end(v);
        v = f.w.begin(c.id);
        f.w.i32(c.count);
        // However many records the count claims, only these 20 bytes follow, and no record is kept
        // from them.
        f.w.zeros(20);
        f.w.end(v);
        f.w.end(g);
        Model* m = Load(f.done());
        ASSERT_NE(m, nullptr) << c.what;
        const Segment& s = m->segments[0];
        // The unary plus hands the macro a value instead of a reference to the field, which also
        // works for packed members that a reference could not be bound to.
        EXPECT_EQ(+(s.vertexcount), 1) << c.what << ": the first vertex chunk stays";
        EXPECT_EQ(+(s.polygoncount), 0) << c.what;
        EXPECT_EQ(+(s.rotationkeycount), 0) << c.what;
        EXPECT_EQ(+(s.positionkeycount), 0) << c.what;
        EXPECT_EQ(+(s.scalekeycount), 0) << c.what;
        LoadSafely(*this, m, c.what);
    }
    // A segment count of 2^31-1 in a small geometry chunk.
    File f;
    const size_t g = f.w.begin(BX_CHUNK_GEOMETRY);
    // The outer count is taken as a claim too: one segment chunk follows, so at most one segment
    // may be made.
    f.w.i32(0x7FFFFFFF);
    SegmentChunk(f.w, "only");
    f.w.end(g);
    Model* m = Load(f.done());
    ASSERT_NE(m, nullptr);
    EXPECT_LE(+(m->segmentcount), 1) << "cut to the segment chunks the geometry can hold";
    EXPECT_STREQ(m->segments[0].name, "only");
    LoadSafely(*this, m, "segment count");
}

TEST_F(ModelFileTest, PolygonsWithBadVertexIndicesAreDropped) {
    bxo::ModelFile f;
    bxo::Segment& s = f.segment("s");
    s.vertex(0, 0, 0);
    s.vertex(1, 0, 0);
    s.vertex(0, 1, 0);
    // Three vertices allow the indices 0 to 2. The first and last triangles are good; each of the
    // three copies between them has one index out of range.
    s.triangle(0, 1, 2, 0);
    s.polygons.push_back(s.polygons[0]);
    s.polygons.back().c = 3; // at the vertex count
    s.polygons.push_back(s.polygons[0]);
    s.polygons.back().a = -1;
    s.polygons.push_back(s.polygons[0]);
    s.polygons.back().b = 0x7FFFFFFF;
    s.triangle(2, 1, 0, 0);
    Model* m = Load(f);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(+(m->segments[0].polygoncount), 2);
    // The kept polygons close up: the last triangle (2, 1, 0) moves from place 4 to place 1, and
    // its first corner points to vertex 2.
    EXPECT_EQ(+(m->segments[0].polygons[1].a), &m->segments[0].vertices[2]);
    LoadSafely(*this, m, "bad indices");
}

TEST_F(ModelFileTest, PolygonsBeforeTheirVerticesAreDropped) {
    File f;
    const size_t g = f.w.begin(BX_CHUNK_GEOMETRY);
    f.w.i32(1);
    SegmentChunk(f.w, "s");
    // When this chunk is read the segment has no vertices, so no index can be in range, not even
    // 0. The vertices that come later are still read, but the polygon is not brought back.
    size_t c = f.w.begin(BX_CHUNK_POLYGONS);
    f.w.i32(1);
    bxo::WritePolygon(f.w, bxo::Polygon{});
    f.w.end(c);
    c = f.w.begin(BX_CHUNK_VERTICES);
    f.w.i32(1);
    bxo::WriteVertex(f.w, bxo::Vertex{});
    f.w.end(c);
    f.w.end(g);
    Model* m = Load(f.done());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(+(m->segments[0].polygoncount), 0);
    EXPECT_EQ(+(m->segments[0].vertexcount), 1);
    LoadSafely(*this, m, "polygons first");
}

TEST_F(ModelFileTest, GeometryBeforeAnySegmentAndBeyondTheCountIsIgnored) {
    File f;
    const size_t g = f.w.begin(BX_CHUNK_GEOMETRY);
    // The count allows one segment. The first flags chunk comes before any segment, and the last
    // one follows a segment beyond the count; writing it to the latest kept segment would give
    // segment 0 the flags 0x80.
    f.w.i32(1);
    size_t c = f.w.begin(BX_CHUNK_SEGFLAGS);
    f.w.i32(0x100);
    f.w.end(c);
    SegmentChunk(f.w, "first");
    SegmentChunk(f.w, "beyond");
    c = f.w.begin(BX_CHUNK_SEGFLAGS);
    f.w.i32(0x80);
    f.w.end(c);
    f.w.end(g);
    Model* m = Load(f.done());
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(+(m->segmentcount), 1);
    EXPECT_STREQ(m->segments[0].name, "first");
    EXPECT_EQ(+(m->segments[0].flags), 0) << "neither flags chunk belongs to segment 0";
    LoadSafely(*this, m, "geometry outside segments");
}

TEST_F(ModelFileTest, SecondGeometryAndVertexChunksAreIgnored) {
    File f;
    for (int copy = 0; copy < 2; copy++) {
        const size_t g = f.w.begin(BX_CHUNK_GEOMETRY);
        f.w.i32(1);
        SegmentChunk(f.w, copy ? "second" : "first");
        // The first vertex chunk holds one vertex and the second two, so a final count of 2 would
        // show that the second had won.
        for (int v = 0; v < 2; v++) {
            const size_t c = f.w.begin(BX_CHUNK_VERTICES);
            f.w.i32(v + 1);
            for (int i = 0; i <= v; i++) bxo::WriteVertex(f.w, bxo::Vertex{});
            f.w.end(c);
        }
        f.w.end(g);
    }
    Model* m = Load(f.done());
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(+(m->segmentcount), 1);
    EXPECT_STREQ(m->segments[0].name, "first");
    EXPECT_EQ(+(m->segments[0].vertexcount), 1);
    LoadSafely(*this, m, "repeated chunks");
}

TEST_F(ModelFileTest, LinksOutsideTheModelOrLoopingAreCut) {
    // Child and sibling links must form a tree, or a walk along them would visit a segment twice
    // or never end. Third links need only be in range, which is why the link of segment 0 to
    // itself is kept there and cut in the other two places.
    struct Case {
        const char* what;
        // Links are judged in file order and the first claim wins. With two parents, segment 0
        // takes 2 as its child, so the sibling link from 1 to 2 goes. In the cycle 0 to 1 to 2 to
        // 0, only the last link, back to 0, is cut.
        std::vector<std::array<int32_t, 3>> links;
        std::vector<std::array<int32_t, 3>> expect; // kept child, sibling, third
    } cases[] = {
        {"beyond the count", {{5, -2, 3}, {-1, -1, -1}}, {{-1, -1, -1}, {-1, -1, -1}}},
        {"to itself", {{0, 0, 0}, {-1, -1, -1}}, {{-1, -1, 0}, {-1, -1, -1}}},
        {"two parents", {{2, -1, -1}, {-1, 2, -1}, {-1, -1, -1}}, {{2, -1, -1}, {-1, -1, -1}, {-1, -1, -1}}},
        {"a cycle", {{1, -1, -1}, {-1, 2, -1}, {0, -1, -1}}, {{1, -1, -1}, {-1, 2, -1}, {-1, -1, -1}}},
        {"a tree", {{1, -1, -1}, {-1, 2, -1}, {-1, -1, 1}}, {{1, -1, -1}, {-1, 2, -1}, {-1, -1, 1}}},
    };
    for (const Case& c : cases) {
        File f;
        const size_t g = f.w.begin(BX_CHUNK_GEOMETRY);
        f.w.i32(static_cast<int32_t>(c.links.size()));
        for (size_t i = 0; i < c.links.size(); i++) {
            SegmentChunk(f.w, "s");
            Links(f.w, c.links[i][0], c.links[i][1], c.links[i][2]);
        }
        f.w.end(g);
        Model* m = Load(f.done());
        ASSERT_NE(m, nullptr) << c.what;
        // Turns a pointer back into the file's form: its distance from the first segment, or -1
        // for null.
        auto at = [&](const Segment* s) { return s ? static_cast<int32_t>(s - m->segments) : -1; };
        for (size_t i = 0; i < c.links.size(); i++) {
            const Segment& s = m->segments[i];
            EXPECT_EQ((std::array<int32_t, 3>{at(s.firstchild), at(s.nextsibling), at(s.thirdlink)}), c.expect[i])
                << c.what << ": segment " << i;
        }
        LoadSafely(*this, m, c.what);
    }
}

TEST_F(ModelFileTest, AChainOfLinksDeeperThan1024IsCut) {
    const int32_t n = 1100;
    File f;
    const size_t g = f.w.begin(BX_CHUNK_GEOMETRY);
    f.w.i32(n);
    for (int32_t i = 0; i < n; i++) {
        SegmentChunk(f.w, "");
        // Each segment is the first child of the one before, which makes a single chain from 0 to
        // 1099.
        Links(f.w, i + 1 < n ? i + 1 : -1, -1, -1);
    }
    f.w.end(g);
    Model* m = Load(f.done());
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(+(m->segmentcount), n);
    int32_t depth = 0;
    // Following 1024 links from segment 0 ends at segment 1024, whose link to 1025 was cut. The
    // limit bounds how deep a recursive walk down the links can go.
    for (const Segment* s = &m->segments[0]; s->firstchild; s = s->firstchild) depth++;
    EXPECT_EQ(depth, 1024);
    EXPECT_EQ(+(m->segments[1025].firstchild), &m->segments[1026]) << "the rest stays linked below the cut";
    LoadSafely(*this, m, "deep chain");
}

TEST_F(ModelFileTest, ZeroAndShortChunkLengthsEndTheirContainer) {
    // A chunk's length counts its own 6-byte header. A smaller one cannot lead to the next chunk:
    // 0 would read the same place for ever and a negative one would step back.
    for (int32_t length : {0, 1, 5, -6, std::numeric_limits<int32_t>::min()}) {
        File f;
        // The header is written by hand, since the writer's own begin and end are made to give a
        // matching length.
        f.w.u16(BX_CHUNK_MODELNAME);
        f.w.i32(length);
        f.w.str("x");
        Model* m = Load(f.done());
        ASSERT_NE(m, nullptr) << length;
        EXPECT_EQ(+(m->name), nullptr) << length;
        BX_DeleteModel(m);
    }
}

TEST_F(ModelFileTest, FileChunkLongerThanTheFileReadsToTheEnd) {
    bxo::ModelFile f;
    f.name = "long";
    std::vector<uint8_t> b = f.serialise();
    // Bytes 2 to 5 are the file chunk's length, low byte first, after the 2-byte id; they now say
    // 0x7FFFFFFF.
    b[2] = 0xFF;
    b[3] = 0xFF;
    b[4] = 0xFF;
    b[5] = 0x7F;
    Model* m = Load(b);
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->name, "long");
    BX_DeleteModel(m);
    b[2] = 3; // shorter than its header: an empty model
    b[3] = b[4] = b[5] = 0;
    m = Load(b);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(+(m->name), nullptr);
    EXPECT_EQ(+(m->segmentcount), 0);
    BX_DeleteModel(m);
}

TEST_F(ModelFileTest, StringsWithoutNulAndOverlongNamesAreCut) {
    File f;
    size_t c = f.w.begin(BX_CHUNK_MODELNAME);
    // Of the 200 characters 79 are kept, which leaves room for the NUL in an 80-byte field.
    f.w.raw(std::string(200, 'm').data(), 200); // no NUL at all
    f.w.end(c);
    c = f.w.begin(BX_CHUNK_TEXTURES);
    f.w.i16(2);
    // The first name takes 80 bytes but keeps 79 characters. Reading goes on where it stopped, so
    // the leftover five become the second of the two names.
    f.w.raw(std::string(85, 't').data(), 85); // 80 bytes read, then "ttttt" + NUL
    f.w.u8(0);
    f.w.end(c);
    c = f.w.begin(BX_CHUNK_MATERIALS);
    bxo::Material mat;
    mat.name = std::string(40, 'k');
    mat.method = 2;
    bxo::WriteMaterial(f.w, mat);
    f.w.end(c);
    Model* m = Load(f.done());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(std::string(m->name), std::string(79, 'm'));
    ASSERT_EQ(mf::Fake().calls.size(), 2u);
    EXPECT_EQ(mf::Fake().calls[0], std::string(79, 't'));
    EXPECT_EQ(mf::Fake().calls[1], "ttttt");
    // The 40 characters are cut to the 18 a material name can hold and stored in upper case.
    EXPECT_EQ(std::string(BX_Materials[0].name), std::string(18, 'K'));
    BX_DeleteModel(m);
}

TEST_F(ModelFileTest, ListsLongerThanTheirMapsLoadOnlyWhatMaps) {
    BX_FreeTextures();
    // The texture table is made larger than the 256 entries of the reader's map, so the map alone
    // sets the limit.
    BX_SetTextureCount(300);
    bxo::ModelFile f;
    for (int i = 0; i < 300; i++) f.textures.push_back("t" + std::to_string(i) + ".pcx");
    for (int i = 0; i < 40; i++) f.shadetables.push_back("s" + std::to_string(i) + ".shd");
    Model* m = Load(f);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(mf::Fake().calls.size(), 256u);
    EXPECT_EQ(BX_ModelLoad.texturemap[255], 255);
    BX_DeleteModel(m);
    // A count that says more names than the chunk holds.
    File g;
    const size_t c = g.w.begin(BX_CHUNK_TEXTURES);
    // The count promises 200 names but the chunk ends after one, so reading must stop at the
    // chunk's end.
    g.w.i16(200);
    g.w.str("one.pcx");
    g.w.end(c);
    // Forgets the calls of the first load, so the count below is for this file alone.
    mf::Fake().calls.clear();
    m = Load(g.done());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(mf::Fake().calls.size(), 1u);
    BX_DeleteModel(m);
}

TEST_F(ModelFileTest, MaterialFieldsOutsideTheirRangesGetSafeValues) {
    bxo::ModelFile f;
    f.textures = {"a.pcx"};
    for (int32_t bad : {-1, 256, 999999}) {
        bxo::Material m;
        m.name = "m" + std::to_string(bad);
        // The methods tried are -1, 256 and 300. Like the texture numbers, they fall back to 0
        // instead of being cut to a byte, which would turn 300 into 44.
        m.method = bad == 999999 ? 300 : bad;
        m.texture = bad;
        // The file lists no shade tables, so number 200 refers to nothing and becomes 0.
        m.shadetable = 200;
        f.materials.push_back(m);
    }
    Model* m = Load(f);
    ASSERT_NE(m, nullptr);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(+(BX_Materials[i].rendermethod), 0) << i;
        EXPECT_EQ(+(BX_Materials[i].texture), 0) << i;
        EXPECT_EQ(+(BX_Materials[i].shadetable), 0) << i;
    }
    BX_DeleteModel(m);
}

TEST_F(ModelFileTest, MoreThan512MaterialsStoreOnly512) {
    // With room for 600 the table is not what stops the loading: of 520 materials the reader
    // stores 512, entries 0 to 511, and entry 512 stays blank.
    BX_InitMaterials(600);
    bxo::ModelFile f;
    for (int i = 0; i < 520; i++) f.material("m" + std::to_string(i), 2);
    Model* m = Load(f);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(BX_ModelLoad.storedmaterials, 512);
    EXPECT_STREQ(BX_Materials[511].name, "M511");
    EXPECT_EQ(+(BX_Materials[512].name[0]), 0);
    BX_DeleteModel(m);
}

TEST_F(ModelFileTest, NumbersThatAreNotFiniteReadAsZero) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    bxo::ModelFile f;
    bxo::Segment& s = f.segment("s");
    s.vertex(nan, inf, -inf);
    s.vertex(1, 0, 0);
    s.vertex(0, 1, 0);
    // The triangle uses vertex 1 twice, so it has no area, and its first two corners carry texture
    // coordinates that are not finite or are far too large.
    s.triangle(1, 1, 2, 0).uv(nan, inf, 1e30f, -1e30f, 0, 0).shades(nan, 1, 1);
    Model* m = Load(f);
    ASSERT_NE(m, nullptr);
    const Segment& g = m->segments[0];
    EXPECT_EQ(+(g.vertices[0].x), 0.0f);
    EXPECT_EQ(+(g.vertices[0].y), 0.0f);
    const TexCoordBlock& t = g.polygons[0].texcoords;
    // The coordinates are stored as integers, and converting NaN, an infinity or an out-of-range
    // float to an integer is undefined in C++. What is not finite therefore becomes 0 first, and
    // 1e30 is held at the integer's limit.
    EXPECT_EQ(+(t.fixed[BX_TC_S + 0]), 0);
    EXPECT_EQ(+(t.fixed[BX_TC_T + 0]), 0);
    EXPECT_EQ(+(t.fixed[BX_TC_S + 1]), std::numeric_limits<int32_t>::max()) << "saturates";
    EXPECT_EQ(+(t.fixed[BX_TC_T + 1]), std::numeric_limits<int32_t>::min());
    // One vertex that is not finite could spoil the whole bounding box, so the zeroing has to come
    // before the bounds are computed.
    EXPECT_TRUE(std::isfinite(m->box[BX_BOX_MAXX]));
    LoadSafely(*this, m, "not finite");
}

TEST_F(ModelFileTest, BrokenCamerasMakeNoCameraOrOnlyTheKeysThatFit) {
    bxo::ModelFile f;
    // 112 bytes are too few for a camera's fixed part, so this chunk makes no camera at all.
    f.extra.push_back({BX_CHUNK_CAMERA, std::vector<uint8_t>(112, 0)});
    bxo::ChunkWriter w;
    bxo::Camera c;
    c.keys.resize(2);
    c.keys[1].frame = 77;
    bxo::WriteCamera(w, c);
    std::vector<uint8_t> payload = w.bytes();
    // Bytes 105 to 108 hold the key count, low byte first. The two keys that really follow are all
    // that can be kept.
    payload[105] = 0xFF;
    payload[106] = 0xFF;
    payload[107] = 0xFF;
    payload[108] = 0x0F; // a key count of 268 million
    f.extra.push_back({BX_CHUNK_CAMERA, payload});
    // The other three bytes are still 0xFF, so the count now reads -1. The camera is made all the
    // same, with no keys and a null key pointer.
    payload[108] = 0xFF; // -1
    f.extra.push_back({BX_CHUNK_CAMERA, payload});
    Model* m = Load(f);
    ASSERT_NE(m, nullptr);
    // The list keeps the order of the file, so the first camera is the one with the huge count and
    // the next is the one with -1.
    Camera* cam = BX_FirstCamera();
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(+(cam->keycount), 2);
    EXPECT_EQ(+(cam->lastkeyframe), 77);
    ASSERT_NE(+(cam->next), nullptr);
    EXPECT_EQ(+(cam->next->keycount), 0);
    EXPECT_EQ(+(cam->next->keys), nullptr);
    EXPECT_EQ(+(cam->next->next), nullptr) << "the 112-byte camera made none";
    BX_DeleteModel(m);
}

} // namespace

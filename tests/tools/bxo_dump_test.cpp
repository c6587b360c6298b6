// bxo-dump: listings of good files and the faults it reports in bad ones,
// with their offsets; the program's exit status and messages.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>

#include "bxo_dump.h"
#include "bxo_writer.h"

namespace {

// Expected texts further down quote this model, so a value changed here must be changed there too:
// two segments make link 2 the first bad one, and two texture names make texture 5 unknown. Each
// call builds a fresh model, so damage done by one case cannot reach another.
bxo::ModelFile GoodModel() {
    bxo::ModelFile f;
    f.name = "ondrel";
    f.version = 1.0f;
    f.textures = {"wall.pcx", "sky.bmp"};
    f.shadetables = {"dark.shd"};
    const uint16_t m = f.material("stone", 14);
    // An index into f.textures counted from 0, so the listing must resolve it to "sky.bmp" and not
    // to the first name.
    f.materials[m].texture = 1;
    bxo::Segment& a = f.segment("root");
    a.vertex(0, 0, 0);
    a.vertex(1, 0, 0);
    a.vertex(0, 1, 0);
    a.triangle(0, 1, 2, m);
    // Links are segment indices, with -1 for none; the second of the three is the next sibling.
    // The 1 names "arm", which is added only afterwards, so a link may point forward in the file.
    a.links = std::array<int32_t, 3>{1, -1, -1};
    bxo::Segment& b = f.segment("arm");
    b.flags = 0x02;
    b.vertex(0, 0, 1);
    f.cameras.emplace_back();
    return f;
}

struct Dump {
    bxo::DumpResult result;
    std::string text;
};

// Runs the dump in memory with default options and keeps the listing beside the counts, so that a
// failed check can print what was really listed.
Dump DumpBytes(const std::vector<uint8_t>& bytes) {
    std::ostringstream out;
    Dump d;
    d.result = bxo::DumpModel(bytes, out);
    d.text = out.str();
    return d;
}

TEST(BxoDump, ListsAGoodFileWithoutProblems) {
    const Dump d = DumpBytes(GoodModel().serialise());
    EXPECT_EQ(d.result.problems, 0) << d.text;
    EXPECT_EQ(d.result.warnings, 0) << d.text;
    // Each text is searched for on its own, so the test fixes neither the order of these parts nor
    // what stands between them.
    for (const char* want : {"model \"ondrel\"", "segments: 2", "0 \"root\"", "1 \"arm\": flags 0x0002",
                             "materials: 1", "0 \"stone\": method 14, texture 1 \"sky.bmp\"", "textures: 2",
                             "shade tables: 1", "cameras: 1", "no problems found"})
        EXPECT_NE(d.text.find(want), std::string::npos) << "missing '" << want << "' in:\n" << d.text;
}

// Hostile files: each is built from a good model and then damaged.
struct BadCase {
    const char* name;
    // A function and not ready-made bytes: each file is built when the test loop reaches its case,
    // not while the static table is initialised.
    std::function<std::vector<uint8_t>()> make;
    const char* expect; // text the problem report must contain
};

// The good model with a chunk added to its second segment, whose own
// vertices are left out.
std::vector<uint8_t> WithSegmentChunk(bxo::RawChunk chunk) {
    bxo::ModelFile f = GoodModel();
    // Without its own vertices the segment has no vertex chunk, so an added one counts as the
    // first and not as a duplicate, and an added polygon chunk has none before it.
    f.segments[1].vertices.clear();
    f.segments[1].extra.push_back(chunk);
    return f.serialise();
}

// Lays the values out as consecutive 32-bit integers with no chunk header; the header comes from
// the RawChunk that carries the bytes. Two values give 8 bytes.
std::vector<uint8_t> Payload(std::initializer_list<int32_t> ints) {
    bxo::ChunkWriter w;
    for (int32_t v : ints) w.i32(v);
    return w.bytes();
}

// Several cases use the first invalid value, such as vertex 3 of 3 or link 2 of 2, so that a check
// written with > in place of >= is caught.
const BadCase kBadCases[] = {
    {"empty file", [] { return std::vector<uint8_t>{}; }, "shorter than a chunk header"},
    {"wrong first chunk",
     [] {
         auto b = GoodModel().serialise();
         // Changes the low byte of the id, turning 0x0303 into 0x0304, while the length stays
         // right.
         b[0] = 0x04;
         return b;
     },
     "not the file chunk 0x0303"},
    {"truncated file",
     [] {
         auto b = GoodModel().serialise();
         // The length field of the file chunk still states the full size, so it promises about
         // twice the bytes that are left.
         b.resize(b.size() / 2);
         return b;
     },
     "the file is truncated"},
    {"child longer than its container",
     [] {
         bxo::ChunkWriter w;
         const size_t f = w.begin(BX_CHUNK_FILE);
         const size_t c = w.begin(BX_CHUNK_MODELNAME);
         w.str("x");
         w.end(c);
         w.end(f);
         // Must come after end(), which fills in the length itself. The name chunk starts at 6 and
         // the file chunk ends at 14; a length of 100 puts the name's end at 106.
         w.patchI32(c + 2, 100);
         return w.bytes();
     },
     "bytes past the end of the file chunk"},
    {"zero-length chunk",
     [] {
         bxo::ChunkWriter w;
         const size_t f = w.begin(BX_CHUNK_FILE);
         // The header is written by hand because begin() and end() count the header and so give at
         // least 6. A reader that stepped on by a length of 0 would stay on this chunk for ever.
         w.u16(0x0100);
         w.i32(0);
         w.end(f);
         return w.bytes();
     },
     "less than its own 6-byte header"},
    {"vertex count beyond the chunk",
     [] { return WithSegmentChunk({BX_CHUNK_VERTICES, Payload({1000000, 0})}); },
     "vertex count 1000000 but the chunk holds 0 vertex records"},
    {"second vertex chunk",
     [] {
         bxo::ModelFile f = GoodModel();
         // Extra chunks are written besides those made from the segment's own data, so segment 0
         // gets two vertex chunks. A count of 0 is used so that the repeat is the only fault.
         f.segments[0].extra.push_back({BX_CHUNK_VERTICES, Payload({0})});
         return f.serialise();
     },
     "a second vertex chunk in segment 0"},
    {"polygon vertex index at the vertex count",
     [] {
         bxo::ModelFile f = GoodModel();
         // The segment has vertices 0 to 2, so 3 is the first index out of range.
         f.segments[0].polygons[0].c = 3;
         return f.serialise();
     },
     "uses vertex 3, not below the vertex count 3"},
    {"polygons before vertices",
     [] {
         bxo::ChunkWriter w;
         w.i32(1);
         bxo::WritePolygon(w, bxo::Polygon{});
         return WithSegmentChunk({BX_CHUNK_POLYGONS, w.bytes()});
     },
     "comes before its vertex chunk"},
    {"geometry chunk before any segment",
     [] {
         bxo::ChunkWriter w;
         const size_t f = w.begin(BX_CHUNK_FILE);
         const size_t g = w.begin(BX_CHUNK_GEOMETRY);
         // The segment count promises one segment, but the first chunk after it is already a
         // segment's property.
         w.i32(1);
         const size_t c = w.begin(BX_CHUNK_SEGFLAGS);
         w.i32(2);
         w.end(c);
         w.end(g);
         w.end(f);
         return w.bytes();
     },
     "segment flags chunk has no segment"},
    {"link beyond the segment count",
     [] {
         bxo::ModelFile f = GoodModel();
         f.segments[0].links = std::array<int32_t, 3>{-1, 2, -1};
         return f.serialise();
     },
     "next sibling 2 of segment 0 is not a segment (count 2)"},
    {"more segments than declared",
     [] {
         bxo::ModelFile f = GoodModel();
         // The writer now stores a count of 3, which the loop below lowers to 2, leaving "extra"
         // as segment 2 when only 0 and 1 are declared.
         f.segment("extra");
         auto b = f.serialise();
         // The geometry chunk follows the file header, lists and materials: find it.
         for (size_t p = 6; p + 10 < b.size();) {
             const uint16_t id = static_cast<uint16_t>(b[p] | (b[p + 1] << 8));
             const int32_t len = b[p + 2] | (b[p + 3] << 8) | (b[p + 4] << 16) | (b[p + 5] << 24);
             if (id == BX_CHUNK_GEOMETRY) {
                 // Low byte of the 32-bit segment count, right after the 6-byte chunk header. The
                 // upper three bytes are already 0, as the count was 3.
                 b[p + 6] = 2;
                 break;
             }
             // The length includes the header, so adding it leads straight to the next chunk at
             // the same level.
             p += len;
         }
         return b;
     },
     "segment 2 is beyond the declared count 2"},
    {"name without a NUL at the chunk end",
     [] {
         bxo::ChunkWriter w;
         const size_t f = w.begin(BX_CHUNK_FILE);
         const size_t c = w.begin(BX_CHUNK_MODELNAME);
         // raw() adds no terminator, unlike str(), so the chunk ends right after the "c".
         w.raw("abc", 3);
         w.end(c);
         w.end(f);
         return w.bytes();
     },
     "runs to the end of its chunk without a NUL"},
    {"string of 90 characters",
     [] {
         bxo::ModelFile f = GoodModel();
         f.name = std::string(90, 'n');
         return f.serialise();
     },
     "no NUL within 80 bytes"},
    {"material name of 19 characters",
     [] {
         bxo::ModelFile f = GoodModel();
         f.materials[0].name = "abcdefghijklmnopqrs";
         return f.serialise();
     },
     "is longer than 18 characters"},
    {"texture list beyond the map",
     [] {
         bxo::ModelFile f = GoodModel();
         // Every material index stays valid here, so the length of the list is the only thing
         // changed.
         f.textures.assign(300, "t.pcx");
         return f.serialise();
     },
     "count 300 is more than the 256 the engine maps"},
    {"render method beyond the method table",
     [] {
         bxo::ModelFile f = GoodModel();
         f.materials[0].method = 300;
         return f.serialise();
     },
     "render method 300 is outside 0..255"},
    {"material texture beyond the file's list",
     [] {
         bxo::ModelFile f = GoodModel();
         // "So far" in the expected text shows that the check uses the names read before the
         // material, which works because the writer puts the lists first.
         f.materials[0].texture = 5;
         return f.serialise();
     },
     "texture 5 is not in the file's texture list (2 names so far)"},
    {"polygon material beyond the list",
     [] {
         bxo::ModelFile f = GoodModel();
         f.segments[0].polygons[0].front = 600;
         return f.serialise();
     },
     "names material 600 but the file's material list has 1"},
    {"camera shorter than its image",
     [] {
         bxo::ModelFile f;
         f.extra.push_back({BX_CHUNK_CAMERA, std::vector<uint8_t>(50, 0)});
         return f.serialise();
     },
     "camera needs 113 bytes of payload, has 50"},
    {"camera key count beyond the chunk",
     [] {
         bxo::ModelFile f;
         bxo::ChunkWriter w;
         bxo::Camera cam;
         cam.keys.resize(1);
         bxo::WriteCamera(w, cam);
         std::vector<uint8_t> payload = w.bytes();
         // Low byte of the key count, at offset 105 of the 113-byte camera image. The payload has
         // no chunk header, so the offset applies directly; one 58-byte key follows the image, not
         // nine.
         payload[105] = 9;
         f.extra.push_back({BX_CHUNK_CAMERA, payload});
         return f.serialise();
     },
     "camera key count 9 but the chunk holds 1"},
    {"negative key count",
     [] { return WithSegmentChunk({BX_CHUNK_SCALEKEYS, Payload({-4})}); }, "negative key count -4"},
};

TEST(BxoDump, ReportsEachFaultOfTheHostileTable) {
    for (const BadCase& c : kBadCases) {
        const Dump d = DumpBytes(c.make());
        // At least one and not exactly one, because a single damaged field can lead to further
        // reports. EXPECT lets the loop go on, so one run shows all failing cases.
        EXPECT_GE(d.result.problems, 1) << c.name << ":\n" << d.text;
        EXPECT_NE(d.text.find(c.expect), std::string::npos)
            << c.name << ": expected '" << c.expect << "' in:\n" << d.text;
    }
}

// Offsets are counted from the start of the file, not of the container. The file header takes 6
// bytes and the name chunk 6 + 3, so geometry starts at 15; its header and count take 10 more,
// which puts the links chunk at 25, or 0x19.
TEST(BxoDump, ProblemsNameTheOffsetOfTheirChunk) {
    bxo::ChunkWriter w;
    const size_t f = w.begin(BX_CHUNK_FILE);
    const size_t a = w.begin(BX_CHUNK_MODELNAME);
    w.str("ok");
    w.end(a);
    const size_t g = w.begin(BX_CHUNK_GEOMETRY); // at offset 15
    w.i32(1);
    const size_t l = w.begin(BX_CHUNK_LINKS);     // flags before a segment, at offset 25
    w.i32(0);
    w.i32(0);
    w.i32(0);
    w.end(l);
    w.end(g);
    w.end(f);
    // Pins the layout first, so that a change in the writer is not mistaken for a wrong offset in
    // the report.
    ASSERT_EQ(g, 15u);
    const Dump d = DumpBytes(w.bytes());
    EXPECT_NE(d.text.find("problem at 0x00000019: links chunk has no segment"), std::string::npos) << d.text;
}

TEST(BxoDump, RecordsOptionListsVerticesAndPolygons) {
    std::ostringstream out;
    bxo::DumpOptions o;
    o.records = true;
    bxo::DumpModel(GoodModel().serialise(), out, o);
    // GoodModel gives its vertices no normals, hence the zeros; the polygon below is not made
    // two-sided, hence flags 0x02 alone.
    EXPECT_NE(out.str().find("1: (1, 0, 0) normal (0, 0, 0)"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("0: vertices 0 1 2 materials 0/0 flags 0x02"), std::string::npos) << out.str();
}

// ---- the program ----

struct Program {
    // The exit code, or -1 when the program could not be started or did not exit normally; -1
    // cannot be confused with the codes 0, 1 and 2 tested below.
    int status;
    std::string out;
};

Program RunDump(const std::string& args) {
    // The command goes through a shell, so callers must quote paths themselves. Errors are merged
    // into the same pipe because the tests look for messages without caring which stream they came
    // on.
    const std::string cmd = std::string(BX_BIN_DIR) + "/bxo-dump " + args + " 2>&1";
    Program p{-1, ""};
    std::FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return p;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) p.out.append(buf, n);
    const int st = pclose(pipe);
    // pclose gives a wait status, not the exit code, so it has to be unpacked first.
    p.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return p;
}

std::string TempDir() {
    const std::string dir = std::string(BX_TEST_TMP) + "/bxo_dump";
    const std::string mk = "mkdir -p '" + dir + "'";
    // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns a
    // value. With -p an existing directory is no error.
    EXPECT_EQ(std::system(mk.c_str()), 0);
    return dir;
}

TEST(BxoDumpProgram, ExitStatusTellsGoodBadAndUnreadableFiles) {
    const std::string dir = TempDir();
    const std::string good = dir + "/good.bxo", bad = dir + "/bad.bxo";
    ASSERT_TRUE(GoodModel().save(good));
    auto b = GoodModel().serialise();
    // Ten bytes are enough: the length in the file chunk no longer matches the bytes present.
    b.resize(b.size() - 10);
    ASSERT_TRUE(bxo::SaveBytes(bad, b));

    Program p = RunDump("'" + good + "'");
    EXPECT_EQ(p.status, 0) << p.out;
    EXPECT_NE(p.out.find("no problems found"), std::string::npos) << p.out;
    p = RunDump("--summary '" + bad + "'");
    // Status 1 means the file was read but has problems; 2 is kept for files that cannot be read
    // and for wrong usage.
    EXPECT_EQ(p.status, 1) << p.out;
    EXPECT_NE(p.out.find("truncated"), std::string::npos) << p.out;
    EXPECT_EQ(p.out.find("0x00000000  file"), std::string::npos) << "--summary leaves out the tree:\n" << p.out;
    p = RunDump("'" + dir + "/missing.bxo'");
    EXPECT_EQ(p.status, 2);
    EXPECT_NE(p.out.find("cannot read"), std::string::npos) << p.out;
    std::remove(good.c_str());
    std::remove(bad.c_str());
}

TEST(BxoDumpProgram, HelpAndUsageErrors) {
    Program p = RunDump("--help");
    EXPECT_EQ(p.status, 0);
    EXPECT_NE(p.out.find("Usage: bxo-dump"), std::string::npos) << p.out;
    // No arguments is an error with status 2, unlike --help, which prints the usage and succeeds.
    p = RunDump("");
    EXPECT_EQ(p.status, 2);
    EXPECT_NE(p.out.find("no model file given"), std::string::npos) << p.out;
    p = RunDump("--bogus x.bxo");
    EXPECT_EQ(p.status, 2);
    EXPECT_NE(p.out.find("unknown option '--bogus'"), std::string::npos) << p.out;
}

} // namespace

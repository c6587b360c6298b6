// The model-file reader names what is wrong with a damaged file in the
// engine's log: a truncated file, a chunk past its container, a bad first
// chunk, a count the chunk cannot hold, polygons with bad vertex indices;
// a sound file gives no line, and a badly damaged one no more than nine.
#include "modelfile_support.h"

#include <fstream>
#include <sstream>

namespace {

class ModelFileDamageTest : public mf::ModelFileTest {
protected:
    void SetUp() override {
        // The base class has to run first, because the log path is built from its dir.
        mf::ModelFileTest::SetUp();
        log = dir + "/engine.log";
        // log is a member, which keeps the pointer from c_str() valid for the whole test; do not
        // change the string after this line.
        BX_LogFileName = log.c_str();
    }
    // Reads the log and then deletes it, so the next load in the same test starts with an empty
    // one. If nothing was logged the file does not exist, the stream fails to open and the result
    // is empty.
    std::vector<std::string> Lines() {
        std::ifstream in(log);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        std::remove(log.c_str());
        return lines;
    }
    // Loads bytes as model.bxo and returns the log lines the load wrote.
    std::vector<std::string> LinesOfLoading(const std::vector<uint8_t>& bytes) {
        Save(bytes);
        Model* m = BX_LoadModel("model.bxo", 0); // the test's folder is current
        // Damaged bytes may give a Model or null; these tests look at the log lines alone.
        if (m) BX_DeleteModel(m);
        return Lines();
    }
    std::string log;
};

bxo::ModelFile Cube() {
    bxo::ModelFile f;
    f.name = "cube";
    f.textures = {"a.pcx"};
    const uint16_t m = f.material("grey", 2);
    bxo::Segment& s = f.segment("body");
    // The bits of v pick the corner: v = 5 gives (1, 0, 1).
    for (int v = 0; v < 8; v++) s.vertex(v & 1, (v >> 1) & 1, v >> 2);
    // The last triangle names vertices 5, 6 and 7, so the highest index used is the last valid
    // one. The counts of 6 polygons and 8 vertices reappear in an expected log line below.
    for (int t = 0; t < 6; t++) s.triangle(t, t + 1, t + 2, m);
    s.positionkeys.resize(3);
    return f;
}

std::string Expected(const std::string& detail) { return "model.bxo (damaged model file: " + detail + ")"; }

TEST_F(ModelFileDamageTest, ASoundFileWritesNoLine) {
    EXPECT_TRUE(LinesOfLoading(Cube().serialise()).empty());
}

TEST_F(ModelFileDamageTest, AFileCutInHalfNamesTheByteItEndsAt) {
    std::vector<uint8_t> b = Cube().serialise();
    const size_t full = b.size();
    // The length stored in the file chunk is not adjusted, so it still promises the full size.
    b.resize(full / 2);
    const std::vector<std::string> lines = LinesOfLoading(b);
    // The cut falls inside nested chunks, so the truncation line is followed by at least one about
    // a chunk running past its container; the exact number is left open.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], Expected("truncated at byte " + std::to_string(full / 2) + " of the " + std::to_string(full) +
                                 " bytes its file chunk gives"));
    EXPECT_NE(lines[1].find("past the end of its container at byte " + std::to_string(full / 2)), std::string::npos)
        << lines[1];
}

TEST_F(ModelFileDamageTest, DamageOfEachKindIsNamed) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string line;
    };
    std::vector<Case> cases;
    {
        std::vector<uint8_t> b = Cube().serialise();
        // Ids are stored low byte first, so changing byte 0 turns 0x0303 into 0x0304.
        b[0] = 0x04;
        cases.push_back({"first chunk 0x0304", b, Expected("bad header: the first chunk's id is 0x0304, not 0x0303")});
    }
    {
        bxo::ChunkWriter w;
        const size_t file = w.begin(BX_CHUNK_FILE);
        w.u16(BX_CHUNK_MODELNAME);
        // A chunk's length includes its own header of a 2-byte id and a 4-byte length, so 3 is
        // impossible. The file chunk's header takes bytes 0 to 5, which puts this chunk at byte 6.
        w.i32(3);
        w.end(file);
        cases.push_back({"a chunk length below its header", w.bytes(),
                         Expected("chunk 0x0100 at byte 6 gives length 3, less than its 6-byte header")});
    }
    {
        bxo::ChunkWriter w;
        const size_t file = w.begin(BX_CHUNK_FILE);
        const size_t g = w.begin(BX_CHUNK_GEOMETRY);
        w.i32(1);
        const size_t seg = w.begin(BX_CHUNK_SEGMENT);
        w.str("s");
        w.end(seg);
        // This chunk starts at byte 24: 6 for the file header, 6 for the geometry header, 4 for
        // the segment count, and 8 for the segment chunk with its header, "s" and NUL.
        const size_t v = w.begin(BX_CHUNK_VERTICES);
        w.i32(1000);
        w.zeros(2 * BX_FILE_VERTEX);
        w.end(v);
        w.end(g);
        w.end(file);
        cases.push_back({"a vertex count the chunk cannot hold", w.bytes(),
                         Expected("chunk 0x1030 at byte 24 promises 1000 records of 18 bytes and holds 2")});
    }
    {
        bxo::ModelFile f = Cube();
        // Index 8 is one past the last of the 8 vertices and -1 is below the first, so two of the
        // six polygons are bad. They are reported together in one line.
        f.segments[0].polygons[1].c = 8;
        f.segments[0].polygons[4].a = -1;
        cases.push_back({"polygons naming vertices outside the segment", f.serialise(), ""});
    }
    for (const Case& c : cases) {
        const std::vector<std::string> lines = LinesOfLoading(c.bytes);
        ASSERT_EQ(lines.size(), 1u) << c.what;
        // An empty expected line means that only part of the message is compared.
        if (!c.line.empty())
            EXPECT_EQ(lines[0], c.line) << c.what;
        else
            EXPECT_NE(lines[0].find(": 2 of its 6 polygons name vertices outside the segment's 8"), std::string::npos)
                << lines[0];
    }
}

TEST_F(ModelFileDamageTest, AFileDamagedEverywhereWritesAtMostNineLines) {
    bxo::ModelFile f = Cube();
    for (int k = 0; k < 40; k++) {
        bxo::Segment& s = f.segment("s" + std::to_string(k));
        for (int v = 0; v < 3; v++) s.vertex(v, 0, 0);
        s.triangle(0, 1, 2, 0).c = 3; // vertex 3 does not exist
    }
    const std::vector<std::string> lines = LinesOfLoading(f.serialise());
    // Forty segments with one bad polygon each could give forty lines. The log stops after eight
    // of them and adds a ninth saying that the rest is not listed.
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines.back(), Expected("further damage not listed"));
}

} // namespace

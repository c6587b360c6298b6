// The real scene in this process on the software board, with the plug-in's
// own model files: how a frame bends the ondrel, the spiral's lines (from the
// board's call trace), what the picture shows where the ondrel, the walls
// and the spiral are, and how many polygons go to the render list.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>

#include "render/bx_context.h"
#include "render/bx_frame.h"
#include "scene_support.h"
#include "texture/bx_texture.h"
#include "world/bx_material.h"

namespace {

using namespace scene_test;

// A whole pixel. The equality operator lets the tests compare points exactly.
struct Point {
    int x, y;
    bool operator==(const Point&) const = default;
};

// GoogleTest finds this by argument lookup, so a failed comparison prints coordinates instead of
// raw bytes.
void PrintTo(const Point& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }

struct Line {
    Point from, to;
    std::uint32_t colour;  // the constant colour in force when it was drawn
};

// The grDrawLine calls of the trace, each with the grConstantColorValue before it.
std::vector<Line> TracedLines() {
    std::vector<Line> lines;
    std::istringstream in(GH_TraceText());
    std::string s;
    // Kept from one trace line to the next, since a constant colour stays in force until another
    // call replaces it.
    std::uint32_t colour = 0;
    while (std::getline(in, s)) {
        unsigned c;
        double x1, y1, x2, y2;
        // sscanf returns how many values it converted, so a trace line of another call fails at
        // the literal text and is passed over. A line is taken only when all four coordinates were
        // read.
        if (std::sscanf(s.c_str(), "grConstantColorValue(0x%X)", &c) == 1) colour = c;
        if (std::sscanf(s.c_str(), "grDrawLine((%lf, %lf), (%lf, %lf))", &x1, &y1, &x2, &y2) == 4)
            lines.push_back({{int(x1), int(y1)}, {int(x2), int(y2)}, colour});
    }
    return lines;
}

// Point i of the spiral and its colour word, as the scene's steps state them.
Point SpiralPoint(int i, int bin) {
    const double angle = i * 10 * 0.017453292519943295;
    // Rounding the angle to 32 bits before the sine and cosine matters: together with the
    // truncation below it decides which pixel a point falls on near the quarter turns.
    const double a = static_cast<float>(angle);
    // Point 0 of a silent frame has radius 10 and lies at (330, 240); with its bin at 255 the
    // radius is 265 and it lies at (585, 240).
    const int radius = bin + i + 10;
    return {static_cast<int>(320 + std::cos(a) * radius), static_cast<int>(240 + std::sin(a) * radius)};
}

std::uint32_t SpiralColour(int i) {
    const double angle = i * 10 * 0.017453292519943295;
    const double a = static_cast<float>(angle);
    // Each channel runs from 0 to 62. Red uses the rounded angle, green and blue half of the
    // unrounded one.
    const std::uint32_t r = static_cast<std::uint32_t>((std::sin(a) + 1) * 31);
    const std::uint32_t g = static_cast<std::uint32_t>((std::cos(angle / 2) + 1) * 31);
    const std::uint32_t b = static_cast<std::uint32_t>((std::sin(angle / 2) + 1) * 31);
    // The factor 1024 is 4 x 256: it scales the channels to at most 248 and frees the low byte for
    // 255. Point 0 has channels 31, 62 and 31, so its word is 0x7CF87CFF.
    return ((r * 256 + g) * 256 + b) * 1024 + 255;
}

// The data files are copied once for the whole suite, while the scene is set up and torn down
// around each test. Tests fill the spectrum, call Frame, then look at the bent vertices, the trace
// or the picture.
class SceneFrame : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new std::string(ScratchFolder("scene_frame"));
        CopyData(*dir_);
    }
    static void TearDownTestSuite() { delete dir_; }

    void SetUp() override {
        SetUpIn(*dir_);
        // These assertions are fatal: if one fails in SetUp, the test body does not run and cannot
        // index vertices that are not there.
        ASSERT_NE(Scene.ondrel, nullptr);
        ASSERT_GE(Scene.ondrel->segmentcount, 1);
        const Segment& s = Scene.ondrel->segments[0];
        ASSERT_EQ(s.vertexcount, SCENE_BENT_VERTICES) << "the ondrel is built with exactly 144 groups of four";
        // Copied before the first frame, because drawing rewrites the heights in the model itself.
        loaded_.assign(s.vertices, s.vertices + s.vertexcount);
    }
    void TearDown() override {
        // Tracing is global to the board, so it is switched off and emptied here to keep it out of
        // the next test.
        GH_SetTrace(0);
        GH_TraceClear();
        TearDownScene();
    }

    // One frame; with the call trace when asked.
    void Frame(bool trace = false) {
        // Clearing first makes the trace hold this frame alone. Recording stops after the frame,
        // but the text stays readable until the next clear.
        GH_TraceClear();
        GH_SetTrace(trace ? 1 : 0);
        EXPECT_EQ(RenderScene(&spectrum_.module), 0);
        GH_SetTrace(0);
    }

    const Vertex& V(int j) const { return Scene.ondrel->segments[0].vertices[j]; }

    static std::string* dir_;
    Spectrum spectrum_;
    std::vector<Vertex> loaded_;
};

std::string* SceneFrame::dir_ = nullptr;

TEST_F(SceneFrame, SilenceGivesEveryGroupTheRestHeightsOfGroupZero) {
    // A loud frame comes first so that the silent one has something to undo; heights added to the
    // previous frame's would still be raised. The fixed seed repeats the same bins in every run.
    std::mt19937 random(7);
    for (int i = 0; i < 576; ++i) spectrum_.bins()[i] = static_cast<std::uint8_t>(random() % 256);
    Frame();
    spectrum_.fill(0);
    Frame();
    for (int j = 0; j < SCENE_BENT_VERTICES; ++j) {
        SCOPED_TRACE("vertex " + std::to_string(j));
        EXPECT_EQ(V(j).y, Scene.rest[j % 4].y) << "heights are written afresh from the rest heights";
        EXPECT_EQ(V(j).x, loaded_[j].x);
        EXPECT_EQ(V(j).z, loaded_[j].z);
        EXPECT_EQ(V(j).y, loaded_[j].y) << "the model's groups are built with group 0's heights";
    }
    for (int k = 0; k < 4; ++k) EXPECT_EQ(Scene.rest[k].y, loaded_[k].y);
}

TEST_F(SceneFrame, EachBinLiftsItsGroupBy25PerStep) {
    std::mt19937 random(11);
    for (int i = 0; i < 576; ++i) spectrum_.bins()[i] = static_cast<std::uint8_t>(random() % 256);
    // The first, a middle and the last bin are forced to full scale, so the largest lift, 25 x 255
    // = 6375, is certain to occur.
    for (int full : {0, 37, 143}) spectrum_.bins()[full] = 255;
    spectrum_.bins()[144] = 200;  // beyond the bins the scene reads
    Frame();
    for (int j = 0; j < SCENE_BENT_VERTICES; ++j) {
        // Four consecutive vertices share a bin: vertex 150 is in group 37 and takes the rest
        // height of corner 2.
        const int bin = spectrum_.bins()[j / 4];
        EXPECT_EQ(V(j).y, Scene.rest[j % 4].y + 25.0f * bin) << "vertex " << j << ", bin " << bin;
        EXPECT_EQ(V(j).x, loaded_[j].x) << "vertex " << j;
    }
    for (int full : {0, 37, 143})
        for (int k = 0; k < 4; ++k) EXPECT_EQ(V(4 * full + k).y - Scene.rest[k].y, 6375.0f) << "bin " << full;
}

TEST_F(SceneFrame, SpiralIs144LinesFromTheRightOfTheCentreWithRadiiOfTheBins) {
    struct Case {
        const char* name;
        int bin;  // every bin; -1: seeded random
    } cases[] = {{"silent", 0}, {"full scale", 255}, {"random", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 random(3);
        for (int i = 0; i < 576; ++i)
            spectrum_.bins()[i] = static_cast<std::uint8_t>(c.bin >= 0 ? c.bin : static_cast<int>(random() % 256));
        Frame(true);
        const std::vector<Line> lines = TracedLines();
        // Fatal, because the loop below indexes 144 lines.
        ASSERT_EQ(lines.size(), 144u) << "the scene draws no other lines";
        EXPECT_EQ(lines[0].from, (Point{330, 240})) << "whatever bin 0 holds";
        for (int i = 0; i < 144; ++i) {
            const Point want = SpiralPoint(i, spectrum_.bins()[i]);
            EXPECT_EQ(lines[i].to, want) << "point " << i << ": (" << lines[i].to.x << ", " << lines[i].to.y
                                         << "), expected (" << want.x << ", " << want.y << ")";
            if (i > 0) {
                EXPECT_EQ(lines[i].from, lines[i - 1].to) << "line " << i << " starts where the last ended";
            }
            EXPECT_EQ(lines[i].colour, SpiralColour(i)) << "line " << i;
        }
    }
}

TEST_F(SceneFrame, SpiralPointsOfASilentFrameAndOfAFullScaleBin) {
    Frame(true);
    std::vector<Line> silent = TracedLines();
    ASSERT_EQ(silent.size(), 144u);
    // Radius i + 10 at 10 degrees a step. The angles are 32-bit floats, a hair
    // off the true quarter turns, and the points are truncated: a hair left
    // of 320 or above 240 drops a pixel.
    EXPECT_EQ(silent[0].to, (Point{330, 240}));
    EXPECT_EQ(silent[9].to, (Point{319, 259}));
    EXPECT_EQ(silent[18].to, (Point{292, 239}));
    EXPECT_EQ(silent[27].to, (Point{320, 203}));
    EXPECT_EQ(silent[36].to, (Point{365, 240}));
    EXPECT_EQ(silent[143].to, SpiralPoint(143, 0));

    for (int bin : {5, 100, 143}) {
        spectrum_.fill(0);
        spectrum_.bins()[bin] = 255;
        Frame(true);
        const std::vector<Line> loud = TracedLines();
        ASSERT_EQ(loud.size(), 144u);
        // Distances from the centre of the screen. Both ends are truncated to whole pixels, hence
        // the tolerance of 1.5 on the difference.
        const double r0 = std::hypot(silent[bin].to.x - 320, silent[bin].to.y - 240);
        const double r1 = std::hypot(loud[bin].to.x - 320, loud[bin].to.y - 240);
        EXPECT_NEAR(r1 - r0, 255.0, 1.5) << "bin " << bin << " pushes its point 255 pixels out";
        // The neighbouring point must not move: the next one, or the previous one for bin 143,
        // which has no next.
        EXPECT_EQ(loud[bin + (bin < 143 ? 1 : -1)].to, silent[bin + (bin < 143 ? 1 : -1)].to) << "bin " << bin;
        if (bin == 143) {
            // Point 143 has radius 143 + 255 + 10 = 408 at 1430 degrees, which is 10 degrees short
            // of a full turn, so x comes to about 721.
            EXPECT_GT(loud[bin].to.x, 639) << "off-screen points are passed on unchanged";
        }
    }
}

// A point strictly inside the triangle of screen vertices a, b, c.
bool Inside(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c, double x, double y) {
    // The sign tells on which side of the edge p to q the point lies. Three equal signs mean
    // inside for either winding, and a point exactly on an edge gives 0 and counts as outside.
    auto side = [x, y](const ScreenVertex& p, const ScreenVertex& q) {
        return (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x);
    };
    const double d0 = side(a, b), d1 = side(b, c), d2 = side(c, a);
    return (d0 > 0 && d1 > 0 && d2 > 0) || (d0 < 0 && d1 < 0 && d2 < 0);
}

// Index of the largest channel, 0 for red, 1 for green, 2 for blue. A tie goes to the earlier one,
// so grey and black count as red.
int Dominant(double r, double g, double b) { return r >= g && r >= b ? 0 : (g >= b ? 1 : 2); }

TEST_F(SceneFrame, PictureShowsTheWallsEverywhereAndTheOndrelWhereItIs) {
    Frame();
    Picture p;
    ASSERT_TRUE(p.read());

    // The camera sits inside the walls: every corner of the screen is the
    // tunnel's blue wall, and nearly no pixel is left black.
    for (auto [cx, cy] : {std::pair{0, 0}, {624, 0}, {0, 464}, {624, 464}})
        for (int y = cy; y < cy + 16; ++y)
            for (int x = cx; x < cx + 16; ++x)
                ASSERT_TRUE(p.b(x, y) > 0 && p.b(x, y) >= p.r(x, y))
                    << "pixel (" << x << ", " << y << ") is not wall: r " << p.r(x, y) << " g " << p.g(x, y)
                    << " b " << p.b(x, y);
    int black = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) black += p.at(x, y) == 0;
    // The limit is one pixel in twenty, 15360 of 307200.
    EXPECT_LT(black, 640 * 480 / 20) << "black pixels: " << black;

    // The nearest front faces of the crown show their material's colour.
    const Segment& crown = Scene.ondrel->segments[0];
    struct Face {
        const Polygon* polygon;
        float depth;
    };
    std::vector<Face> faces;
    for (int i = 0; i < crown.polygoncount; ++i) {
        const Polygon& q = crown.polygons[i];
        const ScreenVertex& a = *q.a->screenvertex;
        const ScreenVertex& b = *q.b->screenvertex;
        const ScreenVertex& c = *q.c->screenvertex;
        // The combined outcode is zero only when all three corners are inside the view, so partly
        // visible faces are left out.
        if (a.outcode | b.outcode | c.outcode) continue;
        // Twice the signed area in pixels. The test below wants it above 60, which drops faces
        // turned away, whose sign is negative, and those under 30 pixels.
        const double area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
        const float* m = BX_Materials[q.frontmaterial].colour;
        // The middle of the three channels, as the largest of the pairwise minima: (200, 50, 120)
        // gives 50, 50 and 120, so 120. Its distance from the largest channel measures how clearly
        // one colour dominates.
        const float second = std::max({std::min(m[0], m[1]), std::min(m[1], m[2]), std::min(m[0], m[2])});
        // Faces whose colour stands out from the blue wall behind them.
        if (area > 60 && *std::max_element(m, m + 3) - second >= 60 && Dominant(m[0], m[1], m[2]) != 2)
            faces.push_back({&q, std::max({a.z, b.z, c.z})});
    }
    ASSERT_GE(faces.size(), 10u) << "front faces of the crown on screen";
    // Sorted by the depth of each face's farthest corner, nearest first, as these are the least
    // likely to be hidden by other parts of the model.
    std::sort(faces.begin(), faces.end(), [](const Face& l, const Face& r) { return l.depth < r.depth; });
    int covered = 0, matching = 0;
    for (size_t f = 0; f < 10; ++f) {
        const Polygon& q = *faces[f].polygon;
        const float* m = BX_Materials[q.frontmaterial].colour;
        const ScreenVertex &a = *q.a->screenvertex, &b = *q.b->screenvertex, &c = *q.c->screenvertex;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                if (Inside(a, b, c, x + 0.5, y + 0.5)) {
                    ++covered;
                    // Lighting changes the brightness of a face, so only the dominant channel is
                    // compared, not the exact colour.
                    matching += Dominant(p.r(x, y), p.g(x, y), p.b(x, y)) == Dominant(m[0], m[1], m[2]);
                }
    }
    ASSERT_GT(covered, 100);
    // The rest, up to a fifth, allows for pixels where something else is drawn over the face.
    EXPECT_GT(matching, covered * 8 / 10) << matching << " of " << covered
                                          << " pixels under the crown's nearest faces have its colour";
}

// The lines take whatever alpha blend the render-list flush left in force;
// the models are built so that it is an opaque one, whichever way the
// entities have turned (half a turn of the ondrel is every case).
TEST_F(SceneFrame, SpiralLinesAreDrawnOpaqueInTheirColours) {
    // Silence keeps every line at the place SpiralPoint gives for bin 0, so the same pixels can be
    // checked in each sampled frame.
    spectrum_.fill(0);
    for (int frame = 1; frame <= 120; ++frame) {
        Frame();
        // Every frame is drawn so that the entities keep turning, but only frames 1, 16, 31 and so
        // on up to 106 are read back, eight in all.
        if (frame % 15 != 1) continue;
        Picture p;
        ASSERT_TRUE(p.read());
        int checked = 0;
        for (int i = 60; i < 144; i += 6) {
            const Point from = SpiralPoint(i - 1, 0), to = SpiralPoint(i, 0);
            // On a short line the pixels around the middle lie too close to its ends and to the
            // neighbouring lines, which have other colours.
            if (std::abs(to.x - from.x) + std::abs(to.y - from.y) < 12) continue;
            const std::uint32_t word = SpiralColour(i);
            const int r = word >> 24, g = (word >> 16) & 255, b = (word >> 8) & 255;
            // Some pixel next to the middle of the line has the line's colour.
            const int mx = (from.x + to.x) / 2, my = (from.y + to.y) / 2;
            // The tolerances are one step of a 5-6-5 pixel: 8 for red and blue, 4 for green.
            bool found = false;
            for (int y = my - 1; y <= my + 1; ++y)
                for (int x = mx - 1; x <= mx + 1; ++x)
                    found = found || (std::abs(p.r(x, y) - r) <= 8 && std::abs(p.g(x, y) - g) <= 4 &&
                                      std::abs(p.b(x, y) - b) <= 8);
            EXPECT_TRUE(found) << "frame " << frame << ", line " << i << " near (" << mx << ", " << my
                               << ") in colour (" << r << ", " << g << ", " << b << "), pixel (" << p.r(mx, my)
                               << ", " << p.g(mx, my) << ", " << p.b(mx, my) << ")";
            ++checked;
        }
        // Guards against the length test above skipping so many lines that the loop proves
        // nothing.
        EXPECT_GE(checked, 8);
    }
}

TEST_F(SceneFrame, DeferredPolygonsStayWellWithinTheRenderList) {
    // Counted from the models as loaded, by the method of each polygon's front material, before
    // clipping can split any of them.
    int deferred = 0;
    for (const Model* m : {Scene.ondrel, Scene.walls})
        for (int s = 0; s < m->segmentcount; ++s)
            for (int i = 0; i < m->segments[s].polygoncount; ++i)
                deferred += BX_MethodTable[BX_Materials[m->segments[s].polygons[i].frontmaterial].rendermethod]
                                .deferred;
    EXPECT_GT(deferred, 0) << "the models use deferred methods";
    EXPECT_LT(deferred, 1000) << "room for the pieces clipping makes";
    std::mt19937 random(5);
    for (int frame = 0; frame < 90; ++frame) {
        // New random heights in each frame move the crown about, so that clipping and the length
        // of the list vary. The length is still readable after the frame has been drawn.
        for (int i = 0; i < 576; ++i) spectrum_.bins()[i] = static_cast<std::uint8_t>(random() % 256);
        Frame();
        EXPECT_GT(BX_RenderList.length, 0) << "frame " << frame;
        EXPECT_LT(BX_RenderList.length, 1500) << "frame " << frame;
    }
}

TEST_F(SceneFrame, SetsUpAgainAfterATearDown) {
    Frame();
    // Torn down in the middle of the test, on top of the fixture's own TearDown at the end, so the
    // scene has to come up twice in one process.
    TearDownScene();
    EXPECT_EQ(Scene.ondrel, nullptr);
    EXPECT_EQ(Scene.lights.lights, nullptr) << "the light arrays are released with the scene";
    EXPECT_EQ(BX_FrameLights.lights, nullptr);
    EXPECT_EQ(RenderScene(&spectrum_.module), 0) << "no scene: nothing is drawn";
    SetUpIn(*dir_);
    ASSERT_NE(Scene.walls, nullptr);
    spectrum_.fill(9);
    Frame(true);
    EXPECT_EQ(TracedLines().size(), 144u);
    // Vertex 5 is corner 1 of group 1, and a bin of 9 lifts it by 25 x 9 = 225.
    EXPECT_EQ(V(5).y, Scene.rest[1].y + 225.0f);
    EXPECT_EQ(GH_TraceCount("grBufferSwap"), 1);
}

TEST_F(SceneFrame, ModelsUseLitEnvironmentMappedTexturedTranslucentAndKeyedMaterials) {
    bool lit_envmapped = false, translucent = false, keyed = false, textured = false;
    for (int i = 0; i < BX_MaterialCount; ++i) {
        const Material& m = BX_Materials[i];
        // Slots without a name are unused and must not count towards the kinds found.
        if (m.name[0] == '\0') continue;
        lit_envmapped |= m.envmapping != 0 && m.rendermethod == 32;
        translucent |= m.rendermethod == 38;
        keyed |= m.rendermethod == 10 || m.rendermethod == 34;
        textured |= m.rendermethod == 26;
    }
    EXPECT_TRUE(lit_envmapped && translucent && keyed && textured);
    EXPECT_TRUE(Scene.ondrel->segments[0].flags & BX_SEG_NORMALS) << "environment mapping needs world normals";
    // Every texture the models name was found and made.
    int named = 0;
    for (int i = 0; i < BX_TextureCount; ++i) {
        if (BX_Textures[i].name == nullptr) continue;
        ++named;
        EXPECT_NE(BX_Textures[i].data, nullptr) << BX_Textures[i].name;
        EXPECT_GE(BX_Textures[i].width, 32) << BX_Textures[i].name;
    }
    // An exact count, since the loop above would also pass if no texture had been named at all.
    EXPECT_EQ(named, 5);
    EXPECT_NEAR(Scene.ondrel->halfextent, 8000.0f, 1.0f) << "the hoop sets the camera distance";
}

}  // namespace

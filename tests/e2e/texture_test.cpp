// Textured models loaded from model files that name image files written
// here: the covered pixels show the texels that the polygon's texture
// coordinates select, drawn at once (decal), blended over what lies behind
// (translucent, from the render list) or leaving the black texels undrawn
// (keyed).
//
// Every model holds a "face" square of half-size 40 at z = 0 whose texture
// coordinates run u 0..1 from world x = 40 to -40 and v 0..1 from y = 40 to
// -40, which the camera shows as u to the right and v downwards; optionally a
// larger opaque blue "back" square at z = -20 behind it.
#include <cmath>
#include <sstream>

#include "e2e_support.h"
#include "device/bx_methods.h"
#include "texture/bx_texture.h"

namespace {

using e2e::Expect;
using e2e::Rgb;
using e2e::Screen;
using e2e::Vec;

constexpr int kSide = 16;   // texels per side
constexpr float kHalf = 40; // half-size of the face
const Rgb kBlue{0, 0, 255};

// A file that names the texture and holds the face (method, alpha) and,
// with `back`, the blue square; the face comes first in the file.
bxo::ModelFile TexturedFile(const std::string& image, std::int32_t method, float alpha, bool back)
{
    bxo::ModelFile file;
    const std::uint16_t face = file.material("FACE", method);
    file.materials[face].texture = file.texture(image);
    file.materials[face].colour = std::array<float, 4>{255, 255, 255, alpha};
    const std::uint16_t blue = file.material("BACK", T_CFLAT);
    file.materials[blue].colour = std::array<float, 4>{0, 0, 255, 255};

    bxo::Segment& s = file.segment("face");
    s.flags = 0;
    const int a = s.vertex(kHalf, kHalf, 0), b = s.vertex(-kHalf, kHalf, 0);
    const int c = s.vertex(-kHalf, -kHalf, 0), d = s.vertex(kHalf, -kHalf, 0);
    s.triangle(a, b, c, face).twoSided(face).uv(0, 0, 1, 0, 1, 1);
    s.triangle(a, c, d, face).twoSided(face).uv(0, 0, 1, 1, 0, 1);
    if (back) {
        bxo::Segment& t = file.segment("back");
        t.flags = 0;
        const float h = 1.5f * kHalf;
        const int e = t.vertex(h, h, -20), f = t.vertex(-h, h, -20);
        const int g = t.vertex(-h, -h, -20), k = t.vertex(h, -h, -20);
        t.triangle(e, f, g, blue).twoSided(blue);
        t.triangle(e, g, k, blue).twoSided(blue);
    }
    return file;
}

// Screen rectangle of the face (the square projects to an upright rectangle).
struct FaceOnScreen {
    Screen topLeft = Expect(Vec{kHalf, kHalf, 0});
    Screen bottomRight = Expect(Vec{-kHalf, -kHalf, 0});
    // Texture coordinates (0..1) at the centre of pixel (x, y).
    double U(int x) const { return (x + 0.5 - topLeft.x) / (bottomRight.x - topLeft.x); }
    double V(int y) const { return (y + 0.5 - topLeft.y) / (bottomRight.y - topLeft.y); }
};

// Checks every pixel of the face (but a rim of one texel) whose texel position (u, v
// scaled as the engine scales them: 255 of 256 across the texture) passes
// `inside`, which keeps away from the edges between texels of different
// colour; `expected` gives the colour the pixel must show at texel (tx, ty).
void ExpectFace(const std::function<Rgb(int, int)>& expected, const std::function<bool(double, double)>& inside,
                int tolerance, const char* what)
{
    const FaceOnScreen face;
    int checked = 0, wrong = 0;
    std::ostringstream first;
    for (int y = static_cast<int>(face.topLeft.y); y <= static_cast<int>(face.bottomRight.y); ++y) {
        for (int x = static_cast<int>(face.topLeft.x); x <= static_cast<int>(face.bottomRight.x); ++x) {
            const double tx = face.U(x) * kSide * 255.0 / 256.0, ty = face.V(y) * kSide * 255.0 / 256.0;
            // Bilinear filtering in wrap mode blends the outermost half texel
            // with the opposite side of the texture.
            if (tx < 1.0 || ty < 1.0 || tx > kSide - 1.0 || ty > kSide - 1.0) continue;
            if (!inside(tx, ty)) continue;
            ++checked;
            const Rgb want = expected(static_cast<int>(tx), static_cast<int>(ty));
            const Rgb shown = e2e::Shown(x, y);
            if (!e2e::Near(shown, want, tolerance) && wrong++ == 0) {
                first << "pixel (" << x << ", " << y << ") at texel (" << tx << ", " << ty << ") expected "
                      << e2e::Text(want) << " within " << tolerance << ", shows " << e2e::Text(shown);
            }
        }
    }
    EXPECT_GT(checked, 5000) << what << ": the face covers about 30000 pixels";
    EXPECT_EQ(0, wrong) << what << ": " << wrong << " of " << checked << " pixels wrong; first " << first.str();
}

// Four quadrants of 8 x 8 texels: red, green / blue, yellow.
const e2e::Palette8 kQuadrantPalette = [] {
    e2e::Palette8 p{};
    p[1] = {252, 0, 0};
    p[2] = {0, 252, 0};
    p[3] = {0, 0, 252};
    p[4] = {252, 252, 0};
    return p;
}();
int QuadrantIndex(int tx, int ty) { return 1 + (tx >= 8 ? 1 : 0) + (ty >= 8 ? 2 : 0); }
Rgb Widened(Rgb c) { return Rgb{c.r | c.r >> 6, c.g | c.g >> 6, c.b | c.b >> 6}; }
Rgb QuadrantColour(int tx, int ty) { return Widened(kQuadrantPalette[static_cast<std::size_t>(QuadrantIndex(tx, ty))]); }
// More than one texel away from the lines between the quadrants.
bool AwayFromQuadrantEdges(double tx, double ty)
{
    return std::fabs(tx - 8.0) > 1.0 && std::fabs(ty - 8.0) > 1.0;
}

std::vector<std::uint8_t> QuadrantPixels()
{
    std::vector<std::uint8_t> pixels(kSide * kSide);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            pixels[static_cast<std::size_t>(y * kSide + x)] = static_cast<std::uint8_t>(QuadrantIndex(x, y));
        }
    }
    return pixels;
}

class TexturedModel : public e2e::EngineTest {};

TEST_F(TexturedModel, DecalTextureFromAPcxFileShowsItsTexels)
{
    e2e::WritePCX("quadrants.pcx", kSide, kSide, QuadrantPixels(), kQuadrantPalette);
    Model* model = Load(TexturedFile("quadrants.pcx", T_TEXTURED, 255, false), "decal.bxo");
    ASSERT_NE(nullptr, model);
    ASSERT_GE(BX_FindTexture("quadrants.pcx"), 0) << "the model file's texture is in the table";
    Entity* entity = Make(model, "decal");
    RenderFrame({entity});

    ExpectFace(QuadrantColour, AwayFromQuadrantEdges, 12, "decal texture");
    EXPECT_TRUE(e2e::ShowsColour(20, 20, Rgb{0, 0, 0}, 0)) << "outside the face the cleared frame stays";
}

TEST_F(TexturedModel, TranslucentTextureBlendsOverTheSquareBehindIt)
{
    e2e::WritePCX("quadrants.pcx", kSide, kSide, QuadrantPixels(), kQuadrantPalette);
    Model* model = Load(TexturedFile("quadrants.pcx", T_TRANSLUCENT_TEXTURED, 128, true), "glass.bxo");
    ASSERT_NE(nullptr, model);
    Entity* entity = Make(model, "glass");
    RenderFrame({entity});

    // Texel x 128/255 + blue x 127/255, per channel.
    const auto blended = [](int tx, int ty) {
        const Rgb t = QuadrantColour(tx, ty);
        const auto mix = [](int src, int dst) { return static_cast<int>(std::lround((src * 128.0 + dst * 127.0) / 255.0)); };
        return Rgb{mix(t.r, kBlue.r), mix(t.g, kBlue.g), mix(t.b, kBlue.b)};
    };
    ExpectFace(blended, AwayFromQuadrantEdges, 12, "translucent texture over blue");
    // Between the face's edge and the back square's edge only blue shows.
    const Screen backOnly = Expect(Vec{1.25 * kHalf, 0, -20});
    EXPECT_TRUE(e2e::ShowsColour(backOnly.x, backOnly.y, kBlue, 8)) << "the back square around the face";
}

// 4 x 4 blocks of texels, alternately orange (index 7) and black (index 0).
bool OrangeBlock(int tx, int ty) { return ((tx / 4) + (ty / 4)) % 2 == 0; }
// Inside a block by more than one texel.
bool InsideABlock(double tx, double ty)
{
    const double bx = std::fmod(tx, 4.0), by = std::fmod(ty, 4.0);
    return bx > 1.0 && bx < 3.0 && by > 1.0 && by < 3.0;
}

TEST_F(TexturedModel, KeyedTextureFromABmpFileLeavesItsBlackTexelsUndrawn)
{
    // Keyed methods pass the texels the conversion made transparent only in
    // a format with alpha; the 5-6-5 default has none.
    BX_TextureFormat = BX_TEXFORMAT_ARGB1555;
    e2e::Palette8 palette{};
    palette[7] = {252, 128, 0};
    std::vector<std::uint8_t> pixels(kSide * kSide);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            pixels[static_cast<std::size_t>(y * kSide + x)] = OrangeBlock(x, y) ? 7 : 0;
        }
    }
    e2e::WriteBMP("checker.bmp", kSide, kSide, pixels, palette);
    Model* model = Load(TexturedFile("checker.bmp", T_XTEXTURED, 255, true), "keyed.bxo");
    ASSERT_NE(nullptr, model);
    Entity* entity = Make(model, "keyed");
    RenderFrame({entity});

    // Orange in 5-5-5: (31, 16, 0) widened.
    const Rgb orange{255, 132, 0};
    ExpectFace([&](int tx, int ty) { return OrangeBlock(tx, ty) ? orange : kBlue; }, InsideABlock, 12,
               "keyed texture over blue");
}

} // namespace

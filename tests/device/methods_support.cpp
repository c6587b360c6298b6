// Fixtures shared by the render-method and 2D-drawing tests (methods_support.h).
#include "methods_support.h"

#include "board_start.h"

#include <glide.h>
#include <glide_host.h>

#include <cstdio>
#include <cstring>

#include "device/bx_device.h"
#include "device/bx_draw2d.h"
#include "device/bx_glide_screen.h"
#include "render/bx_context.h"
#include "render/bx_frame.h"
#include "texture/bx_texture.h"
#include "world/bx_light.h"

namespace mtest {

namespace {

// The log shared by both recorders below. Binds and Glide calls go into one list, so their
// relative order is kept.
std::vector<std::string> g_calls;

void Collect(void*, const char* line)
{
    g_calls.emplace_back(line);
}

// Stands in for the engine's bind hook and selects no texture. The line has the form of a traced
// call, so Name, Count and Only work on it too.
void RecordingBind(std::int32_t slot)
{
    g_calls.push_back("bind(" + std::to_string(slot) + ")");
}

// Cuts at the first parenthesis, so nested ones do no harm: "grDrawLine((100, 100), (200, 100))"
// gives "grDrawLine". A line without one is returned whole.
std::string Name(const std::string& line)
{
    return line.substr(0, line.find('('));
}

} // namespace

// The swap leaves the log empty, so each call returns only what was recorded since the previous
// one.
std::vector<std::string> TakeCalls()
{
    std::vector<std::string> calls;
    calls.swap(g_calls);
    return calls;
}

std::vector<std::string> Only(const std::vector<std::string>& calls, const std::vector<std::string>& names)
{
    std::vector<std::string> kept;
    for (const std::string& line : calls) {
        for (const std::string& name : names) {
            if (Name(line) == name) {
                kept.push_back(line);
                // Keeps a line from being added twice when a name is repeated in the filter.
                break;
            }
        }
    }
    return kept;
}

int Count(const std::vector<std::string>& calls, const std::string& name)
{
    int n = 0;
    for (const std::string& line : calls) {
        n += Name(line) == name ? 1 : 0;
    }
    return n;
}

std::string Joined(const std::vector<std::string>& calls)
{
    std::string text;
    for (const std::string& line : calls) {
        text += "  " + line + "\n";
    }
    return text;
}

void BoardTest::SetUp()
{
    // A failed ASSERT leaves this function at once; GoogleTest then skips the test body but still
    // runs TearDown.
    ASSERT_TRUE(StartSoftwareBoard()) << "the software board answers";
    ASSERT_EQ(BX_Device.setVideoMode(640, 480, 60), 1);
    BX_Set2DDepth(1.0f);
    BX_InitMaterials(8);
    for (std::int32_t i = 0; i < 8; ++i) {
        std::snprintf(BX_Materials[i].name, sizeof BX_Materials[i].name, "M%d", i);
    }
    BX_Device.setTextureCount(8);
    BX_InitLights(&BX_FrameLights, 4);
    BX_TextColour = 0;
    std::memset(&BX_CurrentPalette, 0, sizeof BX_CurrentPalette);
    BX_BeginFrame();
    // Recording starts last, on an empty log, so a test's first TakeCalls holds none of the
    // start-up calls.
    g_calls.clear();
    GH_SetTraceSink(Collect, nullptr);
    GH_SetTrace(1);
}

void BoardTest::TearDown()
{
    // Tracing stops before anything is released, so the closing calls are not recorded.
    GH_SetTrace(0);
    GH_SetTraceSink(nullptr, nullptr);
    GH_TraceClear();
    g_calls.clear();
    BX_Device.freeTextures();
    BX_FreeMaterials();
    grSstWinClose();
    BX_FreeRenderList();
    GH_ResetConfig();
}

// For tests that check calls, not pictures: with this hook in place no texture is really bound.
// Call it after SetUp.
void BoardTest::RecordBinds()
{
    BX_Hooks.bindTexture = RecordingBind;
}

Rgb BackPixel(int x, int y)
{
    const std::uint16_t p = GH_ReadPixel(1, x, y);
    // Unpacks 5-6-5 and repeats each channel's top bits in its low bits, so that full scale
    // reaches 255: red 31 gives 248 | 7 = 255, and red 16 gives 128 | 4 = 132.
    const int r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
    return Rgb{(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)};
}

std::uint16_t BackRaw(int x, int y)
{
    return GH_ReadPixel(1, x, y);
}

// x1 and y1 are exclusive, so (0, 0, 640, 480) covers the screen. Any nonzero pixel counts as lit,
// so the background has to be 0.
int CountLit(int x0, int y0, int x1, int y1)
{
    int lit = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            lit += GH_ReadPixel(1, x, y) != 0 ? 1 : 0;
        }
    }
    return lit;
}

void ClearBack(std::uint32_t colour)
{
    // Keeps the clear itself out of the log. Tracing is on afterwards, whatever it was before.
    GH_SetTrace(0);
    grRenderBuffer(GR_BUFFER_BACKBUFFER);
    grClipWindow(0, 0, 640, 480);
    grBufferClear(colour, 0, 0xFFFF);
    // This call takes inclusive edges, unlike grClipWindow above: 639 and 479 here mean the same
    // full screen as 640 and 480 there.
    BX_SetClipWindow(0, 0, 639, 479);
    GH_SetTrace(1);
}

std::string Describe(int x, int y)
{
    const Rgb p = BackPixel(x, y);
    return "(" + std::to_string(x) + ", " + std::to_string(y) + ") = (" + std::to_string(p.r) + ", " +
           std::to_string(p.g) + ", " + std::to_string(p.b) + ")";
}

void SetPaletteEntry(int index, int r, int g, int b)
{
    BX_CurrentPalette.entry[index] = PaletteEntry{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                                                  static_cast<std::uint8_t>(b)};
}

IndexedImage* MakeImage(int w, int h, const std::function<int(int, int)>& index)
{
    IndexedImage* image = BX_NewImage(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Rows are stored one after another: with w = 32, pixel (5, 2) lands at 2 x 32 + 5 =
            // 69. Only the low 8 bits of the index are kept.
            BX_ImagePixels(image)[y * w + x] = static_cast<std::uint8_t>(index(x, y));
        }
    }
    return image;
}

std::int32_t MakeTexture(int w, int h, const std::function<int(int, int)>& index, std::int32_t format)
{
    BX_TextureFormat = format;
    // Counts across all tests in the run, so no two textures get the same name.
    static int serial = 0;
    const std::string name = "texture" + std::to_string(++serial);
    const std::int32_t slot = BX_Device.addTexture(name.c_str(), MakeImage(w, h, index));
    BX_TextureFormat = 0;
    return slot;
}

// Fills BX_Context by hand, so a render method can be run without the polygon operation. The
// context then points into this Triangle, which must outlive its use, and m must be a valid index
// into BX_Materials.
void Triangle::Publish(std::uint16_t m)
{
    polygon.a = &model[0];
    polygon.b = &model[1];
    polygon.c = &model[2];
    polygon.frontmaterial = m;
    polygon.backmaterial = m;
    polygon.flags = BX_FACE_FRONT;
    for (int k = 0; k < 3; ++k) {
        model[k].screenvertex = &screen[k];
    }
    PolygonContext& c = BX_Context;
    c.polygon = &polygon;
    for (int k = 0; k < 3; ++k) {
        c.modelVertex[k] = &model[k];
        c.screenVertex[k] = &screen[k];
    }
    c.materialIndex = m;
    c.material = &BX_Materials[m];
    c.texCoords = &polygon.texcoords;
    c.drawNow = 1;
    c.computeAttributes = 1;
    c.premultiply = 0;
    // Forgets the last material, so a state set for m earlier in the frame is not taken as still
    // in force.
    c.lastStateMaterial = nullptr;
}

} // namespace mtest

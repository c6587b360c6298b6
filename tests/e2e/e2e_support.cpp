// Fixture of the end-to-end picture tests (see e2e_support.h).
#include "e2e_support.h"

#include "board_start.h"

#include <glide.h>
#include <glide_host.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "device/bx_device.h"
#include "render/bx_frame.h"
#include "render/bx_object.h"
#include "texture/bx_shade.h"
#include "texture/bx_texture.h"
#include "world/bx_entity.h"
#include "world/bx_material.h"
#include "world/bx_modelfile.h"

namespace e2e {

std::string Text(Rgb c)
{
    std::ostringstream s;
    s << "(" << c.r << ", " << c.g << ", " << c.b << ")";
    return s.str();
}

// Buffer 0 is the front buffer, so a frame can be read here only after RenderFrame has swapped it
// in. The top bits of each channel are copied into its low bits, so full intensity reaches 255 and
// zero stays 0: red 31 gives 248 | 7 = 255, red 16 gives 128 | 4 = 132.
Rgb Shown(int x, int y)
{
    const std::uint16_t p = GH_ReadPixel(0, x, y);
    const int r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
    return Rgb{(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)};
}

// The bound is inclusive: with tolerance 10, a channel of 110 still matches 100 and 111 does not.
bool Near(Rgb actual, Rgb expected, int tolerance)
{
    return std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
           std::abs(actual.b - expected.b) <= tolerance;
}

::testing::AssertionResult ShowsColour(double x, double y, Rgb expected, int tolerance)
{
    // Pixel n covers n up to but not including n + 1, so 320.4 falls in pixel 320. Flooring keeps
    // this true below zero, where a plain cast would turn -0.5 into pixel 0.
    const int px = static_cast<int>(std::floor(x)), py = static_cast<int>(std::floor(y));
    const Rgb actual = Shown(px, py);
    if (Near(actual, expected, tolerance)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "pixel (" << px << ", " << py << ") expected " << Text(expected)
                                         << " within " << tolerance << ", shows " << Text(actual);
}

Blob FindShown(const std::function<bool(Rgb)>& match)
{
    Blob blob;
    double sx = 0, sy = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            if (match(Shown(x, y))) {
                ++blob.count;
                // Half a pixel is added so that the centre is in the same continuous coordinates
                // as Expect: a lone match at pixel (10, 20) gives (10.5, 20.5).
                sx += x + 0.5;
                sy += y + 0.5;
            }
        }
    }
    // Without a match the centre stays at (0, 0), so callers must look at count before trusting x
    // and y.
    if (blob.count > 0) {
        blob.x = sx / blob.count;
        blob.y = sy / blob.count;
    }
    return blob;
}

namespace {

// Shared by SetUp, which places the engine's camera here, and Expect, which projects from here, so
// both move together. It must stay off the y axis: there the view direction is parallel to up, the
// cross product is zero and Unit divides by zero.
constexpr Vec kEye{0, 0, 256};

Vec Sub(Vec a, Vec b) { return Vec{a.x - b.x, a.y - b.y, a.z - b.z}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec Cross(Vec a, Vec b) { return Vec{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
Vec Unit(Vec a)
{
    const double n = std::sqrt(Dot(a, a));
    return Vec{a.x / n, a.y / n, a.z / n};
}

void Put16(std::string& out, int v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

// Low half first, then high half, which with Put16 gives little-endian order: 1078 (0x436) is
// stored as 36 04 00 00.
void Put32(std::string& out, std::uint32_t v)
{
    Put16(out, static_cast<int>(v & 0xFFFF));
    Put16(out, static_cast<int>(v >> 16));
}

// ASSERT_TRUE only leaves this function; the failure is recorded, but the calling test runs on.
void Save(const std::string& path, const std::string& bytes)
{
    std::ofstream f(path, std::ios::binary);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(f.good()) << "cannot write " << path;
}

} // namespace

Screen Expect(Vec world)
{
    // Camera axes: x along up x forward, y along -(x axis x forward), z forward.
    const Vec forward = Unit(Sub(Vec{0, 0, 0}, kEye));
    // For this camera the axis comes out as (-1, 0, 0), so world +x appears on the left of the
    // screen.
    const Vec right = Unit(Cross(Vec{0, 1, 0}, forward));
    const Vec down = Unit(Cross(right, forward));
    const Vec d = Sub(world, kEye);
    const double k = 1.0 / std::tan(1.0471667 * 0.5);
    // Z is the distance along the view direction and must be positive, so points have to lie in
    // front of the camera. For world (50, 0, 0), k is about 1.732, X about -86.6 and Z 256, which
    // gives x of about 212.1; the origin lands on (320.4, 240.4).
    const double X = Dot(d, right) * k, Y = -Dot(d, down) * k * 1.6, Z = Dot(d, forward);
    return Screen{320.4 + 320.1 * X / Z, 240.4 - 240.1 * Y / Z};
}

Vec CameraPosition()
{
    return kEye;
}

void WritePCX(const std::string& path, int width, int height, const std::vector<std::uint8_t>& pixels,
              const Palette8& palette)
{
    std::string out(128, '\0');
    out[0] = 10;  // manufacturer
    out[1] = 5;   // version
    out[2] = 1;   // run-length encoded
    out[3] = 8;   // bits per pixel
    const auto at16 = [&](int offset, int v) {
        out[offset] = static_cast<char>(v & 0xFF);
        out[offset + 1] = static_cast<char>((v >> 8) & 0xFF);
    };
    at16(8, width - 1);
    at16(10, height - 1);
    out[65] = 1;  // planes
    // PCX scan lines have an even length: a width of 5 is stored as 6 bytes, the last one a zero.
    const int bytesPerLine = width + (width & 1);
    at16(66, bytesPerLine);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < bytesPerLine; ++x) {
            const std::uint8_t v = x < width ? pixels[static_cast<std::size_t>(y * width + x)] : 0;
            out += static_cast<char>(0xC1);  // a run of one: valid for every value
            out += static_cast<char>(v);
        }
    }
    // This marker byte stands directly before the 768 palette bytes that end the file, which is
    // how readers recognise a 256-colour palette.
    out += static_cast<char>(12);
    for (const Rgb& c : palette) {
        out += static_cast<char>(c.r);
        out += static_cast<char>(c.g);
        out += static_cast<char>(c.b);
    }
    Save(path, out);
}

void WriteBMP(const std::string& path, int width, int height, const std::vector<std::uint8_t>& pixels,
              const Palette8& palette)
{
    // BMP rows are padded to a multiple of 4 bytes, so a width of 5 takes 8. The file size and
    // image size fields below count the padding too.
    const int rowSize = (width + 3) & ~3;
    // 14 bytes of file header, 40 of info header and 256 palette entries of 4 bytes put the pixels
    // at offset 1078.
    const std::uint32_t dataOffset = 54 + 256 * 4;
    std::string out = "BM";
    Put32(out, dataOffset + static_cast<std::uint32_t>(rowSize * height));
    Put32(out, 0);
    Put32(out, dataOffset);
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(width));
    // A positive height declares bottom-up rows, which the reversed row loop below has to match.
    Put32(out, static_cast<std::uint32_t>(height));
    Put16(out, 1);   // planes
    Put16(out, 8);   // bits per pixel
    Put32(out, 0);   // no compression
    Put32(out, static_cast<std::uint32_t>(rowSize * height));
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, 256);
    Put32(out, 0);
    for (const Rgb& c : palette) {
        out += static_cast<char>(c.b);
        out += static_cast<char>(c.g);
        out += static_cast<char>(c.r);
        out += '\0';
    }
    for (int r = height - 1; r >= 0; --r) {  // bottom row first
        for (int x = 0; x < rowSize; ++x) {
            out += static_cast<char>(x < width ? pixels[static_cast<std::size_t>(r * width + x)] : 0);
        }
    }
    Save(path, out);
}

void EngineTest::SetUp()
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    // Parameterised tests have slashes in their names, which would otherwise split the scratch
    // folder into nested ones.
    for (char& c : name) {
        if (c == '/') c = '_';
    }
    dir = std::string(BX_TEST_TMP) + "/e2e_" + std::to_string(getpid()) + "_" + name;
    std::filesystem::create_directories(dir);
    // Remembered before the chdir below, because TearDown has to leave the scratch folder before
    // deleting it.
    startDir = std::filesystem::current_path().string();
    ASSERT_EQ(0, chdir(dir.c_str())) << dir;

    ASSERT_TRUE(StartSoftwareBoard()) << "the software board answers";
    BX_InitMaterials(32);
    BX_Device.setTextureCount(32);
    BX_SetShadeTableCount(2);
    ASSERT_EQ(1, BX_Device.setVideoMode(640, 480, 60));
    BX_SetViewport(&viewport, 0, 0, 639, 479, 8);
    BX_UseViewport(&viewport);

    camera = BX_NewCamera();
    BX_ResetCamera(camera);
    BX_PlaceCamera(camera, static_cast<float>(kEye.x), static_cast<float>(kEye.y), static_cast<float>(kEye.z));
    BX_PointCamera(camera, 0, 0, 0);
    BX_SetCameraMode(camera, BX_CAMERA_LOOKAT);
    BX_UseCamera(camera);

    BX_InitLights(&BX_FrameLights, 1);
    BX_InitLights(&lights, 1);
}

void EngineTest::TearDown()
{
    // Entities go before the models they were made from.
    for (Entity* e : entities) BX_DeleteEntity(e);
    for (Model* m : models) BX_DeleteModel(m);
    BX_DeleteCamera(camera);
    BX_FreeViewport(&viewport);
    BX_InitLights(&lights, 0);
    BX_FreeShadeTables();
    BX_Device.freeTextures();
    BX_FreeMaterials();
    grSstWinClose();
    BX_FreeRenderList();
    GH_ResetConfig();
    // This format setting is global and outlives the fixture, so a test that changed it would
    // otherwise affect the next one.
    BX_TextureFormat = BX_TEXFORMAT_RGB565;
    // The directory change is attempted first, whatever the test's result. The scratch folder is
    // removed only if that worked and nothing failed, so the files of a failing test stay for
    // inspection.
    if (chdir(startDir.c_str()) == 0 && !HasFailure()) {
        std::filesystem::remove_all(dir);
    }
}

// A non-void function cannot use ASSERT, so a failed load is recorded and null returned; callers
// check for it. Only non-null models are kept for TearDown.
Model* EngineTest::Load(const bxo::ModelFile& file, const std::string& name)
{
    std::string error;
    EXPECT_TRUE(file.save(name, &error)) << error;
    Model* model = BX_LoadModel(name.c_str(), 0);
    EXPECT_NE(nullptr, model) << "BX_LoadModel(\"" << name << "\")";
    if (model) models.push_back(model);
    return model;
}

Entity* EngineTest::Make(Model* model, const char* name)
{
    Entity* entity = BX_MakeEntity(model, name);
    EXPECT_NE(nullptr, entity);
    if (entity) entities.push_back(entity);
    return entity;
}

// Changes only the scene list; the light reaches a picture at the next RenderFrame, which passes
// the list to BX_UpdateLights. SetUp makes room for one light, so index 0 is the only one to use.
void EngineTest::PlaceLight(float x, float y, float z)
{
    BX_SetLightPosition(&lights, 0, x, y, z);
    BX_LightOn(&lights, 0);
    BX_SetLightType(&lights, 0, BX_LIGHT_DIRECTION);
    BX_SetLightColour(&lights, 0, 1.0f, 1.0f, 1.0f);
    BX_SetLightBrightness(&lights, 0, 1.0f);
    lights.count = 1;
}

// Entities are drawn in the order given, in whatever pose they have at the call, so BX_PoseEntity
// has to come first.
void EngineTest::RenderFrame(const std::vector<Entity*>& drawn, Rgb clear)
{
    BX_Device.setRenderBuffer(1);
    BX_BeginFrame();
    BX_Device.setColour(BX_Device.makeColour(clear.r, clear.g, clear.b));
    BX_Device.clearScreen();
    BX_UpdateLights(&lights);
    for (Entity* e : drawn) {
        BX_TransformEntity(e);
        BX_DrawEntity(e);
    }
    // Deferred polygons wait in the render list; they must be flushed before the swap to be part
    // of the frame Shown reads.
    BX_Device.flushRenderList();
    BX_Device.swapBuffers(1);
}

} // namespace e2e

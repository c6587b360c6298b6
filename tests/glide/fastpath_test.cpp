// The specialised span routines of the software Glide board against the
// generic one: thousands of random triangles over random render states, each
// case drawn twice on the same background (once as the board chooses, once
// with the host's force_generic switch) and compared pixel for pixel, colour
// and depth. A failure names the case index and its state. Most states are
// the engine's: its video mode's standing state and the render methods'
// state groups, set by the engine's own state functions
// (render_method_states.h); the rest are anything Glide allows.
#include "glide_test.h"
#include "render_method_states.h"

#include "device/bx_glide_mode.h"

#include <random>
#include <vector>
#include <sstream>

namespace {

using namespace glide_test;

constexpr int kArea = 96;   // cases draw into [0, 96) x [0, 96)

struct State {
    int cc[5], ac[5], tex_combine;
    int blend_sf, blend_df;
    int alpha_fn, alpha_ref, chroma, chroma_key;
    int depth_mode, depth_fn, depth_mask, depth_bias;
    int fog_mode, dither;
    int format, small_lod, large_lod, aspect, min_filter, mag_filter, clamp_s, clamp_t, mipmap;
    uint32_t constant, fog_colour;
    method_states::Method earlier_method{}, method{};   // number 0: none

    std::string Text() const
    {
        std::ostringstream o;
        o << "colour combine (" << cc[0] << ", " << cc[1] << ", " << cc[2] << ", " << cc[3] << ", " << cc[4]
          << ") alpha combine (" << ac[0] << ", " << ac[1] << ", " << ac[2] << ", " << ac[3] << ", " << ac[4]
          << ") texture combine " << tex_combine << " blend (" << blend_sf << ", " << blend_df << ") alpha test "
          << alpha_fn << "/" << alpha_ref << " chroma " << chroma << "/0x" << std::hex << chroma_key << std::dec
          << " depth mode " << depth_mode << " fn " << depth_fn << " mask " << depth_mask << " bias " << depth_bias
          << " fog " << fog_mode << " dither " << dither << " texture format " << format << " lods " << small_lod
          << ".." << large_lod << " aspect " << aspect << " filters " << min_filter << "/" << mag_filter
          << " clamp " << clamp_s << "/" << clamp_t << " mipmap " << mipmap;
        if (earlier_method.number) o << " then render method " << earlier_method.name;
        if (method.number) o << " then render method " << method.name;
        return o.str();
    }
};

class Generator {
public:
    explicit Generator(uint32_t seed) : rng_(seed) {}
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    template <size_t N>
    int From(const int (&values)[N]) { return values[Pick(int(N))]; }
    float Real(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng_); }
    uint32_t Word() { return uint32_t(rng_()); }

    // Mostly the render methods' states over the standing 3D state, so the
    // specialised routines are exercised; the rest anything Glide allows.
    State MakeState()
    {
        State s{};
        const int functions[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0x10};
        const int factors[] = {0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13};
        const int blends[] = {0, 1, 2, 3, 4, 5, 6, 7, 15};
        const int formats[] = {0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13, 14};
        if (Pick(10) < 7) {
            // The engine's standing state (its video mode), then the state
            // group of a render method (and at times of an earlier one, whose
            // settings the later may leave in force), set by the engine's own
            // state functions in Apply.
            const StandingState& standing = BX_StandingState;
            s.depth_mode = standing.depthmode, s.depth_fn = standing.depthfunction, s.depth_mask = standing.depthmask;
            s.mipmap = standing.mipmapmode, s.min_filter = standing.minfilter, s.mag_filter = standing.magfilter;
            s.clamp_s = standing.clamps, s.clamp_t = standing.clampt;
            s.dither = GR_DITHER_4x4;
            s.blend_sf = GR_BLEND_ONE, s.blend_df = GR_BLEND_ZERO, s.alpha_fn = GR_CMP_ALWAYS;
            s.cc[0] = -1 - GR_COLORCOMBINE_ITRGB;   // a preset, applied by Apply
            s.ac[0] = -1 - GR_ALPHASOURCE_ITERATED_ALPHA;
            s.tex_combine = GR_TEXTURECOMBINE_DECAL;
            const std::vector<method_states::Method>& methods = method_states::Methods();
            if (Pick(3) == 0) s.earlier_method = methods[size_t(Pick(int(methods.size())))];
            s.method = methods[size_t(Pick(int(methods.size())))];
            // What the methods leave as the mode set it, varied.
            if (Pick(6) == 0) s.depth_mode = GR_DEPTHBUFFER_DISABLE;
            if (Pick(8) == 0) s.chroma = 1;
            if (Pick(8) == 0) s.fog_mode = GR_FOG_WITH_TABLE;
            s.format = Pick(3) ? From({10, 11, 12, 5, 14}) : From(formats);
        } else {
            for (int* unit : {s.cc, s.ac}) {
                unit[0] = From(functions), unit[1] = From(factors), unit[2] = Pick(3), unit[3] = Pick(3), unit[4] = Pick(2);
            }
            s.tex_combine = Pick(11);
            s.blend_sf = From(blends), s.blend_df = From(blends);
            s.alpha_fn = Pick(8), s.alpha_ref = Pick(256);
            s.chroma = Pick(3) == 0;
            s.depth_mode = Pick(5), s.depth_fn = Pick(8), s.depth_mask = Pick(2), s.depth_bias = Pick(41) - 20;
            s.fog_mode = Pick(4) | (Pick(3) == 0 ? GR_FOG_MULT2 : 0) | (Pick(3) == 0 ? GR_FOG_ADD2 : 0);
            s.dither = Pick(3);
            s.format = From(formats);
            s.min_filter = Pick(2), s.mag_filter = Pick(2), s.mipmap = Pick(3);
            s.clamp_s = Pick(2), s.clamp_t = Pick(2);
        }
        s.large_lod = 2 + Pick(5);
        s.small_lod = Pick(3) == 0 ? s.large_lod : s.large_lod + Pick(9 - s.large_lod);
        s.aspect = Pick(7);
        s.constant = Word(), s.fog_colour = Word();
        s.chroma_key = Pick(2) ? 0 : Word() & 0xFFFFFF;
        return s;
    }

    std::vector<uint8_t> Texels(const State& s)
    {
        GrTexInfo info{s.small_lod, s.large_lod, s.aspect, s.format, nullptr};
        std::vector<uint8_t> t(grTexTextureMemRequired(GR_MIPMAPLEVELMASK_BOTH, &info));
        for (uint8_t& b : t) b = uint8_t(Pick(6) == 0 ? 0 : Word());
        return t;
    }

    GrVertex RandomVertex()
    {
        GrVertex v = glide_test::Vertex(Real(-20, kArea + 20), Real(-20, kArea + 20), Real(-40, 300), Real(-40, 300),
                            Real(-40, 300), Real(-40, 300));
        v.oow = Pick(5) == 0 ? Real(0.9f, 2.0f) : Real(0.02f, 1.0f);
        v.ooz = Real(0, 70000);
        v.tmuvtx[0].sow = Real(-600, 600) * v.oow;
        v.tmuvtx[0].tow = Real(-600, 600) * v.oow;
        v.tmuvtx[0].oow = v.oow;
        return v;
    }

private:
    std::mt19937 rng_;
};

void Apply(const State& s)
{
    if (s.cc[0] < 0)
        guColorCombineFunction(-1 - s.cc[0]);
    else
        grColorCombine(s.cc[0], s.cc[1], s.cc[2], s.cc[3], s.cc[4]);
    if (s.ac[0] < 0)
        guAlphaSource(-1 - s.ac[0]);
    else
        grAlphaCombine(s.ac[0], s.ac[1], s.ac[2], s.ac[3], s.ac[4]);
    grTexCombineFunction(GR_TMU0, s.tex_combine);
    grAlphaBlendFunction(s.blend_sf, s.blend_df, GR_BLEND_ONE, GR_BLEND_ZERO);
    grAlphaTestFunction(s.alpha_fn);
    grAlphaTestReferenceValue(GrAlpha_t(s.alpha_ref));
    grChromakeyMode(s.chroma);
    grChromakeyValue(s.chroma_key);
    grDepthBufferMode(s.depth_mode);
    grDepthBufferFunction(s.depth_fn);
    grDepthMask(s.depth_mask);
    grDepthBiasLevel(FxI16(s.depth_bias));
    grFogMode(s.fog_mode);
    grFogColorValue(s.fog_colour);
    grDitherMode(s.dither);
    grConstantColorValue(s.constant);
    grTexFilterMode(GR_TMU0, s.min_filter, s.mag_filter);
    grTexClampMode(GR_TMU0, s.clamp_s, s.clamp_t);
    grTexMipMapMode(GR_TMU0, s.mipmap, FXFALSE);
    if (s.earlier_method.number) method_states::Set(s.earlier_method.number);
    if (s.method.number) method_states::Set(s.method.number);
}

void SetGeneric(bool on)
{
    GH_Config c;
    GH_GetConfig(&c);
    c.force_generic = on ? 1 : 0;
    GH_SetConfig(&c);
}

void SetBaselineIsa(bool on)
{
    GH_Config c;
    GH_GetConfig(&c);
    c.baseline_isa = on ? 1 : 0;
    GH_SetConfig(&c);
}

// Draws random cases twice, the second pass with switch(true), the first with
// switch(false), and compares colour and depth pixel for pixel. Returns the
// number of cases whose first pass ran on a specialised routine.
int CompareRandomCases(uint32_t seed, int cases, void (*second_pass)(bool))
{
    EXPECT_TRUE(grSstWinOpen(0, GR_RESOLUTION_320x240, GR_REFRESH_60Hz, GR_COLORFORMAT_ARGB, GR_ORIGIN_UPPER_LEFT, 2, 1));
    Generator gen(seed);
    // Tables shared by every case.
    GuTexPalette palette;
    for (FxU32& e : palette.data) e = gen.Word();
    grTexDownloadTable(GR_TMU0, GR_TEXTABLE_PALETTE, &palette);
    GuNccTable ncc{};
    for (FxU8& y : ncc.yRGB) y = FxU8(gen.Pick(256));
    for (int k = 0; k < 4; ++k)
        for (int c = 0; c < 3; ++c) ncc.iRGB[k][c] = FxI16(gen.Pick(512) - 256), ncc.qRGB[k][c] = FxI16(gen.Pick(512) - 256);
    grTexDownloadTable(GR_TMU0, GR_TEXTABLE_NCC0, &ncc);
    GrFog_t fog[GR_FOG_TABLE_SIZE];
    guFogGenerateLinear(fog, 1.5f, 40.0f);
    grFogTable(fog);
    grClipWindow(0, 0, kArea, kArea);

    std::vector<uint16_t> background(kArea * kArea), depth(kArea * kArea), colour_out[2], depth_out[2];
    int fast_cases = 0;
    for (int n = 0; n < cases; ++n) {
        const State s = gen.MakeState();
        const std::vector<uint8_t> texels = gen.Texels(s);
        GrVertex v[6];
        for (GrVertex& p : v) p = gen.RandomVertex();
        for (uint16_t& p : background) p = uint16_t(gen.Word());
        for (uint16_t& p : depth) p = uint16_t(gen.Word());

        for (int pass = 0; pass < 2; ++pass) {
            second_pass(pass == 1);
            grLfbWriteRegion(GR_BUFFER_BACKBUFFER, 0, 0, GR_LFB_SRC_FMT_565, kArea, kArea, kArea * 2, background.data());
            grLfbWriteRegion(GR_BUFFER_AUXBUFFER, 0, 0, GR_LFB_SRC_FMT_ZA16, kArea, kArea, kArea * 2, depth.data());
            glide_test::GlideTest::UseTexture(s.small_lod, s.large_lod, s.aspect, s.format, texels.data());
            Apply(s);
            if (pass == 0 && GH_SpanPath() >= 0) ++fast_cases;
            grDrawTriangle(&v[0], &v[1], &v[2]);
            grDrawTriangle(&v[3], &v[4], &v[5]);
            grDrawLine(&v[0], &v[4]);
            colour_out[pass].resize(kArea * kArea);
            depth_out[pass].resize(kArea * kArea);
            grLfbReadRegion(GR_BUFFER_BACKBUFFER, 0, 0, kArea, kArea, kArea * 2, colour_out[pass].data());
            grLfbReadRegion(GR_BUFFER_AUXBUFFER, 0, 0, kArea, kArea, kArea * 2, depth_out[pass].data());
        }
        second_pass(false);
        for (int i = 0; i < kArea * kArea; ++i) {
            if (colour_out[0][i] != colour_out[1][i] || depth_out[0][i] != depth_out[1][i]) {
                ADD_FAILURE() << "case " << n << " pixel (" << i % kArea << ", " << i / kArea << "): first pass colour 0x"
                              << std::hex << colour_out[0][i] << " depth 0x" << depth_out[0][i]
                              << ", second pass colour 0x" << colour_out[1][i] << " depth 0x" << depth_out[1][i]
                              << std::dec << "; state: " << s.Text();
                return fast_cases;
            }
        }
    }
    return fast_cases;
}

class FastPath : public GlideTest {};

TEST_F(FastPath, SpecialisedRoutinesDrawLikeTheGenericOne)
{
    constexpr int kCases = 3000;
    // Most engine-like cases must have run on a specialised routine.
    EXPECT_GT(CompareRandomCases(20240611, kCases, SetGeneric), kCases / 3);
}

TEST_F(FastPath, AvxRoutinesDrawLikeTheBasicOnes)
{
    // Where the processor has AVX2 the first pass uses the AVX2 build of the
    // routines and the second the basic one; elsewhere both are basic.
    CompareRandomCases(777, 1500, SetBaselineIsa);
}

TEST_F(FastPath, ForceGenericSwitchTakesTheGenericRoutine)
{
    // A render method's state over the standing state (every method's is
    // checked through the engine by the device layer's span path test).
    GrTexInfo info{GR_LOD_1, GR_LOD_8, GR_ASPECT_1x1, GR_TEXFMT_RGB_565, nullptr};
    const std::vector<uint16_t> chain(grTexTextureMemRequired(GR_MIPMAPLEVELMASK_BOTH, &info) / 2, 0xFFFF);
    UseTexture(GR_LOD_1, GR_LOD_8, GR_ASPECT_1x1, GR_TEXFMT_RGB_565, chain.data());
    BX_SetStandingState();
    grDitherMode(GR_DITHER_4x4);
    method_states::Set(T_TEXTURED);
    EXPECT_GE(GH_SpanPath(), 0);
    SetGeneric(true);
    EXPECT_EQ(GH_SpanPath(), -1);
    SetGeneric(false);
    EXPECT_GE(GH_SpanPath(), 0);
}

} // namespace

// Every triangle and line the real scene draws, over frames with a
// music-like spectrum, gets a specialised span routine: the profiles cover
// the states of the render methods the scene's materials use. A state that
// falls to the generic routine is named by its words (the board's
// kLogGenericStates switch prints such states while a profile is written).
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "music_like.h"
#include "scene_support.h"

namespace {

using namespace scene_test;

struct Paths {
    int draws = 0;
    std::map<std::string, int> generic;   // trace line of the first draw of each such state -> draws
};

// Called for every traced call, before the call draws: the routine the
// current state selects is the one the draw uses.
void OnCall(void* user, const char* line) {
    auto* paths = static_cast<Paths*>(user);
    if (std::strncmp(line, "grDrawTriangle(", 15) != 0 && std::strncmp(line, "grDrawLine(", 11) != 0) return;
    ++paths->draws;
    if (GH_SpanPath() == -1) ++paths->generic[std::string(line).substr(0, std::strcspn(line, "("))];
}

TEST(SceneSpanPaths, EveryDrawOfTheSceneGetsASpecialisedRoutine) {
    const std::string dir = ScratchFolder("scene_span_paths");
    CopyData(dir);
    GH_ResetConfig();
    SetUpIn(dir);
    Paths paths;
    GH_SetTraceSink(OnCall, &paths);
    GH_SetTrace(1);
    Spectrum spectrum;
    for (int f = 0; f < 30; ++f) {
        MusicLike(spectrum.bins(), f * 7);
        EXPECT_EQ(RenderScene(&spectrum.module), 0);
    }
    GH_SetTrace(0);
    GH_SetTraceSink(nullptr, nullptr);
    GH_TraceClear();
    TearDownScene();
    EXPECT_GT(paths.draws, 10000);
    for (const auto& [call, count] : paths.generic) ADD_FAILURE() << count << " " << call << " calls drew with the generic routine";
}

}  // namespace

// main.cpp: ondrel-models, the build step that writes the plug-in's data:
// "ondrel.bxo", "walls.bxo", the texture files and the shade table they
// name, into the folder given as the only argument (the folder vis_ondrel.so
// is built into). Exit status 0 when every file was written, 1 otherwise
// (with one line per failure on standard error), 2 for a bad command line.
#include <cmath>
#include <cstdio>
#include <string>

#include "models.h"
#include "scene.h"
#include "world/bx_entity.h"
#include "world/bx_model.h"

namespace {

bool EndsWith(const std::string& s, const char* tail) {
    const std::string t(tail);
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

// The tunnel must be built along the turn's axis, or it would wobble.
bool AxisHolds() {
    const models::V3 axis = models::TunnelAxis();
    Entity probe{};
    BX_IdentityMatrix(probe.orientation);
    BX_TurnEntity(&probe, SCENE_BACKGROUND_TURN[0], SCENE_BACKGROUND_TURN[1], SCENE_BACKGROUND_TURN[2]);
    const float* m = probe.orientation.m;
    const models::V3 turned{axis.x * m[0] + axis.y * m[4] + axis.z * m[8], axis.x * m[1] + axis.y * m[5] + axis.z * m[9],
                            axis.x * m[2] + axis.y * m[6] + axis.z * m[10]};
    const models::V3 d = turned - axis;
    return std::sqrt(models::Dot(d, d)) < 1e-4;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '\0') {
        std::fprintf(stderr, "usage: ondrel-models <output folder>\n");
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    if (!AxisHolds()) {
        std::fprintf(stderr, "ondrel-models: the background turn has no fixed axis\n");
        return 1;
    }
    int failures = 0;
    auto report = [&failures](bool ok, const std::string& error) {
        if (!ok) {
            std::fprintf(stderr, "ondrel-models: %s\n", error.c_str());
            ++failures;
        }
    };
    std::string error;
    for (const models::TextureFile& t : models::BuildTextures()) {
        const std::string path = dir + t.name;
        report(EndsWith(t.name, ".bmp") ? models::WriteBMP(path, t.image, &error)
                                        : models::WritePCX(path, t.image, &error),
               error);
    }
    for (const models::ShadeTableFile& t : models::BuildShadeTables())
        report(models::WriteShadeTable(dir + t.name, t.headervalue, t.rows, &error), error);
    report(models::BuildOndrel().save(dir + "ondrel.bxo", &error), error);
    report(models::BuildWalls().save(dir + "walls.bxo", &error), error);
    return failures == 0 ? 0 : 1;
}

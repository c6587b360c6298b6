// models.h: the two model files the plug-in loads, "ondrel.bxo" and
// "walls.bxo", and the texture and shade-table files they name, built in
// code by the ondrel-models tool into the plug-in's folder.
//
// The ondrel (ondrel_model.cpp): segment 0 "crown" is a ring of 144 chrome
// spikes, one per spectrum bin (group i = vertices 4i .. 4i + 3: apex, then
// three base corners), that the scene lifts by the bins; segment 1 "hoop" is
// a keyed gold truss band, a hoop in the x-y plane whose radius sets the model's
// half-extent, and so the camera distance; segment 2 "rim" is the chrome
// ring the spikes stand on.
//
// The walls (walls_model.cpp): a tunnel along the axis the scene's
// background turn spins about, so that the tunnel spins in place round the
// camera: textured walls brightening towards a keyed starburst at the far
// end, and translucent rings.
//
// Draw order matters for the spiral: the scene's 2D lines take whatever
// alpha blend the last method of the render-list flush left in force. The
// hoop's keyed material is deferred and the hoop is always nearer the
// camera than the translucent rings (which all lie beyond the ondrel), so
// the flush ends on the hoop's opaque keyed blend and the spiral is drawn
// in its own colours.
#pragma once

#include <string>
#include <vector>

#include "bxo_writer.h"
#include "geometry.h"
#include "image_files.h"

namespace models {

// Sizes the scene framing depends on (model units).
constexpr double kRingRadius = 3300;   // crown ring
constexpr double kCrownBase = -1500;   // height of the spikes' bases at rest
constexpr double kSpikeHeight = 1000;
constexpr double kSpikeRadius = 120;   // of the base triangle's corners
constexpr double kHoopRadius = 7840;   // centre line of the hoop's band
constexpr double kHoopHalfWidth = 160; // half the band's width across its radius
constexpr double kHoopHalfDepth = 40;  // half its thickness in z
constexpr double kTunnelRadius = 10000;
constexpr double kTunnelNear = -25000; // axial extent, along the far direction
constexpr double kTunnelFar = 40000;

struct TextureFile {
    std::string name;  // file name; the extension chooses the writer (.pcx or .bmp)
    Image8 image;
};

struct ShadeTableFile {
    std::string name;
    std::int32_t headervalue;
    std::vector<std::uint8_t> rows;
};

bxo::ModelFile BuildOndrel();
bxo::ModelFile BuildWalls();

// Every texture file the two models name.
std::vector<TextureFile> BuildTextures();
std::vector<ShadeTableFile> BuildShadeTables();

// The far direction of the walls' tunnel: the unit axis of the scene's
// per-frame background turn, pointing away from the camera (negative z).
V3 TunnelAxis();

}  // namespace models

// textures.h: the textures of the two models, drawn in code as 8-bit palette
// images: each is a brightness field mapped through a palette ramp. Index 0
// of every image is pure black and is used only where the picture may show
// through (keyed materials) or where nothing should be drawn; every other
// index has some colour, so opaque surfaces never come out black.
#pragma once

#include "image_files.h"

namespace models {

// Sphere environment map for the environment-mapped ondrel materials: texel
// (s, t) shows what a mirror whose world normal has x = (s - 128) / 128 and
// y = (128 - t) / 128 reflects: a sky with a sun above a bright horizon, a
// dark tiled ground below. Grey, so that the material colour tints it.
Image8 ChromeTexture();

// The tunnel's wall tile: 4 x 4 bevelled panels with glowing strips, deep
// blue to cyan. Tiles seamlessly in both directions.
Image8 TunnelTexture();

// The far end of the tunnel: a starburst on black (keyed: black is empty).
Image8 PortalTexture();

// The translucent rings' band: u runs round the ring (tiles), v across it.
Image8 HaloTexture();

// The hoop's truss: rails along both edges and diagonal struts, black holes
// between them (keyed). Tiles along u.
Image8 LatticeTexture();

// 32 rows of 256 palette indices: row r darkens a ramp palette to r / 31.
std::vector<std::uint8_t> ShadeRows();

}  // namespace models

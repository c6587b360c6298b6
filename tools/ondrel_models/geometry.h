// geometry.h: small vector helpers for building model segments with the bxo
// writer: positions in doubles, normals as the format's int16 vectors of
// length 1024, and triangles wound so that their front faces the side asked
// for (the writer derives the face normal from the winding).
#pragma once

#include <cstdint>

#include "bxo_writer.h"

namespace models {

struct V3 {
    double x = 0, y = 0, z = 0;
};

inline V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 operator*(V3 a, double k) { return {a.x * k, a.y * k, a.z * k}; }
inline double Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Cross(V3 a, V3 b);
V3 Normalised(V3 a);  // a zero vector stays zero

// Appends a vertex at p with normal direction n (scaled to length 1024).
std::int32_t AddVertex(bxo::Segment& segment, V3 p, V3 n);

// Appends triangle (a, b, c), or (a, c, b) when that is the winding whose
// front faces `towards`; front face drawn only, material `material`, shade
// factors `shade` at all three corners.
bxo::Polygon& AddFacing(bxo::Segment& segment, std::int32_t a, std::int32_t b, std::int32_t c,
                        std::uint16_t material, V3 towards, float shade);

}  // namespace models

// geometry.cpp: the helpers of geometry.h.
#include "geometry.h"

#include <cmath>
#include <utility>

namespace models {

// Converts double-precision vectors into the segment's float positions and int16 normals, and
// chooses each triangle's winding from vertices already stored there, so a triangle's vertices
// must be added before it.
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

V3 Normalised(V3 a) {
    const double len = std::sqrt(Dot(a, a));
    return len > 0 ? a * (1.0 / len) : a;
}

std::int32_t AddVertex(bxo::Segment& segment, V3 p, V3 n) {
    const V3 u = Normalised(n);
    return segment.vertex(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z),
                          static_cast<std::int16_t>(std::lround(u.x * 1024)),
                          static_cast<std::int16_t>(std::lround(u.y * 1024)),
                          static_cast<std::int16_t>(std::lround(u.z * 1024)));
}

bxo::Polygon& AddFacing(bxo::Segment& segment, std::int32_t a, std::int32_t b, std::int32_t c,
                        std::uint16_t material, V3 towards, float shade) {
    auto at = [&segment](std::int32_t i) {
        const bxo::Vertex& v = segment.vertices.at(static_cast<size_t>(i));
        return V3{v.x, v.y, v.z};
    };
    // Swapping b and c negates the normal. For a (0,0,0), b (1,0,0), c (0,1,0) it is (0,0,1), so
    // towards (0,0,-1) gives -1 and swaps; zero keeps the order.
    if (Dot(Cross(at(b) - at(a), at(c) - at(a)), towards) < 0) std::swap(b, c);
    return segment.triangle(a, b, c, material).shades(shade, shade, shade);
}

}  // namespace models

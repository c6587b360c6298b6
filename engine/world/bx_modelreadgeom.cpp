// Model file reader: the geometry chunk 0x1000 and its children (segments,
// flags, vertices, polygons, pivots, local matrices, key tracks, links), the
// mapping of polygon material numbers and the conversion of polygon texture
// coordinates for the device. Reads the material and texture tables, never
// changes them.
//
// What a user's file cannot make this code do, and what it does instead:
//  - allocate by a count the chunk cannot back: every count is cut to the
//    records the chunk holds (segments: one 7-byte segment chunk each);
//  - keep a polygon whose vertex index is outside the segment's vertices
//    (including polygons read before the vertex chunk): it is dropped;
//  - keep a material number outside the material table: it becomes 0;
//  - link to a segment that does not exist, or build a hierarchy the entity
//    transform could not walk (a cycle, a segment reached twice, a chain of
//    links deeper than BX_MAX_LINK_DEPTH): those links become null;
//  - replace arrays: a second vertex, polygon or key chunk in a segment, and
//    a second geometry chunk, are passed over (polygons point into the first
//    vertex array);
//  - read geometry before its segment, or for segments beyond the count: such
//    chunks are passed over.
#include "world/bx_modelread.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "texture/bx_texture.h"
#include "world/bx_material.h"
#include "world/bx_model.h"

namespace {

// Longest path of first-child and next-sibling links from a segment that the
// entity transform walks (it recurses once per link).
constexpr int32_t BX_MAX_LINK_DEPTH = 1024;

// Smallest segment chunk: its header and the NUL of an empty name.
constexpr int32_t BX_MIN_SEGMENT_CHUNK = BX_FILE_CHUNKHEADER + 1;

struct GeometryState {
    Model* model;
    int32_t nextsegment;   // index the next 0x1010 chunk starts
    Segment* current;      // null before the first 0x1010 and after one beyond the count
    std::vector<int32_t> links; // file link indices, 3 per segment, checked once all are read
};

char* CopyName(const char* s) {
    const size_t n = std::strlen(s) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    if (copy) std::memcpy(copy, s, n);
    return copy;
}

// Records a count header can promise when each record takes `size` bytes of
// what is left in the chunk: negative counts give 0.
int32_t FittingCount(ModelReader& r, int32_t count, int32_t size) {
    if (count < 0)
        r.Damage("chunk 0x%04X at byte %lld gives a count of %d", r.chunkid, static_cast<long long>(r.chunkstart), count);
    if (count <= 0) return 0;
    const int64_t fit = r.Left() / size;
    if (count <= fit) return count;
    r.Damage("chunk 0x%04X at byte %lld promises %d records of %d bytes and holds %lld", r.chunkid,
             static_cast<long long>(r.chunkstart), count, size, static_cast<long long>(fit));
    return static_cast<int32_t>(fit);
}

void ReadVertices(ModelReader& r, Segment& s) {
    int32_t n;
    if (s.vertices || !r.I32(n)) return;
    n = FittingCount(r, n, BX_FILE_VERTEX);
    if (n == 0) return;
    Vertex* v = static_cast<Vertex*>(std::calloc(n, sizeof(Vertex)));
    ScreenVertex* sv = static_cast<ScreenVertex*>(std::calloc(n, sizeof(ScreenVertex)));
    if (!v || !sv) {
        std::free(v);
        std::free(sv);
        return;
    }
    for (int32_t i = 0; i < n; i++) {
        uint8_t rec[BX_FILE_VERTEX];
        r.Bytes(rec, BX_FILE_VERTEX);
        v[i].x = BX_FileF32(rec + 0);
        v[i].y = BX_FileF32(rec + 4);
        v[i].z = BX_FileF32(rec + 8);
        v[i].normal[0] = static_cast<int16_t>(BX_FileU16(rec + 12));
        v[i].normal[1] = static_cast<int16_t>(BX_FileU16(rec + 14));
        v[i].normal[2] = static_cast<int16_t>(BX_FileU16(rec + 16));
        v[i].screenvertex = &sv[i];
    }
    s.vertices = v;
    s.screenvertices = sv;
    s.vertexcount = n;
}

// float -> int32 truncation that saturates instead of overflowing.
int32_t Truncate(float f) {
    if (!(f > -2147483648.0f)) return f != f ? 0 : INT32_MIN;
    if (f >= 2147483648.0f) return INT32_MAX;
    return static_cast<int32_t>(f);
}

// The engine material a polygon's (mapped) front material number names, or
// null when the table has no such entry.
const Material* MaterialOf(uint16_t number) {
    return number < BX_MaterialCount && BX_Materials ? &BX_Materials[number] : nullptr;
}

// The texture slot of a material when it is in use (has a name), else null.
const TextureSlot* SlotOf(const Material* m) {
    if (!m || m->texture < 0 || m->texture >= BX_TextureCount || !BX_Textures) return nullptr;
    const TextureSlot* slot = &BX_Textures[m->texture];
    return slot->name ? slot : nullptr;
}

// Texture s, t at a, b, c are 0..1 across the texture in the file. The device
// wants them either as floats over 0..255 times the slot's aspect scale, or
// as 16.16 fixed point over the texel size (shade factors too, over the
// material's shade range).
void ConvertTexCoords(Polygon& p) {
    const Material* m = MaterialOf(p.frontmaterial);
    const TextureSlot* slot = SlotOf(m);
    if (BX_FloatTexCoords) {
        const float su = slot ? 255.0f * slot->sscale : 255.0f;
        const float sv = slot ? 255.0f * slot->tscale : 255.0f;
        for (int32_t j = 0; j < 3; j++) {
            p.texcoords.value[BX_TC_S + j] = p.texcoords.value[BX_TC_S + j] * su;
            p.texcoords.value[BX_TC_T + j] = p.texcoords.value[BX_TC_T + j] * sv;
        }
        return;
    }
    const float su = slot ? static_cast<float>(slot->width) * 65536.0f : 1.0f;
    const float sv = slot ? static_cast<float>(slot->height) * 65536.0f : 1.0f;
    const float sw = m ? static_cast<float>(m->shaderange) * 65536.0f : 0.0f;
    for (int32_t j = 0; j < 3; j++) {
        const float s = p.texcoords.value[BX_TC_S + j];
        const float t = p.texcoords.value[BX_TC_T + j];
        const float f = p.texcoords.value[BX_TC_SHADE + j];
        p.texcoords.fixed[BX_TC_S + j] = Truncate(s * su);
        p.texcoords.fixed[BX_TC_T + j] = Truncate(t * sv);
        p.texcoords.fixed[BX_TC_SHADE + j] = Truncate(f * sw);
    }
}

// A file material number through this load's material map, or used directly
// when the file's material list stored none; numbers outside the engine's
// table become 0.
uint16_t MapMaterial(uint16_t number) {
    if (BX_ModelLoad.storedmaterials > 0)
        number = number < BX_MAP_MATERIALS ? static_cast<uint16_t>(BX_ModelLoad.materialmap[number]) : 0;
    return number < BX_MaterialCount ? number : 0;
}

void ReadPolygons(ModelReader& r, Segment& s) {
    int32_t n;
    if (s.polygons || !r.I32(n)) return;
    n = FittingCount(r, n, BX_FILE_POLYGON);
    if (n == 0) return;
    Polygon* polys = static_cast<Polygon*>(std::calloc(n, sizeof(Polygon)));
    if (!polys) return;
    int32_t kept = 0;
    for (int32_t i = 0; i < n; i++) {
        uint8_t rec[BX_FILE_POLYGON];
        r.Bytes(rec, BX_FILE_POLYGON);
        const int32_t ia = BX_FileI32(rec + 4);
        const int32_t ib = BX_FileI32(rec + 8);
        const int32_t ic = BX_FileI32(rec + 12);
        const int32_t nv = s.vertexcount;
        if (ia < 0 || ia >= nv || ib < 0 || ib >= nv || ic < 0 || ic >= nv) continue;
        Polygon& p = polys[kept++];
        p.frontmaterial = MapMaterial(BX_FileU16(rec + 0));
        p.backmaterial = MapMaterial(BX_FileU16(rec + 2));
        p.a = &s.vertices[ia];
        p.b = &s.vertices[ib];
        p.c = &s.vertices[ic];
        for (int32_t k = 0; k < 9; k++) p.texcoords.value[k] = BX_FileF32(rec + 16 + 4 * k);
        p.normal[0] = static_cast<int16_t>(BX_FileU16(rec + 52));
        p.normal[1] = static_cast<int16_t>(BX_FileU16(rec + 54));
        p.normal[2] = static_cast<int16_t>(BX_FileU16(rec + 56));
        p.flags = rec[58];
        ConvertTexCoords(p);
    }
    if (kept < n)
        r.Damage("chunk 0x%04X at byte %lld: %d of its %d polygons name vertices outside the segment's %d", r.chunkid,
                 static_cast<long long>(r.chunkstart), n - kept, n, s.vertexcount);
    if (kept == 0) {
        std::free(polys);
        return;
    }
    s.polygons = polys;
    s.polygoncount = kept;
}

void RaiseLastKeyFrame(int32_t frame) {
    if (frame > BX_ModelLoad.lastkeyframe) BX_ModelLoad.lastkeyframe = frame;
}

// The fields that rotation and vector keys share (offsets 0 to 25).
template <typename Key>
void DecodeKeyHead(const uint8_t* rec, Key& k) {
    k.frame = BX_FileI32(rec + 0);
    k.flags = rec[4];
    k.unused0 = rec[5];
    k.tension = BX_FileF32(rec + 6);
    k.continuity = BX_FileF32(rec + 10);
    k.bias = BX_FileF32(rec + 14);
    k.unused1[0] = BX_FileF32(rec + 18);
    k.unused1[1] = BX_FileF32(rec + 22);
    RaiseLastKeyFrame(k.frame);
}

void DecodeKey(const uint8_t* rec, RotationKey& k) {
    DecodeKeyHead(rec, k);
    k.relative = Quaternion{BX_FileF32(rec + 26), BX_FileF32(rec + 30), BX_FileF32(rec + 34), BX_FileF32(rec + 38)};
    std::memcpy(k.unused2, rec + 42, sizeof k.unused2);
    k.absolute = Quaternion{0, 0, 0, 0}; // computed when an entity is made
}

void DecodeKey(const uint8_t* rec, VectorKey& k) {
    DecodeKeyHead(rec, k);
    k.value = Vector3{BX_FileF32(rec + 26), BX_FileF32(rec + 30), BX_FileF32(rec + 34)};
    std::memcpy(k.unused2, rec + 38, sizeof k.unused2);
}

template <typename Key, int32_t Size>
void ReadKeys(ModelReader& r, int32_t& count, Key*& keys) {
    static_assert(sizeof(Key) == Size);
    int32_t n;
    if (keys || !r.I32(n)) return;
    n = FittingCount(r, n, Size);
    if (n == 0) return;
    Key* k = static_cast<Key*>(std::calloc(n, sizeof(Key)));
    if (!k) return;
    for (int32_t i = 0; i < n; i++) {
        uint8_t rec[Size];
        r.Bytes(rec, Size);
        DecodeKey(rec, k[i]);
    }
    keys = k;
    count = n;
}

void ReadSegmentChunk(ModelReader& r, GeometryState& g, const ChunkHeader& c) {
    if (c.id == BX_CHUNK_SEGMENT) {
        g.current = nullptr;
        if (g.nextsegment >= g.model->segmentcount) return;
        Segment& s = g.model->segments[g.nextsegment];
        char name[BX_FILE_STRING_MAX];
        r.String(name, sizeof name);
        s.name = CopyName(name);
        s.index = g.nextsegment++;
        g.current = &s;
        return;
    }
    if (!g.current) return;
    Segment& s = *g.current;
    switch (c.id) {
    case BX_CHUNK_SEGFLAGS: {
        int32_t flags;
        if (r.I32(flags)) s.flags = flags;
        return;
    }
    case BX_CHUNK_VERTICES:
        ReadVertices(r, s);
        return;
    case BX_CHUNK_POLYGONS:
        ReadPolygons(r, s);
        return;
    case BX_CHUNK_PIVOT: {
        float v[3];
        if (r.F32(v[0]) && r.F32(v[1]) && r.F32(v[2])) s.pivot = Vector3{v[0], v[1], v[2]};
        return;
    }
    case BX_CHUNK_MATRIX: {
        uint8_t rec[64];
        if (!r.Bytes(rec, 64)) return;
        for (int32_t k = 0; k < 16; k++) s.localmatrix.m[k] = BX_FileF32(rec + 4 * k);
        return;
    }
    case BX_CHUNK_ROTKEYS:
        ReadKeys<RotationKey, BX_FILE_ROTKEY>(r, s.rotationkeycount, s.rotationkeys);
        return;
    case BX_CHUNK_POSKEYS:
        ReadKeys<VectorKey, BX_FILE_VECKEY>(r, s.positionkeycount, s.positionkeys);
        return;
    case BX_CHUNK_SCALEKEYS:
        ReadKeys<VectorKey, BX_FILE_VECKEY>(r, s.scalekeycount, s.scalekeys);
        return;
    case BX_CHUNK_LINKS: {
        int32_t v[3];
        if (!r.I32(v[0]) || !r.I32(v[1]) || !r.I32(v[2])) return;
        for (int32_t k = 0; k < 3; k++) g.links[3 * s.index + k] = v[k];
        return;
    }
    default:
        return;
    }
}

// Turns the file's link indices into segment references. First-child and
// next-sibling links form the tree the entity transform recurses through, so
// they are kept only while every segment is reached at most once, from no
// cycle, within BX_MAX_LINK_DEPTH links of its root; the third link is not
// walked and only needs to name a segment.
void ResolveLinks(GeometryState& g) {
    Model& m = *g.model;
    const int32_t n = m.segmentcount;
    auto valid = [n](int32_t i) { return i >= 0 && i < n; };
    std::vector<int32_t> parent(n, -1);
    std::vector<int32_t> depth(n, -1);
    std::vector<int32_t> kids(2 * static_cast<size_t>(n), -1); // kept first child, next sibling
    for (int32_t i = 0; i < n; i++) {
        for (int32_t k = 0; k < 2; k++) {
            const int32_t t = g.links[3 * i + k];
            if (!valid(t) || t == i || parent[t] >= 0) continue;
            parent[t] = i;
            kids[2 * i + k] = t;
        }
    }
    // Walk from every segment without a parent, then from segments left
    // unreached (they lie on cycles), cutting the link into a segment whose
    // depth would exceed the limit or which is reached again.
    std::vector<int32_t> stack;
    auto walkFrom = [&](int32_t root) {
        if (parent[root] >= 0) {
            const int32_t p = parent[root];
            for (int32_t k = 0; k < 2; k++)
                if (kids[2 * p + k] == root) kids[2 * p + k] = -1;
            parent[root] = -1;
        }
        depth[root] = 0;
        stack.assign(1, root);
        while (!stack.empty()) {
            const int32_t s = stack.back();
            stack.pop_back();
            for (int32_t k = 0; k < 2; k++) {
                const int32_t t = kids[2 * s + k];
                if (t < 0) continue;
                if (depth[t] >= 0 || depth[s] + 1 > BX_MAX_LINK_DEPTH) {
                    kids[2 * s + k] = -1;
                    if (depth[t] < 0) parent[t] = -1;
                    continue;
                }
                depth[t] = depth[s] + 1;
                stack.push_back(t);
            }
        }
    };
    for (int32_t i = 0; i < n; i++)
        if (parent[i] < 0 && depth[i] < 0) walkFrom(i);
    for (int32_t i = 0; i < n; i++)
        if (depth[i] < 0) walkFrom(i);
    for (int32_t i = 0; i < n; i++) {
        Segment& s = m.segments[i];
        s.firstchild = kids[2 * i] >= 0 ? &m.segments[kids[2 * i]] : nullptr;
        s.nextsibling = kids[2 * i + 1] >= 0 ? &m.segments[kids[2 * i + 1]] : nullptr;
        const int32_t third = g.links[3 * i + 2];
        s.thirdlink = valid(third) ? &m.segments[third] : nullptr;
    }
}

} // namespace

void BX_ReadGeometry(ModelReader& r, Model* model, const ChunkHeader& chunk) {
    int32_t count;
    if (model->segments || !r.I32(count)) return;
    count = FittingCount(r, count, BX_MIN_SEGMENT_CHUNK);
    if (count == 0) return;
    Segment* segments = static_cast<Segment*>(std::calloc(count, sizeof(Segment)));
    if (!segments) return;
    // Segments the file declares but never starts keep their place too.
    for (int32_t i = 0; i < count; i++) segments[i].index = i;
    model->segments = segments;
    model->segmentcount = count;
    GeometryState g{model, 0, nullptr, std::vector<int32_t>(3 * static_cast<size_t>(count), -1)};
    BX_ReadChunks(r, r.pos, chunk.end, [&](const ChunkHeader& c) { ReadSegmentChunk(r, g, c); });
    ResolveLinks(g);
}

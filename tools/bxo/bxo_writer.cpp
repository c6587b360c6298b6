// bxo_writer: serialisation of ModelFile into the chunk format (see
// bxo_writer.h for the conventions). Every number is written byte by byte in
// little-endian order, so the output does not depend on the host.
#include "bxo_writer.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace bxo {

// Builds a model in memory and flattens it into one byte buffer of chunks, each a two-byte id, a
// four-byte size and a payload. The builder methods append vertices, polygons, materials and names
// and hand back the indices or references that later calls use. serialise() then walks the model,
// and the Write functions emit its records through a shared ChunkWriter, whose begin() and end()
// must be paired around each payload because the size is filled in only afterwards. Materials and
// segments are not nested containers: each is a run of sibling chunks, so the order of writing
// carries meaning.
const char* ChunkName(uint16_t id) {
    switch (id) {
    case BX_CHUNK_FILE: return "file";
    case BX_CHUNK_VERSION: return "version";
    case BX_CHUNK_MODELNAME: return "model name";
    case BX_CHUNK_MODELINFO: return "model info";
    case BX_CHUNK_GEOMETRY: return "geometry";
    case BX_CHUNK_SEGMENT: return "segment";
    case BX_CHUNK_SEGFLAGS: return "segment flags";
    case BX_CHUNK_VERTICES: return "vertices";
    case BX_CHUNK_POLYGONS: return "polygons";
    case BX_CHUNK_PIVOT: return "pivot";
    case BX_CHUNK_MATRIX: return "local matrix";
    case BX_CHUNK_ROTKEYS: return "rotation keys";
    case BX_CHUNK_POSKEYS: return "position keys";
    case BX_CHUNK_SCALEKEYS: return "scale keys";
    case BX_CHUNK_LINKS: return "links";
    case BX_CHUNK_SHADETABLES: return "shade-table list";
    case BX_CHUNK_TEXTURES: return "texture list";
    case BX_CHUNK_MATERIALS: return "material list";
    case BX_CHUNK_MATNAME: return "material name";
    case BX_CHUNK_MATMETHOD: return "render method";
    case BX_CHUNK_MATTEXTURE: return "texture";
    case BX_CHUNK_MATBASESHADE: return "base shade";
    case BX_CHUNK_MATSHADERANGE: return "shade range";
    case BX_CHUNK_MATSHADETABLE: return "shade table";
    case BX_CHUNK_MATENVMAP: return "environment mapping";
    case BX_CHUNK_MATLEVELS: return "distance levels";
    case BX_CHUNK_MATCOLOUR: return "colour";
    case BX_CHUNK_MATSTORE: return "store material";
    case BX_CHUNK_CAMERA: return "camera";
    }
    // An id outside the table gives null, so a caller must test the result before printing it.
    return nullptr;
}

// ---- ChunkWriter ----

void ChunkWriter::u8(uint8_t v) { out_.push_back(v); }

void ChunkWriter::u16(uint16_t v) {
    out_.push_back(static_cast<uint8_t>(v));
    out_.push_back(static_cast<uint8_t>(v >> 8));
}

// The cast keeps the two's-complement bits: -1024 becomes 0xFC00 and is stored as 00 FC.
void ChunkWriter::i16(int16_t v) { u16(static_cast<uint16_t>(v)); }

void ChunkWriter::i32(int32_t v) {
    // Shifting is done on the unsigned copy so that negative values have no sign bits dragged in;
    // -2 is stored as FE FF FF FF.
    const uint32_t u = static_cast<uint32_t>(v);
    for (int shift = 0; shift < 32; shift += 8)
        out_.push_back(static_cast<uint8_t>(u >> shift));
}

void ChunkWriter::f32(float v) {
    uint32_t u;
    // Copies the bit pattern rather than converting the number, then lets i32() fix the byte
    // order. 1.0f is 0x3F800000 and comes out as 00 00 80 3F.
    std::memcpy(&u, &v, 4);
    i32(static_cast<int32_t>(u));
}

// The terminating zero is the only mark of where the string ends, as no length is stored. An empty
// string still takes one byte.
void ChunkWriter::str(std::string_view s) {
    raw(s.data(), s.size());
    u8(0);
}

void ChunkWriter::raw(const void* data, size_t n) {
    // An empty vector's data() may be null, so nothing is done with the pointer in that case.
    if (n == 0) return;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    out_.insert(out_.end(), p, p + n);
}

void ChunkWriter::zeros(size_t n) { out_.insert(out_.end(), n, 0); }

// Returns an offset, not a pointer, because the buffer can move as it grows. Chunks may nest as
// long as each offset is kept and passed to its own end().
size_t ChunkWriter::begin(uint16_t id) {
    const size_t start = out_.size();
    u16(id);
    // Placeholder for the size, which end() overwrites once the payload is known.
    i32(0);
    return start;
}

// The stored size counts the six header bytes as well as the payload and any nested chunks. A
// chunk begun at offset 10 with a one-byte payload ends at 17, so 7 is written at offset 12.
void ChunkWriter::end(size_t start) {
    patchI32(start + 2, static_cast<int32_t>(out_.size() - start));
}

void ChunkWriter::chunk(uint16_t id, const std::vector<uint8_t>& payload) {
    const size_t c = begin(id);
    raw(payload.data(), payload.size());
    end(c);
}

// Overwrites bytes already in the buffer and never extends it; at() throws if the offset runs past
// the end.
void ChunkWriter::patchI32(size_t offset, int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        out_.at(offset + i) = static_cast<uint8_t>(u >> (8 * i));
}

void ChunkWriter::patchU16(size_t offset, uint16_t v) {
    out_.at(offset) = static_cast<uint8_t>(v);
    out_.at(offset + 1) = static_cast<uint8_t>(v >> 8);
}

// ---- builders ----

Polygon& Polygon::uv(float ua, float va, float ub, float vb, float uc, float vc) {
    u[0] = ua; v[0] = va;
    u[1] = ub; v[1] = vb;
    u[2] = uc; v[2] = vc;
    return *this;
}

Polygon& Polygon::shades(float fa, float fb, float fc) {
    shade[0] = fa; shade[1] = fb; shade[2] = fc;
    return *this;
}

// Sets bit 4 and leaves the other flags alone. It also replaces the back material, which
// triangle() had made equal to the front one.
Polygon& Polygon::twoSided(uint16_t backMaterial) {
    flags |= 4;
    back = backMaterial;
    return *this;
}

// The returned index is the vertex's position within this segment, which is what triangle()
// expects.
int32_t Segment::vertex(float x, float y, float z, int16_t nx, int16_t ny, int16_t nz) {
    vertices.push_back(Vertex{x, y, z, nx, ny, nz});
    return static_cast<int32_t>(vertices.size() - 1);
}

// The corner vertices must be added first, since the normal is computed from them here; an index
// outside the list makes at() throw. Moving a vertex later does not update the normal.
Polygon& Segment::triangle(int32_t a, int32_t b, int32_t c, uint16_t front) {
    Polygon p;
    p.a = a; p.b = b; p.c = c;
    p.front = front;
    p.back = front;
    const Vertex& va = vertices.at(a);
    const Vertex& vb = vertices.at(b);
    const Vertex& vc = vertices.at(c);
    const double ex = vb.x - va.x, ey = vb.y - va.y, ez = vb.z - va.z;
    const double fx = vc.x - va.x, fy = vc.y - va.y, fz = vc.z - va.z;
    // Cross product of the edges a-b and a-c, so the corner order decides which way the normal
    // points. Corners (0,0,0), (1,0,0), (0,1,0) give (0,0,1), stored as (0,0,1024); swapping the
    // last two gives -1024.
    const double nx = ey * fz - ez * fy, ny = ez * fx - ex * fz, nz = ex * fy - ey * fx;
    const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
    // Corners on one line have no normal; skipping them avoids a division by zero and leaves the
    // polygon's default normal in place.
    if (len > 0) {
        p.nx = static_cast<int16_t>(std::lround(nx / len * 1024.0));
        p.ny = static_cast<int16_t>(std::lround(ny / len * 1024.0));
        p.nz = static_cast<int16_t>(std::lround(nz / len * 1024.0));
    }
    polygons.push_back(p);
    // Refers to the stored element, not the local copy, so chained calls such as uv() or
    // twoSided() change what will be written.
    return polygons.back();
}

void Segment::restPosition(float x, float y, float z) {
    // Identity axes with the translation in elements 12 to 14. Any matrix set earlier is replaced
    // whole.
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
    matrix = m;
}

Segment& ModelFile::segment(const std::string& segmentName) {
    segments.emplace_back();
    segments.back().name = segmentName;
    return segments.back();
}

// Every call appends, even for a name already present, so the index returned is the material's
// place in the written list. Polygons refer to materials by this number.
uint16_t ModelFile::material(const std::string& materialName, int32_t method) {
    Material m;
    m.name = materialName;
    m.method = method;
    materials.push_back(m);
    return static_cast<uint16_t>(materials.size() - 1);
}

// Finds the name by exact comparison or appends it, so asking twice for the same file gives the
// same index and one list entry. Indices stay valid because entries are only added at the end.
static size_t NameIndex(std::vector<std::string>& names, const std::string& name) {
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return i;
    names.push_back(name);
    return names.size() - 1;
}

int32_t ModelFile::texture(const std::string& fileName) {
    return static_cast<int32_t>(NameIndex(textures, fileName));
}

uint8_t ModelFile::shadeTable(const std::string& fileName) {
    return static_cast<uint8_t>(NameIndex(shadetables, fileName));
}

// ---- records ----

void WriteVertex(ChunkWriter& w, const Vertex& v) {
    w.f32(v.x); w.f32(v.y); w.f32(v.z);
    w.i16(v.nx); w.i16(v.ny); w.i16(v.nz);
}

void WritePolygon(ChunkWriter& w, const Polygon& p) {
    w.u16(p.front); w.u16(p.back);
    w.i32(p.a); w.i32(p.b); w.i32(p.c);
    // Coordinates are grouped by component, all u values before all v values, rather than as one
    // pair per corner.
    for (float f : p.u) w.f32(f);
    for (float f : p.v) w.f32(f);
    for (float f : p.shade) w.f32(f);
    w.i16(p.nx); w.i16(p.ny); w.i16(p.nz);
    w.u8(p.flags);
    w.zeros(2);
}

// Common start of rotation and vector keys, 26 bytes long: frame, flags, a zero byte, three floats
// and eight zero bytes.
static void WriteKeyHead(ChunkWriter& w, int32_t frame, uint8_t flags, float t, float c, float b) {
    w.i32(frame);
    w.u8(flags);
    w.u8(0);
    w.f32(t); w.f32(c); w.f32(b);
    w.zeros(8);
}

void WriteRotationKey(ChunkWriter& w, const RotationKey& k) {
    WriteKeyHead(w, k.frame, k.flags, k.tension, k.continuity, k.bias);
    for (float f : k.q) w.f32(f);
    w.zeros(64);
    w.zeros(16); // absolute quaternion: computed by the engine
}

void WriteVectorKey(ChunkWriter& w, const VectorKey& k) {
    WriteKeyHead(w, k.frame, k.flags, k.tension, k.continuity, k.bias);
    for (float f : k.value) w.f32(f);
    w.zeros(64);
}

void WriteCamera(ChunkWriter& w, const Camera& c) {
    w.zeros(4);
    for (float f : c.position) w.f32(f);
    for (float f : c.target) w.f32(f);
    w.f32(c.roll);
    w.f32(c.distance);
    for (float f : c.up) w.f32(f);
    for (float f : c.direction) w.f32(f);
    for (float f : c.angles) w.f32(f);
    w.u8(c.mode);
    w.zeros(4);
    w.f32(c.aspect);
    w.f32(c.fov);
    w.f32(c.nearz);
    w.f32(c.farz);
    w.i32(0);
    w.i32(0);
    w.i32(c.lastkeyframe);
    // The key count precedes the keys, with four zero bytes between, so the records can follow
    // without a terminator.
    w.i32(static_cast<int32_t>(c.keys.size()));
    w.zeros(4);
    for (const CameraKey& k : c.keys) {
        w.i32(k.frame);
        w.raw(k.data.data(), k.data.size());
    }
}

// The name chunk comes first and the store chunk last, with the properties between them as
// siblings. No enclosing chunk groups them, so materials must be written one after another without
// mixing.
void WriteMaterial(ChunkWriter& w, const Material& m) {
    size_t c = w.begin(BX_CHUNK_MATNAME);
    w.str(m.name);
    w.end(c);
    // These tests ask whether a value was set, not whether it is nonzero: a texture index of 0 is
    // still written, while an unset property leaves no chunk at all.
    if (m.method) { c = w.begin(BX_CHUNK_MATMETHOD); w.i32(*m.method); w.end(c); }
    if (m.texture) { c = w.begin(BX_CHUNK_MATTEXTURE); w.i32(*m.texture); w.end(c); }
    if (m.baseshade) { c = w.begin(BX_CHUNK_MATBASESHADE); w.u8(*m.baseshade); w.end(c); }
    if (m.shaderange) { c = w.begin(BX_CHUNK_MATSHADERANGE); w.i32(*m.shaderange); w.end(c); }
    if (m.shadetable) { c = w.begin(BX_CHUNK_MATSHADETABLE); w.u8(*m.shadetable); w.end(c); }
    if (m.envmap) {
        c = w.begin(BX_CHUNK_MATENVMAP);
        w.u8((*m.envmap)[0]);
        w.u8((*m.envmap)[1]);
        w.end(c);
    }
    if (m.levels) {
        c = w.begin(BX_CHUNK_MATLEVELS);
        w.u8(m.levels->distanceswitch);
        for (uint16_t v : m.levels->materials) w.u16(v);
        for (uint8_t v : m.levels->values) w.u8(v);
        w.end(c);
    }
    if (m.colour) {
        c = w.begin(BX_CHUNK_MATCOLOUR);
        for (float f : *m.colour) w.f32(f);
        w.end(c);
    }
    // Written for every material, even one with no properties. It has no payload, so its size is
    // just the six header bytes.
    c = w.begin(BX_CHUNK_MATSTORE);
    w.end(c);
}

void WriteSegment(ChunkWriter& w, const Segment& s) {
    size_t c = w.begin(BX_CHUNK_SEGMENT);
    w.str(s.name);
    // The segment chunk closes right after the name. Everything below follows it as a sibling and
    // belongs to this segment only by position, up to the next segment chunk.
    w.end(c);
    if (s.flags) { c = w.begin(BX_CHUNK_SEGFLAGS); w.i32(*s.flags); w.end(c); }
    if (s.pivot) {
        c = w.begin(BX_CHUNK_PIVOT);
        w.f32(s.pivot->x); w.f32(s.pivot->y); w.f32(s.pivot->z);
        w.end(c);
    }
    if (s.matrix) {
        c = w.begin(BX_CHUNK_MATRIX);
        for (float f : *s.matrix) w.f32(f);
        w.end(c);
    }
    if (!s.vertices.empty()) {
        c = w.begin(BX_CHUNK_VERTICES);
        w.i32(static_cast<int32_t>(s.vertices.size()));
        for (const Vertex& v : s.vertices) WriteVertex(w, v);
        w.end(c);
    }
    if (!s.polygons.empty()) {
        c = w.begin(BX_CHUNK_POLYGONS);
        w.i32(static_cast<int32_t>(s.polygons.size()));
        for (const Polygon& p : s.polygons) WritePolygon(w, p);
        w.end(c);
    }
    if (!s.rotationkeys.empty()) {
        c = w.begin(BX_CHUNK_ROTKEYS);
        w.i32(static_cast<int32_t>(s.rotationkeys.size()));
        for (const RotationKey& k : s.rotationkeys) WriteRotationKey(w, k);
        w.end(c);
    }
    // Position and scale keys share one record layout, so a single loop writes both, positions
    // first; an empty track leaves no chunk.
    const std::pair<uint16_t, const std::vector<VectorKey>*> tracks[] = {
        {BX_CHUNK_POSKEYS, &s.positionkeys}, {BX_CHUNK_SCALEKEYS, &s.scalekeys}};
    for (const auto& [id, keys] : tracks) {
        if (keys->empty()) continue;
        c = w.begin(id);
        w.i32(static_cast<int32_t>(keys->size()));
        for (const VectorKey& k : *keys) WriteVectorKey(w, k);
        w.end(c);
    }
    if (s.links) {
        c = w.begin(BX_CHUNK_LINKS);
        for (int32_t v : *s.links) w.i32(v);
        w.end(c);
    }
    // Raw chunks are copied as given after the segment's own, so they still fall within this
    // segment's run.
    for (const RawChunk& r : s.extra) w.chunk(r.id, r.payload);
}

static void WriteNameList(ChunkWriter& w, uint16_t id, const std::vector<std::string>& names) {
    const size_t c = w.begin(id);
    w.i16(static_cast<int16_t>(names.size()));
    for (const std::string& n : names) w.str(n);
    w.end(c);
}

std::vector<uint8_t> ModelFile::serialise() const {
    ChunkWriter w;
    // Opened before anything else and closed last, so its size covers the whole output.
    const size_t file = w.begin(BX_CHUNK_FILE);
    size_t c;
    if (version) { c = w.begin(BX_CHUNK_VERSION); w.f32(*version); w.end(c); }
    if (!name.empty()) { c = w.begin(BX_CHUNK_MODELNAME); w.str(name); w.end(c); }
    // The name lists keep the order in which names were added, which is what makes the indices
    // held by materials match. They are written ahead of the materials, and those ahead of the
    // polygons that use them.
    if (!shadetables.empty()) WriteNameList(w, BX_CHUNK_SHADETABLES, shadetables);
    if (!textures.empty()) WriteNameList(w, BX_CHUNK_TEXTURES, textures);
    if (!materials.empty()) {
        c = w.begin(BX_CHUNK_MATERIALS);
        for (const Material& m : materials) WriteMaterial(w, m);
        w.end(c);
    }
    if (!segments.empty()) {
        c = w.begin(BX_CHUNK_GEOMETRY);
        w.i32(static_cast<int32_t>(segments.size()));
        for (const Segment& s : segments) WriteSegment(w, s);
        w.end(c);
    }
    for (const Camera& cam : cameras) {
        c = w.begin(BX_CHUNK_CAMERA);
        WriteCamera(w, cam);
        w.end(c);
    }
    for (const RawChunk& r : extra) w.chunk(r.id, r.payload);
    w.end(file);
    return w.bytes();
}

// Opening with "wb" empties an existing file at once, so a later failure can leave it cut short.
// The error string is optional and is left untouched on success.
bool SaveBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        if (error) *error = "cannot open " + path + " for writing";
        return false;
    }
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Buffered data may only reach the disk here, so a failed close counts as a failed write. The
    // file is closed even when the write fell short.
    const bool closed = std::fclose(f) == 0;
    if (!(ok && closed)) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}

bool ModelFile::save(const std::string& path, std::string* error) const {
    return SaveBytes(path, serialise(), error);
}

} // namespace bxo

// bxo_writer: builds Brelvix model files (".bxo") in code.
//
// Two layers:
//  - ChunkWriter: a little-endian byte stream with nested chunk headers whose
//    lengths are patched when a chunk ends. Tests use it directly to make
//    files the high-level layer would never produce (wrong lengths, counts,
//    truncations).
//  - ModelFile: a whole model (segments with vertices, polygons, pivots,
//    matrices, key tracks and links; the texture and shade-table file names;
//    materials; cameras) serialised to the exact chunk layout the engine's
//    reader expects.
//
// Conventions of the written file:
//  - polygon texture coordinates u, v are floats 0..1 across the texture; the
//    reader converts them for the device;
//  - normals are int16 vectors of length 1024; Segment::triangle derives the
//    face normal as (b - a) x (c - a), so a front face is wound so that this
//    normal points out of it;
//  - material numbers in polygons are positions in this file's material list
//    (the reader maps them to engine table indices); material texture and
//    shade-table fields are positions in this file's texture and shade-table
//    lists;
//  - only fields that are set are written: an unset optional material field
//    emits no chunk, so the reader's scratch material keeps the previous
//    material's value for it.
// Chunk order: version, name, shade tables, textures, materials, geometry,
// cameras, extra chunks. Materials precede geometry because polygons are
// mapped through the material list as they are read.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "world/bx_modelfile.h"

namespace bxo {

// Record sizes of the format (the chunk ids are the BX_CHUNK_* constants).
constexpr size_t kHeaderSize = BX_FILE_CHUNKHEADER;
constexpr size_t kVertexSize = BX_FILE_VERTEX;
constexpr size_t kPolygonSize = BX_FILE_POLYGON;
constexpr size_t kRotationKeySize = BX_FILE_ROTKEY;
constexpr size_t kVectorKeySize = BX_FILE_VECKEY;
constexpr size_t kCameraSize = BX_FILE_CAMERA;
constexpr size_t kCameraKeySize = BX_FILE_CAMERAKEY;
constexpr size_t kStringMax = BX_FILE_STRING_MAX; // bytes including the NUL

// Name of a chunk id for listings ("polygons"), or null when unknown.
const char* ChunkName(uint16_t id);

class ChunkWriter {
public:
    void u8(uint8_t v);
    void i16(int16_t v);
    void u16(uint16_t v);
    void i32(int32_t v);
    void f32(float v);
    void str(std::string_view s);              // the bytes, then a NUL
    void raw(const void* data, size_t n);
    void zeros(size_t n);

    size_t begin(uint16_t id);                 // header with a placeholder length; returns its offset
    void end(size_t start);                    // length = bytes written since `start`
    void chunk(uint16_t id, const std::vector<uint8_t>& payload); // a whole leaf chunk

    void patchI32(size_t offset, int32_t v);
    void patchU16(size_t offset, uint16_t v);

    size_t size() const { return out_.size(); }
    const std::vector<uint8_t>& bytes() const { return out_; }

private:
    std::vector<uint8_t> out_;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

struct Vertex {
    float x = 0, y = 0, z = 0;
    int16_t nx = 0, ny = 0, nz = 0;
};

struct Polygon {
    uint16_t front = 0, back = 0;   // material numbers of this file
    int32_t a = 0, b = 0, c = 0;    // vertex indices in the segment
    float u[3] = {0, 0, 0};         // texture u at a, b, c (0..1)
    float v[3] = {0, 0, 0};         // texture v at a, b, c (0..1)
    float shade[3] = {1, 1, 1};     // shade factors at a, b, c
    int16_t nx = 0, ny = 0, nz = 0; // face normal, length 1024
    uint8_t flags = 2;              // 2 front drawn, 4 back drawn

    Polygon& uv(float ua, float va, float ub, float vb, float uc, float vc);
    Polygon& shades(float fa, float fb, float fc);
    Polygon& twoSided(uint16_t backMaterial); // flags |= 4, back = backMaterial
};

struct RotationKey {
    int32_t frame = 0;
    uint8_t flags = 0;
    float tension = 0, continuity = 0, bias = 0;
    float q[4] = {0, 0, 0, 1};      // rotation from the previous key, x y z w
};

struct VectorKey {
    int32_t frame = 0;
    uint8_t flags = 0;              // 0x80: linear from the previous key
    float tension = 0, continuity = 0, bias = 0;
    float value[3] = {0, 0, 0};
};

struct CameraKey {
    int32_t frame = 0;
    std::array<uint8_t, 54> data{};
};

struct Camera {
    float position[3] = {0, 0, 256};
    float target[3] = {0, 0, 0};
    float roll = 0;
    float distance = 500;
    float up[3] = {0, 1, 0};
    float direction[3] = {0, 0, 1};
    float angles[3] = {0, 0, 0};
    uint8_t mode = 1;
    float aspect = 1.6f;
    float fov = 1.0471667f;
    float nearz = 1.0f;
    float farz = 65535.0f;
    int32_t lastkeyframe = 0;       // written as is; the reader recomputes it
    std::vector<CameraKey> keys;
};

struct MaterialLevels {
    uint8_t distanceswitch = 0;
    uint16_t materials[4] = {0, 0, 0, 0};
    uint8_t values[4] = {0, 0, 0, 0};
};

struct Material {
    std::string name;                        // at most 18 characters
    std::optional<int32_t> method;           // render method 0..255
    std::optional<int32_t> texture;          // position in the file's texture list
    std::optional<uint8_t> baseshade;
    std::optional<int32_t> shaderange;
    std::optional<uint8_t> shadetable;       // position in the file's shade-table list
    std::optional<std::array<uint8_t, 2>> envmap; // switch, mode
    std::optional<MaterialLevels> levels;
    std::optional<std::array<float, 4>> colour;   // r, g, b, alpha 0..255
};

struct RawChunk {
    uint16_t id = 0;
    std::vector<uint8_t> payload;
};

struct Segment {
    std::string name;
    std::optional<int32_t> flags;
    std::vector<Vertex> vertices;
    std::vector<Polygon> polygons;
    std::optional<Vec3> pivot;
    std::optional<std::array<float, 16>> matrix; // row 3 = rest position
    std::vector<RotationKey> rotationkeys;
    std::vector<VectorKey> positionkeys;
    std::vector<VectorKey> scalekeys;
    std::optional<std::array<int32_t, 3>> links; // first child, next sibling, third; -1 none
    std::vector<RawChunk> extra;                 // written after everything else

    // Appends a vertex; returns its index.
    int32_t vertex(float x, float y, float z, int16_t nx = 0, int16_t ny = 0, int16_t nz = 0);
    // Appends a triangle of existing vertices with material `front`, front face
    // drawn, face normal from the winding.
    Polygon& triangle(int32_t a, int32_t b, int32_t c, uint16_t front);
    // Local matrix = identity with row 3 = (x, y, z).
    void restPosition(float x, float y, float z);
};

struct ModelFile {
    std::string name;                     // empty: no name chunk
    std::optional<float> version;         // chunk 0x0000
    std::vector<std::string> shadetables; // file names
    std::vector<std::string> textures;    // file names
    std::vector<Material> materials;
    std::vector<Segment> segments;
    std::vector<Camera> cameras;
    std::vector<RawChunk> extra;          // top-level chunks written last

    Segment& segment(const std::string& segmentName); // appends one
    // Appends a material with a name and render method; returns its number.
    uint16_t material(const std::string& materialName, int32_t method);
    // Position of a file name in the texture (shade-table) list, appended
    // when it is not there yet: the value for Material::texture (shadetable).
    int32_t texture(const std::string& fileName);
    uint8_t shadeTable(const std::string& fileName);

    std::vector<uint8_t> serialise() const;
    // Writes the file; false with a message in *error when it cannot.
    bool save(const std::string& path, std::string* error = nullptr) const;
};

// Pieces of the serialisation, for tests that assemble odd files.
void WriteVertex(ChunkWriter& w, const Vertex& v);
void WritePolygon(ChunkWriter& w, const Polygon& p);
void WriteRotationKey(ChunkWriter& w, const RotationKey& k);
void WriteVectorKey(ChunkWriter& w, const VectorKey& k);
void WriteCamera(ChunkWriter& w, const Camera& c); // image and keys (the payload)
void WriteMaterial(ChunkWriter& w, const Material& m); // field chunks and the store chunk
void WriteSegment(ChunkWriter& w, const Segment& s);   // the 0x1010 chunk and its siblings

// Writes bytes to a file; false with a message in *error when it cannot.
bool SaveBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error = nullptr);

} // namespace bxo

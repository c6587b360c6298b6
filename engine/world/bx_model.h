// Models, segments and entities: the geometry records a model file loads into,
// the records of the named instances (entities) that place and pose them, and
// the operations that build, release and bound a Model. Making, turning and
// placing entities is world/bx_entity.h, posing them world/bx_pose.h.
//
// A Model owns its segment array and everything the segments point to
// (names, polygons, vertices, screen vertices, key arrays, attached light
// arrays). An Entity owns its name and its segment states and only refers to
// its Model, which must outlive it. Transforming and drawing entities belongs
// to the render pipeline (render/bx_object.h); this header never touches the
// device.
//
// Matrices are row-major for row vectors (world/bx_math.h). Normals are int16
// vectors of length 1024. The key records are the model file's records kept
// as read (122 and 102 bytes); only a rotation key's absolute quaternion is
// computed when an entity is made (world/bx_pose.h).
//
// Allocation contract: every record, array and name reachable from a Model or
// an Entity is allocated with std::malloc / std::calloc and released with
// std::free (the model file reader allocates, BX_DeleteModel releases).
// Layout: Quaternion and the two key records are byte-packed, exactly the
// file's bytes (their floats may be unaligned: copy fields out, do not bind
// references or pointers to them). The in-memory records keep the fields'
// order and widths with natural alignment, so any field may be referenced.
#pragma once

#include <cstddef>
#include <cstdint>

#include "render/bx_screenvertex.h"
#include "world/bx_light.h"
#include "world/bx_math.h"

#pragma pack(push, 1)

struct Quaternion {
    float x;
    float y;
    float z;
    float w;
};

// Rotation key, the model file's 122-byte record.
struct RotationKey {
    int32_t frame;          // frame number
    uint8_t flags;          // not used for rotation
    uint8_t unused0;
    float tension;          // not used for rotation
    float continuity;       // not used for rotation
    float bias;             // not used for rotation
    float unused1[2];
    Quaternion relative;    // rotation from the previous key to this one
    uint8_t unused2[64];
    Quaternion absolute;    // product of the relative rotations up to this key (computed)
};

// Vector key for position and scale tracks, the model file's 102-byte record.
struct VectorKey {
    int32_t frame;          // frame number
    uint8_t flags;          // BX_KEY_LINEAR: interpolate linearly from the previous key
    uint8_t unused0;
    float tension;
    float continuity;
    float bias;
    float unused1[2];
    Vector3 value;          // a position, or scale factors
    uint8_t unused2[64];
};

#pragma pack(pop)

struct Vertex {
    float x;                     // model-space position
    float y;
    float z;
    int16_t normal[3];           // length 1024
    ScreenVertex* screenvertex;  // this vertex's projected record
    int16_t rotatednormal[3];    // normal in world orientation (segments with BX_SEG_NORMALS)
};

// The polygon's nine per-vertex values: texture s at a, b, c, texture t at
// a, b, c, shade factors at a, b, c. float32 when BX_FloatTexCoords is set,
// 16.16 fixed point otherwise.
union TexCoordBlock {
    float value[9];
    int32_t fixed[9];
};
constexpr int32_t BX_TC_S = 0;      // value[BX_TC_S + j]: s at vertex j
constexpr int32_t BX_TC_T = 3;      // value[BX_TC_T + j]: t at vertex j
constexpr int32_t BX_TC_SHADE = 6;  // value[BX_TC_SHADE + j]: shade factor f_j

// A triangle.
struct Polygon {
    uint16_t frontmaterial;     // index into the material table
    uint16_t backmaterial;      // index into the material table
    Vertex* a;
    Vertex* b;
    Vertex* c;
    TexCoordBlock texcoords;
    int16_t normal[3];          // face normal, length 1024
    uint8_t flags;              // BX_FACE_FRONT, BX_FACE_BACK
};

struct Segment {
    char* name;                  // owned
    int32_t index;               // position in the Model's array (and of its SegmentState)
    int32_t polygoncount;
    int32_t vertexcount;
    Polygon* polygons;           // owned, polygoncount entries
    Vertex* vertices;            // owned, vertexcount entries
    ScreenVertex* screenvertices; // owned, one per vertex
    Segment* firstchild;
    Segment* nextsibling;
    Segment* thirdlink;          // from the file, not used by the engine
    float box[6];                // min x, max x, min y, max y, min z, max z (BX_BOX_*)
    Vector3 corners[8];          // BX_ComputeModelBounds' corner order
    Vector3 centre;              // centre of the box: bounding-sphere centre
    float halfextent;            // largest centre-to-face distance: bounding-sphere radius
    LightList lights;            // attached lights, empty after loading
    Matrix4 worldmatrix;         // written by the segment transform each frame
    int32_t flags;               // BX_SEG_*
    Vector3 pivot;               // point the segment scales and rotates about
    Matrix4 localmatrix;         // from the file; row 3 is the rest position
    int32_t rotationkeycount;
    RotationKey* rotationkeys;   // owned when the count is positive
    int32_t positionkeycount;
    VectorKey* positionkeys;     // owned when the count is positive
    int32_t scalekeycount;
    VectorKey* scalekeys;        // owned when the count is positive
};

struct Model {
    char* name;                  // owned, may be null
    Segment* segments;           // owned, segmentcount entries
    int32_t segmentcount;
    float box[6];                // over all segments' vertices as stored
    Vector3 corners[8];
    Vector3 centre;
    float halfextent;
    int32_t lastkeyframe;        // largest key frame of all segments; -1 without keys
};

struct SegmentState {
    Vector3 position;
    Vector3 scale;
    float billboardangle;        // degrees; turns a billboard in the screen plane
    Matrix4 rotation;
};

struct Entity {
    char* name;                  // owned copy
    Vector3 position;
    Vector3 scale;
    float turnedangles[3];       // sums of all BX_TurnEntity angles, degrees
    Matrix4 orientation;
    int32_t turns;               // turns until the next re-orthonormalisation
    uint8_t flags;               // BX_ENTITY_*
    Model* model;                // not owned
    SegmentState* states;        // owned, one per segment of the Model
};

static_assert(sizeof(Quaternion) == 16);
static_assert(sizeof(RotationKey) == 122, "rotation key is the file's 122-byte record");
static_assert(offsetof(RotationKey, tension) == 6);
static_assert(offsetof(RotationKey, relative) == 26);
static_assert(offsetof(RotationKey, absolute) == 106);
static_assert(sizeof(VectorKey) == 102, "vector key is the file's 102-byte record");
static_assert(offsetof(VectorKey, tension) == 6);
static_assert(offsetof(VectorKey, value) == 26);
static_assert(sizeof(TexCoordBlock) == 36);

// Box element indices (Model::box, Segment::box).
constexpr int32_t BX_BOX_MINX = 0;
constexpr int32_t BX_BOX_MAXX = 1;
constexpr int32_t BX_BOX_MINY = 2;
constexpr int32_t BX_BOX_MAXY = 3;
constexpr int32_t BX_BOX_MINZ = 4;
constexpr int32_t BX_BOX_MAXZ = 5;

// Segment flags.
constexpr int32_t BX_SEG_CHILD = 0x02;      // not a root: reached through parent and sibling links
constexpr int32_t BX_SEG_NORMALS = 0x20;    // carry vertex normals into world space
constexpr int32_t BX_SEG_VISIBLE = 0x40;    // visible this frame (segment transform)
constexpr int32_t BX_SEG_NOCULL = 0x80;     // never culled by the depth test
constexpr int32_t BX_SEG_BILLBOARD = 0x100; // camera-facing sprite: vertex 0 centre, 1..4 corners
constexpr int32_t BX_SEG_LOOP = 0x200;      // keyframe tracks loop

// Polygon face flags.
constexpr uint8_t BX_FACE_FRONT = 0x02;
constexpr uint8_t BX_FACE_BACK = 0x04;

// Vector key flag: interpolate linearly from the previous key.
constexpr uint8_t BX_KEY_LINEAR = 0x80;

// Entity flags.
constexpr uint8_t BX_ENTITY_FROZEN = 0x04;  // BX_TransformEntity returns at once
constexpr uint8_t BX_ENTITY_HIDDEN = 0x10;  // BX_DrawEntity skips the entity

// Turns between two re-orthonormalisations of an entity's orientation.
constexpr int32_t BX_TURNS_PER_ORTHONORMALIZE = 2000;

// A zeroed Model (last key frame 0 as zeroed), or null when memory runs out.
Model* BX_NewModel();
// Releases every segment's name, polygons, vertices, screen vertices, key
// arrays and attached lights, then the segment array, the name and the Model.
// Null is ignored.
void BX_DeleteModel(Model* model);
// Boxes, corners, centres and half-extents of every segment and of the Model.
// A segment without vertices gets an empty box at the origin (all zero); the
// Model's box covers only the segments that have vertices (all zero when none
// has). Null is ignored.
void BX_ComputeModelBounds(Model* model);

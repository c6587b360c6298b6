// Small Models built in code for the world tests: segments with vertices,
// links and keyframe tracks, allocated the way the model file reader does
// (std::calloc) so that BX_DeleteModel releases them.
#pragma once

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "world/bx_model.h"

namespace fixture {

// The defaults let a test write a plain key as four values, {frame, x, y, z}, and add the spline
// settings just where it needs them.
struct VKey {
    int32_t frame;
    float x, y, z;
    uint8_t flags = 0;
    float tension = 0.0f, continuity = 0.0f, bias = 0.0f;
};

struct RKey {
    int32_t frame;
    float axisx, axisy, axisz;  // unit axis
    float degrees;              // relative turn from the previous key
};

// Returns a heap copy that the caller owns. Names are stored this way because a string literal
// could not be released along with the Model.
inline char* Copy(const char* s)
{
    char* c = static_cast<char*>(std::malloc(std::strlen(s) + 1));
    std::strcpy(c, s);
    return c;
}

// A Model of n zeroed segments, each with an identity local matrix and its index.
inline Model* NewModel(int32_t n)
{
    Model* model = BX_NewModel();
    model->segmentcount = n;
    // With n = 0 the pointer is set to null explicitly, since calloc of zero items may return
    // either null or a unique pointer.
    model->segments = n > 0 ? static_cast<Segment*>(std::calloc(static_cast<size_t>(n), sizeof(Segment))) : nullptr;
    for (int32_t i = 0; i < n; i++) {
        Segment& s = model->segments[i];
        s.index = i;
        s.name = Copy("segment");
        // calloc leaves an all-zero matrix, which would collapse each point to the origin, so both
        // matrices need to be set.
        BX_IdentityMatrix(s.localmatrix);
        BX_IdentityMatrix(s.worldmatrix);
    }
    // Starting at -1 lets a key at frame 0 count as a raise; a Model without keys keeps -1.
    model->lastkeyframe = -1;
    return model;
}

// Elements 12 to 14 are the translation. The rest of the matrix is left alone, so after NewModel
// the segment is moved but not turned.
inline void SetRest(Segment& s, float x, float y, float z)
{
    s.localmatrix.m[12] = x;
    s.localmatrix.m[13] = y;
    s.localmatrix.m[14] = z;
}

// Call it once per segment: the array pointers are overwritten without freeing earlier ones.
// Vertex i is tied to screen vertex i, and vertex fields other than the position stay zero.
inline void SetVertices(Segment& s, std::initializer_list<Vector3> points)
{
    s.vertexcount = static_cast<int32_t>(points.size());
    s.vertices = static_cast<Vertex*>(std::calloc(points.size(), sizeof(Vertex)));
    s.screenvertices = static_cast<ScreenVertex*>(std::calloc(points.size(), sizeof(ScreenVertex)));
    int32_t i = 0;
    for (const Vector3& p : points) {
        s.vertices[i].x = p.x;
        s.vertices[i].y = p.y;
        s.vertices[i].z = p.z;
        s.vertices[i].screenvertex = &s.screenvertices[i];
        i++;
    }
}

// Keeps the highest frame over the tracks of all segments, whatever order they are set in.
inline void RaiseLastFrame(Model* model, int32_t frame)
{
    if (frame > model->lastkeyframe) {
        model->lastkeyframe = frame;
    }
}

// Keys are stored in the order given, without sorting. The returned array belongs to the segment
// it is assigned to.
inline VectorKey* VectorKeys(Model* model, std::initializer_list<VKey> keys)
{
    VectorKey* out = static_cast<VectorKey*>(std::calloc(keys.size(), sizeof(VectorKey)));
    int32_t i = 0;
    for (const VKey& k : keys) {
        out[i].frame = k.frame;
        out[i].flags = k.flags;
        out[i].tension = k.tension;
        out[i].continuity = k.continuity;
        out[i].bias = k.bias;
        out[i].value = Vector3{k.x, k.y, k.z};
        RaiseLastFrame(model, k.frame);
        i++;
    }
    return out;
}

inline void SetPositionKeys(Model* model, int32_t segment, std::initializer_list<VKey> keys)
{
    Segment& s = model->segments[segment];
    s.positionkeycount = static_cast<int32_t>(keys.size());
    s.positionkeys = VectorKeys(model, keys);
}

inline void SetScaleKeys(Model* model, int32_t segment, std::initializer_list<VKey> keys)
{
    Segment& s = model->segments[segment];
    s.scalekeycount = static_cast<int32_t>(keys.size());
    s.scalekeys = VectorKeys(model, keys);
}

// The quaternion of a turn of `degrees` about a unit axis.
inline Quaternion AxisAngle(float ax, float ay, float az, float degrees)
{
    // Dividing by 360 instead of 180 converts to radians and halves the angle in one step. A turn
    // of 90 degrees gives 0.785, so about the y axis the result is (0, 0.7071, 0, 0.7071).
    const double half = degrees * 3.14159265358979323846 / 360.0;
    const float s = static_cast<float>(std::sin(half));
    return Quaternion{ax * s, ay * s, az * s, static_cast<float>(std::cos(half))};
}

// Stores each turn relative to the key before it, as given, and does not accumulate them. Like the
// other setters, it replaces the track pointer without freeing an old one.
inline void SetRotationKeys(Model* model, int32_t segment, std::initializer_list<RKey> keys)
{
    Segment& s = model->segments[segment];
    s.rotationkeycount = static_cast<int32_t>(keys.size());
    s.rotationkeys = static_cast<RotationKey*>(std::calloc(keys.size(), sizeof(RotationKey)));
    int32_t i = 0;
    for (const RKey& k : keys) {
        s.rotationkeys[i].frame = k.frame;
        s.rotationkeys[i].relative = AxisAngle(k.axisx, k.axisy, k.axisz, k.degrees);
        RaiseLastFrame(model, k.frame);
        i++;
    }
}

} // namespace fixture

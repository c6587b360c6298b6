// Keyframe posing (BX_PoseEntity) and its quaternion helpers (world/bx_pose.h). Reads a Model's keys and writes an Entity's
// segment states; the only Model data it writes are the rotation keys'
// absolute quaternions (BX_PrepareRotationKeys). Owns the Hermite weight
// cache, which is valid within one BX_PoseEntity call.
//
// Tracks are expected to start at frame 0 with increasing frames; other
// tracks are posed without reading outside the key arrays: a frame below the
// first key holds the first key's value, a frame past a track's own last key
// holds that key, a looping track whose last key is at frame 0 or below holds
// its last key, equal neighbouring frames give t = 0 and zero time factors.
#include "world/bx_pose.h"

#include <cmath>

namespace {

// Hermite weights of the last t evaluated in this pose; t = -1 when none.
struct HermiteCache {
    float t;
    float h1, h2, h3, h4;
};
HermiteCache Hermite = {-1.0f, 0.0f, 0.0f, 0.0f, 0.0f};

void HermiteWeights(float t)
{
    if (t == Hermite.t) {
        return;
    }
    const float t2 = t * t;
    const float t3 = t2 * t;
    Hermite.t = t;
    Hermite.h2 = 3.0f * t2 - 2.0f * t3;
    Hermite.h1 = 1.0f - Hermite.h2;
    Hermite.h3 = t - 2.0f * t2 + t3;
    Hermite.h4 = t3 - t2;
}

// to - from without overflow (frame numbers come from files).
int64_t Span(int32_t from, int32_t to)
{
    return static_cast<int64_t>(to) - static_cast<int64_t>(from);
}

struct KeyPair {
    int32_t k0;
    int32_t k1;
};

// Key pair for frame f in a track of n keys whose frames are frame(i).
template <typename Key>
KeyPair FindKeyPair(const Key* keys, int32_t n, int32_t f)
{
    if (n <= 1 || f < keys[0].frame) {
        return KeyPair{0, 0};
    }
    int32_t j = n - 1;
    for (int32_t i = 1; i < n - 1; i++) {
        if (keys[i].frame > f) {
            j = i;
            break;
        }
    }
    return KeyPair{j - 1, j};
}

// (f - frame(k0)) / (frame(k1) - frame(k0)), or 0 when the frames are equal.
// Kept within 0..1: a track that ends before the segment's other tracks
// holds its last key rather than extrapolating past it.
template <typename Key>
float PairT(const Key* keys, KeyPair p, int32_t f)
{
    const int64_t delta = Span(keys[p.k0].frame, keys[p.k1].frame);
    if (delta == 0) {
        return 0.0f;
    }
    const float t = static_cast<float>(Span(keys[p.k0].frame, f)) / static_cast<float>(delta);
    return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
}

// delta / span, or 0 when the span is empty.
float TimeFactor(int64_t delta, int64_t span)
{
    return span != 0 ? static_cast<float>(delta) / static_cast<float>(span) : 0.0f;
}

// One component of the Kochanek-Bartels segment between k0 and k1.
struct Spline {
    float h1, h2, h3, h4;        // Hermite weights of t
    float a0, b0, c1, d1;        // tension/continuity/bias factors
    float e0, e1;                // time factors
    bool flatstart;              // outgoing tangent from d alone
    bool flatend;                // incoming tangent from d alone
};

float SplineValue(const Spline& s, float p0, float p1, float pp, float pn)
{
    const float d = p1 - p0;
    const float outgoing = s.flatstart ? (s.a0 + s.b0) * d * 0.5f : (s.b0 * d + s.a0 * (p0 - pp)) * s.e0;
    const float incoming = s.flatend ? (s.c1 + s.d1) * d * 0.5f : (s.c1 * d + s.d1 * (pn - p1)) * s.e1;
    return s.h1 * p0 + s.h2 * p1 + s.h3 * outgoing + s.h4 * incoming;
}

// Interpolated value of a position or scale track of n > 0 keys at frame f.
Vector3 InterpolateTrack(const VectorKey* keys, int32_t n, int32_t f)
{
    const KeyPair p = FindKeyPair(keys, n, f);
    const VectorKey& key0 = keys[p.k0];
    const VectorKey& key1 = keys[p.k1];
    const Vector3 v0 = key0.value;
    const Vector3 v1 = key1.value;
    const float t = PairT(keys, p, f);

    if ((key1.flags & BX_KEY_LINEAR) != 0) {
        return Vector3{v0.x + (v1.x - v0.x) * t, v0.y + (v1.y - v0.y) * t, v0.z + (v1.z - v0.z) * t};
    }

    HermiteWeights(t);
    const int64_t delta = Span(key0.frame, key1.frame);
    const bool haveprevious = p.k0 > 0;
    const bool havenext = p.k1 < n - 1;

    Spline s;
    s.h1 = Hermite.h1;
    s.h2 = Hermite.h2;
    s.h3 = Hermite.h3;
    s.h4 = Hermite.h4;
    s.a0 = (1.0f + key0.continuity) * (1.0f + key0.bias) * (1.0f - key0.tension);
    s.b0 = (1.0f - key0.continuity) * (1.0f - key0.bias) * (1.0f - key0.tension);
    s.c1 = (1.0f - key1.continuity) * (1.0f + key1.bias) * (1.0f - key1.tension);
    s.d1 = (1.0f + key1.continuity) * (1.0f - key1.bias) * (1.0f - key1.tension);
    s.e0 = haveprevious ? TimeFactor(delta, Span(keys[p.k0 - 1].frame, key1.frame)) : 0.0f;
    s.e1 = havenext ? TimeFactor(delta, Span(key0.frame, keys[p.k1 + 1].frame)) : 0.0f;
    // A first key has no key before it, whatever its frame number.
    s.flatstart = key0.frame == 0 || !haveprevious;
    s.flatend = !havenext;

    const Vector3 vp = haveprevious ? keys[p.k0 - 1].value : v0;
    const Vector3 vn = havenext ? keys[p.k1 + 1].value : v1;
    return Vector3{SplineValue(s, v0.x, v1.x, vp.x, vn.x),
                   SplineValue(s, v0.y, v1.y, vp.y, vn.y),
                   SplineValue(s, v0.z, v1.z, vp.z, vn.z)};
}

// Frame of the last key of every non-empty track, the greatest of them (0 without tracks).
int32_t LastFrame(const Segment& s)
{
    int32_t last = 0;
    bool any = false;
    auto consider = [&](int32_t frame) {
        if (!any || frame > last) {
            last = frame;
        }
        any = true;
    };
    if (s.rotationkeycount > 0 && s.rotationkeys != nullptr) consider(s.rotationkeys[s.rotationkeycount - 1].frame);
    if (s.positionkeycount > 0 && s.positionkeys != nullptr) consider(s.positionkeys[s.positionkeycount - 1].frame);
    if (s.scalekeycount > 0 && s.scalekeys != nullptr) consider(s.scalekeys[s.scalekeycount - 1].frame);
    return last;
}

} // namespace

Quaternion BX_MultiplyQuaternion(Quaternion a, Quaternion b)
{
    return Quaternion{a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                      a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                      a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
                      a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Quaternion BX_SlerpQuaternion(Quaternion a, Quaternion b, float t, int32_t spins)
{
    double c = static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y +
               static_cast<double>(a.z) * b.z + static_cast<double>(a.w) * b.w;
    bool flip = false;
    if (c < 0.0) {
        c = -c;
        flip = true;
    }
    double w0;
    double w1;
    if (1.0 - c >= 0.000001) {
        const double omega = std::acos(c);
        const double theta = (omega + spins * 3.14159265358979323846) * t;
        const double sinomega = std::sin(omega);
        w0 = std::sin(omega - theta) / sinomega;
        w1 = std::sin(theta) / sinomega;
    } else {
        w0 = 1.0 - t;
        w1 = t;
    }
    if (flip) {
        w1 = -w1;
    }
    return Quaternion{static_cast<float>(w0 * a.x + w1 * b.x), static_cast<float>(w0 * a.y + w1 * b.y),
                      static_cast<float>(w0 * a.z + w1 * b.z), static_cast<float>(w0 * a.w + w1 * b.w)};
}

void BX_QuaternionMatrix(Quaternion q, Matrix4& out)
{
    const float n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    const float s = n > 0.0f ? 2.0f / n : 0.0f;
    BX_IdentityMatrix(out);
    out.m[0] = 1.0f - s * (q.y * q.y + q.z * q.z);
    out.m[1] = s * (q.x * q.y - q.w * q.z);
    out.m[2] = s * (q.x * q.z + q.w * q.y);
    out.m[4] = s * (q.x * q.y + q.w * q.z);
    out.m[5] = 1.0f - s * (q.x * q.x + q.z * q.z);
    out.m[6] = s * (q.y * q.z - q.w * q.x);
    out.m[8] = s * (q.x * q.z - q.w * q.y);
    out.m[9] = s * (q.y * q.z + q.w * q.x);
    out.m[10] = 1.0f - s * (q.x * q.x + q.y * q.y);
}

void BX_PrepareRotationKeys(Model* model)
{
    if (model == nullptr || model->segments == nullptr) {
        return;
    }
    for (int32_t i = 0; i < model->segmentcount; i++) {
        Segment& s = model->segments[i];
        if (s.rotationkeycount <= 0 || s.rotationkeys == nullptr) {
            continue;
        }
        s.rotationkeys[0].absolute = s.rotationkeys[0].relative;
        for (int32_t j = 1; j < s.rotationkeycount; j++) {
            s.rotationkeys[j].absolute =
                BX_MultiplyQuaternion(s.rotationkeys[j - 1].absolute, s.rotationkeys[j].relative);
        }
    }
}

void BX_PoseEntity(Entity* entity, int32_t frame)
{
    if (entity == nullptr || entity->model == nullptr || entity->states == nullptr ||
        entity->model->segments == nullptr) {
        return;
    }
    Hermite.t = -1.0f;
    const Model* model = entity->model;
    for (int32_t i = 0; i < model->segmentcount; i++) {
        const Segment& s = model->segments[i];
        const int32_t last = LastFrame(s);
        int32_t f = frame;
        if (last < frame) {
            f = ((s.flags & BX_SEG_LOOP) != 0 && last > 0) ? frame % last : last;
        }

        if (s.rotationkeycount > 0 && s.rotationkeys != nullptr) {
            const KeyPair p = FindKeyPair(s.rotationkeys, s.rotationkeycount, f);
            const float t = PairT(s.rotationkeys, p, f);
            const Quaternion q =
                BX_SlerpQuaternion(s.rotationkeys[p.k0].absolute, s.rotationkeys[p.k1].absolute, t, 0);
            BX_QuaternionMatrix(q, entity->states[i].rotation);
        }
        if (s.positionkeycount > 0 && s.positionkeys != nullptr) {
            const Vector3 v = InterpolateTrack(s.positionkeys, s.positionkeycount, f);
            entity->states[i].position = Vector3{v.x - s.pivot.x, v.y - s.pivot.y, v.z - s.pivot.z};
        }
        if (s.scalekeycount > 0 && s.scalekeys != nullptr) {
            const Vector3 v = InterpolateTrack(s.scalekeys, s.scalekeycount, f);
            entity->states[i].scale = v;
        }
    }
}

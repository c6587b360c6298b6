// Keyframe posing: BX_PoseEntity and its quaternion helpers (the key-pair
// search and the Kochanek-Bartels evaluation are bx_pose.cpp's own).
//
// Rotation tracks are slerped between absolute quaternions (prepared by
// BX_PrepareRotationKeys when an entity is made); position and scale tracks
// are Kochanek-Bartels splines (tension, continuity, bias per key) or linear
// segments (BX_KEY_LINEAR on the later key). The Hermite weights of one t are
// computed once and shared by every component and track within one pose.
#pragma once

#include <cstdint>

#include "world/bx_math.h"
#include "world/bx_model.h"

// Poses every segment state of the entity from its Model's keys at `frame`:
// rotation, position (less the segment's pivot) and scale of the segments
// with such tracks.
void BX_PoseEntity(Entity* entity, int32_t frame);
// Hamilton product a (x) b.
Quaternion BX_MultiplyQuaternion(Quaternion a, Quaternion b);
// Spherical interpolation from a to b at t (0..1) with `spins` extra half
// turns (the engine passes 0); takes the short way round (b and -b give the
// same result).
Quaternion BX_SlerpQuaternion(Quaternion a, Quaternion b, float t, int32_t spins);
// The rotation matrix of q (row vectors); a zero quaternion gives the identity.
void BX_QuaternionMatrix(Quaternion q, Matrix4& out);
// For every segment with rotation keys: key 0's absolute quaternion = its
// relative one, key j's = key (j - 1)'s absolute (x) key j's relative.
// Idempotent. Null is ignored.
void BX_PrepareRotationKeys(Model* model);

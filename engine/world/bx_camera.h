// Cameras: the Camera record, the engine's camera list, the current camera,
// the view matrix and the projection scale matrix.
//
// BX_UseCamera makes a camera current and builds the view matrix V, which
// carries world points into camera space (x along the camera's right, y along
// its down, z = depth along the line of sight) with the field of view and the
// aspect ratio already folded into x and y, and the projection scale matrix P
// (the field-of-view and aspect scale alone, read by the billboard transform).
// The render pipeline reads V, P and the current camera's near and far
// distances. The camera list only grows; cameras in it belong to the engine.
// Everything here runs on the host's visualisation thread.
#pragma once

#include <cstdint>

#include "world/bx_math.h"

#pragma pack(push, 1)

// A camera key as the model file stores it: the frame number and 54 bytes
// that are kept but not interpreted.
struct CameraKey {
    int32_t frame;
    uint8_t data[54];
};

#pragma pack(pop)

// Field order is that of the model file's camera image.
struct Camera {
    Vector3 position;      // eye point, world units
    Vector3 target;        // point looked at
    float roll;            // turn about the line of sight, degrees
    float distance;        // orbit distance from position to target
    Vector3 up;            // which way is up
    Vector3 direction;     // unit vector from target to position (kept by BX_UseCamera)
    float orbitangles[3];  // orbit angles about x, y, z, degrees (orbit mode)
    uint8_t modeflags;     // BX_CAMERA_LOOKAT, BX_CAMERA_KEEPROTATION
    Camera* next;          // camera list link
    float aspectratio;     // factor applied to y after the field of view
    float fieldofview;     // radians
    float neardistance;    // camera-space depth below which things are culled or clipped
    float fardistance;     // camera-space depth beyond which things are culled
    int32_t lastkeyframe;  // largest frame number among the keys (from files)
    int32_t keycount;      // number of keys
    CameraKey* keys;       // owned, keycount entries (from files); not used for animation
};

static_assert(sizeof(CameraKey) == 58, "camera key is the file's 58-byte record");

// Mode flags.
constexpr uint8_t BX_CAMERA_LOOKAT = 1;        // look at the target; clear: orbit
constexpr uint8_t BX_CAMERA_KEEPROTATION = 2;  // keep V's rotation, recompute its translation only

// Engine-wide camera state.
extern Camera* BX_CameraList;        // first camera of the camera list, null when empty
extern Camera* BX_CurrentCamera;     // set by BX_UseCamera; null before the first use
extern Matrix4 BX_ViewMatrix;        // V, written by BX_UseCamera
extern Matrix4 BX_ProjectionMatrix;  // P, written by BX_UseCamera

// A camera with every field zero, or null when memory runs out.
Camera* BX_NewCamera();
// Sets the defaults: position (0, 0, 256), target (0, 0, 0), distance 500,
// up (0, 1, 0), direction (0, 0, 1), aspect ratio 1.6, field of view
// 1.0471667, near 1, far 65535. Roll, orbit angles, mode flags, next and the
// keys are not touched. Null is ignored. Returns the camera.
Camera* BX_ResetCamera(Camera* camera);
// Appends the camera to the end of the camera list; its next becomes null.
// Null, and a camera that is already in the list, are ignored.
void BX_LinkCamera(Camera* camera);
// The first camera of the list, or null.
Camera* BX_FirstCamera();
// Releases the camera record and its keys. Null is ignored. Cameras that are
// in the camera list belong to the engine and are left alone.
void BX_DeleteCamera(Camera* camera);
// Position, target and up; a null camera is ignored; each returns the camera.
Camera* BX_PlaceCamera(Camera* camera, float x, float y, float z);
Camera* BX_PointCamera(Camera* camera, float x, float y, float z);
Camera* BX_SetCameraUp(Camera* camera, float x, float y, float z);
// Sets the mode flags. Null is ignored.
void BX_SetCameraMode(Camera* camera, uint8_t flags);
// Makes the camera current, builds V and P, then updates the camera's aim
// (orbit mode derives the target from the orbit angles and distance; both
// modes set the direction). Null is ignored.
void BX_UseCamera(Camera* camera);

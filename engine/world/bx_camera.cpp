// Cameras: the camera list, the current camera, the view matrix V and the
// projection scale matrix P (world/bx_camera.h). Owns the camera list's links
// and the four engine-wide camera variables; reads nothing but the camera it
// is given. Camera records are allocated with std::calloc and released with
// std::free (the model file reader allocates their keys the same way).
#include "world/bx_camera.h"

#include <cmath>
#include <cstdlib>

Camera* BX_CameraList = nullptr;
Camera* BX_CurrentCamera = nullptr;
Matrix4 BX_ViewMatrix = {{1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                          0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}};
Matrix4 BX_ProjectionMatrix = {{1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                                0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}};

namespace {

Vector3 Cross(const Vector3& a, const Vector3& b)
{
    return Vector3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

Vector3 Difference(const Vector3& a, const Vector3& b)
{
    return Vector3{a.x - b.x, a.y - b.y, a.z - b.z};
}

bool InCameraList(const Camera* camera)
{
    for (const Camera* c = BX_CameraList; c != nullptr; c = c->next) {
        if (c == camera) {
            return true;
        }
    }
    return false;
}

// Rotation, roll and projection scale of V (and P) from the camera's
// position and target.
void BuildViewRotation(const Camera* camera)
{
    Vector3 f = Difference(camera->target, camera->position);
    BX_NormalizeVector(f);

    // Looking straight up or down: the up vector would be parallel to f.
    const Vector3 u = (f.x == 0.0f && f.z == 0.0f) ? Vector3{-f.y, 0.0f, 0.0f} : camera->up;
    Vector3 r = Cross(u, f);
    BX_NormalizeVector(r);
    Vector3 u2 = Cross(r, f);
    BX_NormalizeVector(u2);

    Matrix4 l;
    BX_IdentityMatrix(l);
    l.m[0] = r.x;
    l.m[1] = -u2.x;
    l.m[2] = f.x;
    l.m[4] = r.y;
    l.m[5] = -u2.y;
    l.m[6] = f.y;
    l.m[8] = r.z;
    l.m[9] = -u2.z;
    l.m[10] = f.z;

    const double rho = camera->roll * BX_DEG2RAD;
    Matrix4 roll;
    BX_IdentityMatrix(roll);
    roll.m[0] = static_cast<float>(std::cos(rho));
    roll.m[1] = static_cast<float>(std::sin(rho));
    roll.m[4] = -roll.m[1];
    roll.m[5] = roll.m[0];
    BX_MultiplyMatrix(roll, l, BX_ViewMatrix);  // V = L x R

    // A field of view whose half-angle tangent is zero (or not a number)
    // would give an infinite scale; such a camera gets the 90-degree scale 1.
    const double tangent = std::tan(camera->fieldofview * 0.5);
    const float k = (tangent != 0.0 && std::isfinite(tangent)) ? static_cast<float>(1.0 / tangent) : 1.0f;
    BX_IdentityMatrix(BX_ProjectionMatrix);
    BX_ProjectionMatrix.m[0] = k;
    BX_ProjectionMatrix.m[5] = camera->aspectratio * k;
    BX_MultiplyMatrix(BX_ProjectionMatrix, BX_ViewMatrix, BX_ViewMatrix);  // V = V x P
}

void BuildViewTranslation(const Camera* camera)
{
    const Vector3 p = camera->position;
    Matrix4& v = BX_ViewMatrix;
    v.m[12] = -(p.x * v.m[0] + p.y * v.m[4] + p.z * v.m[8]);
    v.m[13] = -(p.x * v.m[1] + p.y * v.m[5] + p.z * v.m[9]);
    v.m[14] = -(p.x * v.m[2] + p.y * v.m[6] + p.z * v.m[10]);
    v.m[15] = 1.0f;
}

void UpdateAim(Camera* camera)
{
    if ((camera->modeflags & BX_CAMERA_LOOKAT) == 0) {
        // Orbit: the point (0, 0, -1), rotated by the orbit angles and then
        // scaled by the distance, is the target's offset from the position.
        Matrix4 rotation;
        BX_RotationMatrix(rotation, camera->orbitangles[0], camera->orbitangles[1],
                          camera->orbitangles[2]);
        Matrix4 scale;
        BX_ScaleMatrix(scale, camera->distance, camera->distance, camera->distance);
        Matrix4 m;
        BX_MultiplyMatrix(scale, rotation, m);
        WorkPoint = Vector3{0.0f, 0.0f, -1.0f};
        BX_TransformPoint(m);
        camera->target = Vector3{camera->position.x + WorkPoint.x, camera->position.y + WorkPoint.y,
                                 camera->position.z + WorkPoint.z};
    }
    Vector3 d = Difference(camera->position, camera->target);
    BX_NormalizeVector(d);
    camera->direction = d;
}

} // namespace

Camera* BX_NewCamera()
{
    return static_cast<Camera*>(std::calloc(1, sizeof(Camera)));
}

Camera* BX_ResetCamera(Camera* camera)
{
    if (camera == nullptr) {
        return nullptr;
    }
    camera->position = Vector3{0.0f, 0.0f, 256.0f};
    camera->target = Vector3{0.0f, 0.0f, 0.0f};
    camera->distance = 500.0f;
    camera->up = Vector3{0.0f, 1.0f, 0.0f};
    camera->direction = Vector3{0.0f, 0.0f, 1.0f};
    camera->aspectratio = 1.6f;
    camera->fieldofview = 1.0471667f;
    camera->neardistance = 1.0f;
    camera->fardistance = 65535.0f;
    return camera;
}

void BX_LinkCamera(Camera* camera)
{
    // A camera linked twice would close the list into a ring.
    if (camera == nullptr || InCameraList(camera)) {
        return;
    }
    camera->next = nullptr;
    if (BX_CameraList == nullptr) {
        BX_CameraList = camera;
        return;
    }
    Camera* last = BX_CameraList;
    while (last->next != nullptr) {
        last = last->next;
    }
    last->next = camera;
}

Camera* BX_FirstCamera()
{
    return BX_CameraList;
}

void BX_DeleteCamera(Camera* camera)
{
    if (camera == nullptr || InCameraList(camera)) {
        return;
    }
    if (BX_CurrentCamera == camera) {
        BX_CurrentCamera = nullptr;
    }
    if (camera->keycount > 0) {
        std::free(camera->keys);
    }
    std::free(camera);
}

Camera* BX_PlaceCamera(Camera* camera, float x, float y, float z)
{
    if (camera != nullptr) {
        camera->position = Vector3{x, y, z};
    }
    return camera;
}

Camera* BX_PointCamera(Camera* camera, float x, float y, float z)
{
    if (camera != nullptr) {
        camera->target = Vector3{x, y, z};
    }
    return camera;
}

Camera* BX_SetCameraUp(Camera* camera, float x, float y, float z)
{
    if (camera != nullptr) {
        camera->up = Vector3{x, y, z};
    }
    return camera;
}

void BX_SetCameraMode(Camera* camera, uint8_t flags)
{
    if (camera != nullptr) {
        camera->modeflags = flags;
    }
}

void BX_UseCamera(Camera* camera)
{
    if (camera == nullptr) {
        return;
    }
    BX_CurrentCamera = camera;
    if ((camera->modeflags & BX_CAMERA_KEEPROTATION) == 0) {
        BuildViewRotation(camera);
    }
    BuildViewTranslation(camera);
    UpdateAim(camera);
}

// bx_object.cpp: per-frame transform and drawing of entities.
//
// BX_TransformEntity walks each root segment's hierarchy in the engine's
// order: a segment's next sibling first (with the same parent matrices), then
// the segment's own world matrix, then its first child (with that matrix),
// then the segment's camera-space work (attached lights, bounding-sphere
// cull, vertex projection, normal rotation). The walk keeps its frames on an
// explicit stack that is reused from frame to frame, so a long sibling chain
// cannot overflow the machine stack, and visits every segment at most once
// per transform, so a file whose links form a cycle cannot hang it. Links
// that point outside the model's segment array are ignored.
//
// Matrix products below are written A x B for row vectors (A applied first);
// BX_MultiplyMatrix(a, b, out) computes b x a, hence the argument order.
//
// Writes: segment flag BX_SEG_VISIBLE and world matrix, the screen vertices of
// visible segments, rotated normals (BX_SEG_NORMALS), the camera-space
// positions of attached lights, the frame lights' directions (draw).
#include "render/bx_object.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "device/bx_device.h"
#include "render/bx_frame.h"
#include "render/bx_viewport.h"
#include "world/bx_camera.h"
#include "world/bx_light.h"
#include "world/bx_math.h"
#include "world/bx_model.h"

namespace {

// out = a x b (a applied first).
void Product(const Matrix4& a, const Matrix4& b, Matrix4& out)
{
    BX_MultiplyMatrix(b, a, out);
}

// m = m x b.
void ThenApply(Matrix4& m, const Matrix4& b)
{
    BX_MultiplyMatrix(b, m, m);
}

struct TransformPass {
    const Matrix4* view;
    float neardistance;
    float fardistance;
    float roll;
    bool snap;
    Entity* entity;
    Matrix4 entityworld;
};

struct WalkFrame {
    Segment* segment;
    std::int32_t parent;  // index of the parent's frame; -1: the entity itself
    std::int32_t phase;   // 0: sibling next, 1: own matrix and child next, 2: finish
    Matrix4 world;        // Wseg
    Matrix4 rotation;     // accumulated rotation Racc
};

std::vector<WalkFrame> walkStack;
std::vector<std::uint32_t> visitStamps;
std::uint32_t currentStamp = 0;

// Starts a new visit generation for a model of `count` segments.
void BeginVisits(std::int32_t count)
{
    if (visitStamps.size() < static_cast<std::size_t>(count)) {
        visitStamps.resize(static_cast<std::size_t>(count), 0);
    }
    if (++currentStamp == 0) {
        std::fill(visitStamps.begin(), visitStamps.end(), 0);
        currentStamp = 1;
    }
}

// The segment a link refers to when it lies in the model's array and has not
// been visited in this transform (it is then marked), else null.
Segment* Claim(const Model* model, Segment* link)
{
    if (!link || link < model->segments || link >= model->segments + model->segmentcount) {
        return nullptr;
    }
    const std::size_t position = static_cast<std::size_t>(link - model->segments);
    if (visitStamps[position] == currentStamp) {
        return nullptr;
    }
    visitStamps[position] = currentStamp;
    return link;
}

// The entity's state of a segment: found through its index, or through its
// position in the array when the index is out of range.
SegmentState& StateOf(Entity* entity, const Segment* segment)
{
    const Model* model = entity->model;
    std::int32_t index = segment->index;
    if (index < 0 || index >= model->segmentcount) {
        index = static_cast<std::int32_t>(segment - model->segments);
    }
    return entity->states[index];
}

void TransformVertex(const Matrix4& m, float x, float y, float z, float& ox, float& oy, float& oz)
{
    ox = x * m.m[0] + y * m.m[4] + z * m.m[8] + m.m[12];
    oy = x * m.m[1] + y * m.m[5] + z * m.m[9] + m.m[13];
    oz = x * m.m[2] + y * m.m[6] + z * m.m[10] + m.m[14];
}

// Near test, outcode and projection of a vertex whose camX, camY and z are set.
void ProjectVertex(ScreenVertex& sv, const TransformPass& pass)
{
    if (!(sv.z >= pass.neardistance)) {
        sv.outcode = BX_OUT_NEAR;
        return;
    }
    sv.oow = 1.0f / sv.z;
    sv.outcode = BX_Outcode(sv.camX, sv.camY, sv.z, pass.fardistance);
    sv.oow0 = sv.oow;
    if (sv.outcode == 0) {
        BX_ProjectXY(sv, pass.snap);
    }
}

std::int16_t ToNormalComponent(float value)
{
    std::int32_t n = BX_TruncateFloat(value);
    if (n > 32767) n = 32767;
    if (n < -32768) n = -32768;
    return static_cast<std::int16_t>(n);
}

void CarryAttachedLights(Segment* segment, const Matrix4& wc)
{
    LightList& list = segment->lights;
    if (!list.lights || list.count <= 0) {
        return;
    }
    const std::int32_t count = list.count < list.capacity ? list.count : list.capacity;
    for (std::int32_t i = 0; i < count; ++i) {
        WorkPoint = list.lights[i].position;
        BX_TransformPoint(wc);
        list.lights[i].cameraposition = WorkPoint;
    }
    BX_CollectLights(&list);
}

void FinishSegment(const TransformPass& pass, Segment* segment, const Matrix4& world, const Matrix4& racc)
{
    Matrix4 wc;
    Product(world, *pass.view, wc);
    segment->worldmatrix = world;
    CarryAttachedLights(segment, wc);

    const SegmentState& state = StateOf(pass.entity, segment);
    float cx, cy, cz;
    TransformVertex(wc, segment->centre.x, segment->centre.y, segment->centre.z, cx, cy, cz);
    float largest = state.scale.x;
    if (state.scale.y > largest) largest = state.scale.y;
    if (state.scale.z > largest) largest = state.scale.z;
    const float radius = segment->halfextent * largest;
    if (!(segment->flags & BX_SEG_NOCULL) &&
        (cz + radius <= pass.neardistance || cz - radius >= pass.fardistance)) {
        segment->flags &= ~BX_SEG_VISIBLE;
        return;
    }
    segment->flags |= BX_SEG_VISIBLE;

    const bool rotateNormals = (segment->flags & BX_SEG_NORMALS) != 0;
    for (std::int32_t i = 0; i < segment->vertexcount; ++i) {
        Vertex& v = segment->vertices[i];
        ScreenVertex* sv = v.screenvertex;
        if (sv) {
            TransformVertex(wc, v.x, v.y, v.z, sv->camX, sv->camY, sv->z);
            sv->litMaterial = BX_LIT_NONE;
            ProjectVertex(*sv, pass);
        }
        if (rotateNormals) {
            const float nx = v.normal[0], ny = v.normal[1], nz = v.normal[2];
            v.rotatednormal[0] = ToNormalComponent(nx * racc.m[0] + ny * racc.m[4] + nz * racc.m[8]);
            v.rotatednormal[1] = ToNormalComponent(nx * racc.m[1] + ny * racc.m[5] + nz * racc.m[9]);
            v.rotatednormal[2] = ToNormalComponent(nx * racc.m[2] + ny * racc.m[6] + nz * racc.m[10]);
        }
    }
}

void FinishBillboard(const TransformPass& pass, Segment* segment, const Matrix4& world)
{
    Matrix4 wc;
    Product(world, *pass.view, wc);
    segment->worldmatrix = world;
    CarryAttachedLights(segment, wc);

    ScreenVertex* centre = segment->vertexcount > 0 ? segment->vertices[0].screenvertex : nullptr;
    if (!centre) {
        segment->flags &= ~BX_SEG_VISIBLE;
        return;
    }
    const Vertex& v0 = segment->vertices[0];
    TransformVertex(wc, v0.x, v0.y, v0.z, centre->camX, centre->camY, centre->z);
    const float cx = centre->camX, cy = centre->camY, z = centre->z;
    const float r = segment->halfextent;
    if (!(segment->flags & BX_SEG_NOCULL) &&
        !(z + r > pass.neardistance && z - r < pass.fardistance && cx + r > -z && cx - r < z &&
          cy + r > -z && cy - r < z)) {
        segment->flags &= ~BX_SEG_VISIBLE;
        return;
    }
    segment->flags |= BX_SEG_VISIBLE;

    const SegmentState& state = StateOf(pass.entity, segment);
    Matrix4 corner, scale;
    BX_RotationMatrix(corner, 0.0f, 0.0f, pass.roll + state.billboardangle);
    BX_ScaleMatrix(scale, pass.entity->scale.x, pass.entity->scale.y, 1.0f);
    ThenApply(corner, scale);
    ThenApply(corner, BX_ProjectionMatrix);

    const std::int32_t last = segment->vertexcount - 1 < 4 ? segment->vertexcount - 1 : 4;
    for (std::int32_t j = 1; j <= last; ++j) {
        const Vertex& v = segment->vertices[j];
        ScreenVertex* sv = v.screenvertex;
        if (!sv) {
            continue;
        }
        sv->camX = corner.m[0] * v.x + corner.m[4] * v.y + cx;
        sv->camY = corner.m[1] * v.x + corner.m[5] * v.y + cy;
        sv->z = z;
        sv->litMaterial = BX_LIT_NONE;
        ProjectVertex(*sv, pass);
    }
}

// Runs the segment and billboard steps of one root and everything it reaches.
void WalkRoot(const TransformPass& pass, Segment* root, const Matrix4& orientation)
{
    const Model* model = pass.entity->model;
    walkStack.clear();
    walkStack.push_back(WalkFrame{root, -1, 0, {}, {}});
    while (!walkStack.empty()) {
        const std::size_t top = walkStack.size() - 1;
        Segment* segment = walkStack[top].segment;
        const std::int32_t parent = walkStack[top].parent;
        if (walkStack[top].phase == 0) {
            walkStack[top].phase = 1;
            if (Segment* sibling = Claim(model, segment->nextsibling)) {
                walkStack.push_back(WalkFrame{sibling, parent, 0, {}, {}});
            }
            continue;
        }
        if (walkStack[top].phase == 1) {
            const Matrix4& parentWorld = parent < 0 ? pass.entityworld : walkStack[parent].world;
            const Matrix4& parentRotation = parent < 0 ? orientation : walkStack[parent].rotation;
            const SegmentState& state = StateOf(pass.entity, segment);
            Matrix4 world, step;
            if (segment->flags & BX_SEG_BILLBOARD) {
                world = state.rotation;
            } else {
                const Vector3& q = segment->pivot;
                BX_TranslationMatrix(world, -q.x, -q.y, -q.z);
                BX_ScaleMatrix(step, state.scale.x, state.scale.y, state.scale.z);
                ThenApply(world, step);
                ThenApply(world, state.rotation);
                BX_TranslationMatrix(step, q.x, q.y, q.z);
                ThenApply(world, step);
            }
            BX_TranslationMatrix(step, state.position.x, state.position.y, state.position.z);
            ThenApply(world, step);
            ThenApply(world, parentWorld);
            Matrix4 rotation;
            Product(state.rotation, parentRotation, rotation);
            WalkFrame& frame = walkStack[top];
            frame.world = world;
            frame.rotation = rotation;
            frame.phase = 2;
            if (Segment* child = Claim(model, segment->firstchild)) {
                walkStack.push_back(WalkFrame{child, static_cast<std::int32_t>(top), 0, {}, {}});
            }
            continue;
        }
        const WalkFrame& frame = walkStack[top];
        if (segment->flags & BX_SEG_BILLBOARD) {
            FinishBillboard(pass, segment, frame.world);
        } else {
            FinishSegment(pass, segment, frame.world, frame.rotation);
        }
        walkStack.pop_back();
    }
}

} // namespace

std::uint16_t BX_Outcode(float camX, float camY, float z, float far)
{
    std::uint16_t code = 0;
    if (!(z <= far)) code |= BX_OUT_FAR;
    if (!(camY >= -z)) code |= BX_OUT_BOTTOM;
    if (!(camY <= z)) code |= BX_OUT_TOP;
    if (!(camX >= -z)) code |= BX_OUT_LEFT;
    if (!(camX <= z)) code |= BX_OUT_RIGHT;
    return code;
}

void BX_ProjectXY(ScreenVertex& v, bool snap)
{
    const Viewport& vp = BX_CurrentViewport;
    const float dx = vp.halfWidth * v.camX * v.oow;
    const float dy = vp.halfHeight * v.camY * v.oow;
    if (snap) {
        const float sx = dx + (vp.centreX + BX_SNAP_BIAS);
        const float sy = (vp.centreY + BX_SNAP_BIAS) - dy;
        v.x = sx - BX_SNAP_BIAS;
        v.y = sy - BX_SNAP_BIAS;
    } else {
        v.x = vp.centreX + dx;
        v.y = vp.centreY - dy;
    }
}

void BX_TransformEntity(Entity* entity)
{
    if (!entity || (entity->flags & BX_ENTITY_FROZEN)) {
        return;
    }
    Model* model = entity->model;
    if (!model || !model->segments || model->segmentcount <= 0 || !entity->states) {
        return;
    }
    if (!BX_CurrentCamera) {
        // Without a camera there is no view volume: nothing is visible.
        for (std::int32_t i = 0; i < model->segmentcount; ++i) {
            model->segments[i].flags &= ~BX_SEG_VISIBLE;
        }
        return;
    }

    TransformPass pass;
    pass.view = &BX_ViewMatrix;
    pass.neardistance = BX_CurrentCamera->neardistance;
    pass.fardistance = BX_CurrentCamera->fardistance;
    pass.roll = BX_CurrentCamera->roll;
    pass.snap = BX_DeviceRecord.kind == BX_DEVICE_GLIDE;
    pass.entity = entity;
    Matrix4 step;
    BX_ScaleMatrix(pass.entityworld, entity->scale.x, entity->scale.y, entity->scale.z);
    ThenApply(pass.entityworld, entity->orientation);
    BX_TranslationMatrix(step, entity->position.x, entity->position.y, entity->position.z);
    ThenApply(pass.entityworld, step);

    BeginVisits(model->segmentcount);
    for (std::int32_t i = 0; i < model->segmentcount; ++i) {
        Segment* segment = &model->segments[i];
        if (segment->flags & BX_SEG_CHILD) {
            continue;
        }
        if (Segment* root = Claim(model, segment)) {
            WalkRoot(pass, root, entity->orientation);
        }
    }
}

void BX_DrawEntity(Entity* entity)
{
    if (!entity || (entity->flags & BX_ENTITY_HIDDEN)) {
        return;
    }
    Model* model = entity->model;
    if (!model || !model->segments || !entity->states) {
        return;
    }
    LightList& frame = BX_FrameLights;
    const std::int32_t lightCount =
        frame.lights ? (frame.count < frame.capacity ? frame.count : frame.capacity) : 0;
    for (std::int32_t i = 0; i < model->segmentcount; ++i) {
        Segment* segment = &model->segments[i];
        if (!(segment->flags & BX_SEG_VISIBLE)) {
            continue;
        }
        const SegmentState& state = StateOf(entity, segment);
        const float ox = entity->position.x + state.position.x;
        const float oy = entity->position.y + state.position.y;
        const float oz = entity->position.z + state.position.z;
        const float* w = segment->worldmatrix.m;
        for (std::int32_t l = 0; l < lightCount; ++l) {
            Light& light = frame.lights[l];
            if (!light.on || light.type != BX_LIGHT_DIRECTION) {
                continue;
            }
            const float dx = light.position.x - ox;
            const float dy = light.position.y - oy;
            const float dz = light.position.z - oz;
            const float lx = dx * w[0] + dy * w[1] + dz * w[2];
            const float ly = dx * w[4] + dy * w[5] + dz * w[6];
            const float lz = dx * w[8] + dy * w[9] + dz * w[10];
            const float lengthSquared = lx * lx + ly * ly + lz * lz;
            if (lengthSquared > 0.0f) {
                const float factor = 1024.0f / std::sqrt(lengthSquared);
                light.direction[0] = BX_TruncateFloat(lx * factor);
                light.direction[1] = BX_TruncateFloat(ly * factor);
                light.direction[2] = BX_TruncateFloat(lz * factor);
            }
        }
        BX_Device.drawPolygons(segment->polygons, segment->vertices, segment->screenvertices,
                               segment->polygoncount);
    }
}

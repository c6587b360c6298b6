// Entities: creation, release, turning and the segment-state setters
// (world/bx_entity.h). Owns an Entity's record, name and segment states
// (std::calloc / std::malloc, released with std::free); only refers to the
// Model. Posing lives in bx_pose.cpp, transforming and drawing in the render
// pipeline.
#include "world/bx_entity.h"

#include <cstdlib>
#include <cstring>

#include "world/bx_pose.h"

namespace {

// The segment state of `segment`, or null when the index is outside the Model.
SegmentState* StateOf(Entity* entity, int32_t segment)
{
    // The index is checked against the Model's present segmentcount, while the states array was
    // sized when the entity was made, so segmentcount must not grow while entities of that Model
    // exist.
    if (entity == nullptr || entity->model == nullptr || entity->states == nullptr ||
        segment < 0 || segment >= entity->model->segmentcount) {
        return nullptr;
    }
    return &entity->states[segment];
}

char* CopyName(const char* name)
{
    // A null name becomes a one-byte empty string; length + 1 carries the terminator along.
    const char* source = name != nullptr ? name : "";
    const size_t length = std::strlen(source);
    char* copy = static_cast<char*>(std::malloc(length + 1));
    if (copy != nullptr) {
        std::memcpy(copy, source, length + 1);
    }
    return copy;
}

} // namespace

Entity* BX_MakeEntity(Model* model, const char* name)
{
    if (model == nullptr) {
        return nullptr;
    }
    // Zeroed memory matters here: turns of 0 makes the first turn orthonormalise, and zero segment
    // positions let BX_MoveSegment's addition below give exactly the rest position.
    Entity* entity = static_cast<Entity*>(std::calloc(1, sizeof(Entity)));
    if (entity == nullptr) {
        return nullptr;
    }
    BX_IdentityMatrix(entity->orientation);
    entity->name = CopyName(name);
    entity->model = model;

    // With a count of 0 the states pointer stays null, and StateOf then turns every segment setter
    // into a no-op.
    const int32_t count = model->segments != nullptr && model->segmentcount > 0 ? model->segmentcount : 0;
    if (count > 0) {
        entity->states = static_cast<SegmentState*>(std::calloc(static_cast<size_t>(count), sizeof(SegmentState)));
        if (entity->states == nullptr) {
            // Works on the half-built entity because states is null here and std::free accepts
            // null; the copied name is released with it.
            BX_DeleteEntity(entity);
            return nullptr;
        }
    }
    for (int32_t i = 0; i < count; i++) {
        BX_IdentityMatrix(entity->states[i].rotation);
    }
    // Needs entity->model and entity->states already set, since both setters go through StateOf.
    // Elements 12 to 14 of the local matrix are its translation.
    for (int32_t i = 0; i < count; i++) {
        const Matrix4& local = model->segments[i].localmatrix;
        BX_MoveSegment(entity, i, local.m[12], local.m[13], local.m[14]);
        BX_ScaleSegment(entity, i, 1.0f, 1.0f, 1.0f);
    }
    BX_SetEntityScale(entity, 1.0f, 1.0f, 1.0f);
    // A lastkeyframe of 0 still counts as having keys; a negative value keeps the rest pose.
    if (model->lastkeyframe >= 0) {
        BX_PrepareRotationKeys(model);
        BX_PoseEntity(entity, 0);
    }
    return entity;
}

void BX_DeleteEntity(Entity* entity)
{
    if (entity == nullptr) {
        return;
    }
    std::free(entity->states);
    std::free(entity->name);
    std::free(entity);
}

void BX_TurnEntity(Entity* entity, float ax, float ay, float az)
{
    if (entity == nullptr) {
        return;
    }
    // Plain running sums, never wrapped: 350 plus 20 gives 370. The orientation is built from the
    // increments instead, because rotations about different axes do not commute.
    entity->turnedangles[0] += ax;
    entity->turnedangles[1] += ay;
    entity->turnedangles[2] += az;

    Matrix4 ry;
    BX_RotationMatrix(ry, 0.0f, ay, 0.0f);
    Matrix4 rx;
    BX_RotationMatrix(rx, ax, 0.0f, 0.0f);
    Matrix4 rz;
    BX_RotationMatrix(rz, 0.0f, 0.0f, az);
    // O = Rz x Rx x Ry x O: the turn acts in the entity's own frame.
    BX_MultiplyMatrix(entity->orientation, ry, entity->orientation);
    BX_MultiplyMatrix(entity->orientation, rx, entity->orientation);
    BX_MultiplyMatrix(entity->orientation, rz, entity->orientation);

    // Repeated products gather rounding error that skews the axes. A new entity goes from 0 to -1
    // and is corrected at once; the reset counter then reaches 0 after BX_TURNS_PER_ORTHONORMALIZE
    // further turns.
    entity->turns--;
    if (entity->turns <= 0) {
        BX_OrthonormalizeMatrix(entity->orientation);
        entity->turns = BX_TURNS_PER_ORTHONORMALIZE;
    }
}

void BX_SetEntityScale(Entity* entity, float sx, float sy, float sz)
{
    if (entity != nullptr) {
        // Kept apart from the orientation, so orthonormalising that matrix does not remove the
        // scale.
        entity->scale = Vector3{sx, sy, sz};
    }
}

void BX_MoveSegment(Entity* entity, int32_t segment, float dx, float dy, float dz)
{
    SegmentState* state = StateOf(entity, segment);
    if (state != nullptr) {
        state->position = Vector3{state->position.x + dx, state->position.y + dy, state->position.z + dz};
    }
}

void BX_PlaceSegment(Entity* entity, int32_t segment, float x, float y, float z)
{
    SegmentState* state = StateOf(entity, segment);
    if (state != nullptr) {
        state->position = Vector3{x, y, z};
    }
}

void BX_ScaleSegment(Entity* entity, int32_t segment, float sx, float sy, float sz)
{
    SegmentState* state = StateOf(entity, segment);
    if (state != nullptr) {
        state->scale = Vector3{sx, sy, sz};
    }
}

// Entities: making and releasing them, turning them, their scale and the
// setters of their segment states (the records are in world/bx_model.h;
// posing from the Model's keys is world/bx_pose.h). Only the entity's own
// record, name and segment states are written, never its Model.
#pragma once

#include <cstdint>

#include "world/bx_model.h"

// Makes an entity of `model` named `name` (copied; null gives an empty name):
// identity orientation, unit scale, every segment at its rest position with
// unit scale and identity rotation; posed at frame 0 when the Model has keys.
// Null when the Entity record cannot be allocated.
Entity* BX_MakeEntity(Model* model, const char* name);
// Releases the segment states, the name and the Entity (not the Model). Null is ignored.
void BX_DeleteEntity(Entity* entity);
// Adds the angles (degrees) to the turned angles and turns the orientation in
// the entity's own frame: O = Rz(az) x Rx(ax) x Ry(ay) x O. Re-orthonormalises
// at the first turn and then after every 2000 turns.
void BX_TurnEntity(Entity* entity, float ax, float ay, float az);
void BX_SetEntityScale(Entity* entity, float sx, float sy, float sz);
// Segment state setters; a segment index outside the Model is ignored.
void BX_MoveSegment(Entity* entity, int32_t segment, float dx, float dy, float dz);   // adds
void BX_PlaceSegment(Entity* entity, int32_t segment, float x, float y, float z);     // sets position
void BX_ScaleSegment(Entity* entity, int32_t segment, float sx, float sy, float sz);  // sets scale

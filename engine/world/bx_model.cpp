// Models: creation, release and bounding boxes (world/bx_model.h). Owns the
// Model's records from creation to BX_DeleteModel; never reads an Entity and
// never touches the device. Every array and name is released with std::free,
// the allocator the model file reader uses.
#include "world/bx_model.h"

#include <cstdlib>

namespace {

// Corners, centre and half-extent of a record's box (min x, max x, min y,
// max y, min z, max z); works on Segment and Model alike. Fields are reached
// by member access only: the records are packed.
template <typename Record>
void FinishBox(Record& r)
{
    const float x0 = r.box[BX_BOX_MINX];
    const float x1 = r.box[BX_BOX_MAXX];
    const float y0 = r.box[BX_BOX_MINY];
    const float y1 = r.box[BX_BOX_MAXY];
    const float z0 = r.box[BX_BOX_MINZ];
    const float z1 = r.box[BX_BOX_MAXZ];
    r.corners[0] = Vector3{x0, y0, z0};
    r.corners[1] = Vector3{x1, y0, z0};
    r.corners[2] = Vector3{x1, y1, z0};
    r.corners[3] = Vector3{x0, y1, z0};
    r.corners[4] = Vector3{x0, y0, z1};
    r.corners[5] = Vector3{x1, y0, z1};
    r.corners[6] = Vector3{x1, y1, z1};
    r.corners[7] = Vector3{x0, y1, z1};
    const Vector3 c = {x0 + (x1 - x0) * 0.5f, y0 + (y1 - y0) * 0.5f, z0 + (z1 - z0) * 0.5f};
    r.centre = c;
    const float extents[6] = {c.x - x0, c.y - y0, c.z - z0, x1 - c.x, y1 - c.y, z1 - c.z};
    float largest = extents[0];
    for (const float e : extents) {
        if (e > largest) {
            largest = e;
        }
    }
    r.halfextent = largest;
}

template <typename Record>
void ZeroBox(Record& r)
{
    for (int32_t k = 0; k < 6; k++) {
        r.box[k] = 0.0f;
    }
}

// Lowers each minimum that is above the given one and raises each maximum that
// is below the given one.
template <typename Record>
void Widen(Record& r, float minx, float maxx, float miny, float maxy, float minz, float maxz)
{
    if (minx < r.box[BX_BOX_MINX]) r.box[BX_BOX_MINX] = minx;
    if (maxx > r.box[BX_BOX_MAXX]) r.box[BX_BOX_MAXX] = maxx;
    if (miny < r.box[BX_BOX_MINY]) r.box[BX_BOX_MINY] = miny;
    if (maxy > r.box[BX_BOX_MAXY]) r.box[BX_BOX_MAXY] = maxy;
    if (minz < r.box[BX_BOX_MINZ]) r.box[BX_BOX_MINZ] = minz;
    if (maxz > r.box[BX_BOX_MAXZ]) r.box[BX_BOX_MAXZ] = maxz;
}

void SegmentBox(Segment& segment)
{
    if (segment.vertexcount <= 0 || segment.vertices == nullptr) {
        ZeroBox(segment);
    } else {
        const Vertex& v0 = segment.vertices[0];
        segment.box[BX_BOX_MINX] = segment.box[BX_BOX_MAXX] = v0.x;
        segment.box[BX_BOX_MINY] = segment.box[BX_BOX_MAXY] = v0.y;
        segment.box[BX_BOX_MINZ] = segment.box[BX_BOX_MAXZ] = v0.z;
        for (int32_t i = 1; i < segment.vertexcount; i++) {
            const Vertex& v = segment.vertices[i];
            Widen(segment, v.x, v.x, v.y, v.y, v.z, v.z);
        }
    }
    FinishBox(segment);
}

} // namespace

Model* BX_NewModel()
{
    return static_cast<Model*>(std::calloc(1, sizeof(Model)));
}

void BX_DeleteModel(Model* model)
{
    if (model == nullptr) {
        return;
    }
    if (model->segments != nullptr) {
        for (int32_t i = 0; i < model->segmentcount; i++) {
            Segment& s = model->segments[i];
            std::free(s.name);
            std::free(s.polygons);
            std::free(s.vertices);
            std::free(s.screenvertices);
            std::free(s.rotationkeys);
            std::free(s.positionkeys);
            std::free(s.scalekeys);
            std::free(s.lights.lights);
        }
        std::free(model->segments);
    }
    std::free(model->name);
    std::free(model);
}

void BX_ComputeModelBounds(Model* model)
{
    if (model == nullptr) {
        return;
    }
    bool started = false;
    ZeroBox(*model);
    for (int32_t i = 0; model->segments != nullptr && i < model->segmentcount; i++) {
        Segment& s = model->segments[i];
        SegmentBox(s);
        // A segment without vertices (a grouping node) does not widen the box.
        if (s.vertexcount <= 0 || s.vertices == nullptr) {
            continue;
        }
        if (!started) {
            for (int32_t k = 0; k < 6; k++) {
                model->box[k] = s.box[k];
            }
            started = true;
            continue;
        }
        Widen(*model, s.box[BX_BOX_MINX], s.box[BX_BOX_MAXX], s.box[BX_BOX_MINY],
              s.box[BX_BOX_MAXY], s.box[BX_BOX_MINZ], s.box[BX_BOX_MAXZ]);
    }
    FinishBox(*model);
}

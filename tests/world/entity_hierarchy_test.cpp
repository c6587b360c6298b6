// A parent segment with two children posed from keyframe tracks: the world
// positions of their vertices match positions worked out independently from
// the keys (vector arithmetic in double precision, no engine matrices), both
// when the hierarchy is composed here from the posed segment states and when
// the engine's entity transform composes it.
#include <gtest/gtest.h>

#include <cmath>

#include "model_fixture.h"
#include "render/bx_object.h"
#include "world/bx_camera.h"
#include "world/bx_entity.h"
#include "world/bx_model.h"
#include "world/bx_pose.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr uint8_t L = BX_KEY_LINEAR;

struct D3 {
    double x, y, z;
};

// A key quaternion for `degrees` about unit axis k, used with row vectors,
// turns a point by -degrees about k (Rodrigues' formula).
D3 TurnByKey(D3 v, D3 k, double degrees)
{
    const double a = -degrees * kPi / 180.0;
    const double c = std::cos(a);
    const double s = std::sin(a);
    const D3 cross = {k.y * v.z - k.z * v.y, k.z * v.x - k.x * v.z, k.x * v.y - k.y * v.x};
    const double dot = k.x * v.x + k.y * v.y + k.z * v.z;
    return D3{v.x * c + cross.x * s + k.x * dot * (1 - c), v.y * c + cross.y * s + k.y * dot * (1 - c),
              v.z * c + cross.z * s + k.z * dot * (1 - c)};
}

// One segment's own step: about its pivot scale, turn, move back, then move by its position.
struct Local {
    D3 pivot, scale, axis;
    double degrees;
    D3 position;
};

D3 ApplyLocal(D3 v, const Local& l)
{
    D3 p = {(v.x - l.pivot.x) * l.scale.x, (v.y - l.pivot.y) * l.scale.y, (v.z - l.pivot.z) * l.scale.z};
    p = TurnByKey(p, l.axis, l.degrees);
    return D3{p.x + l.pivot.x + l.position.x, p.y + l.pivot.y + l.position.y, p.z + l.pivot.z + l.position.z};
}

// The entity: turned 90 degrees about z (x towards y), then moved by (100, 0, 0).
D3 ApplyEntity(D3 v)
{
    return D3{-v.y + 100.0, v.x, v.z};
}

Matrix4 Compose(const Matrix4& first, const Matrix4& second)
{
    Matrix4 out;
    BX_MultiplyMatrix(second, first, out);  // first applied first
    return out;
}

// The segment transform's hierarchy walk: sibling first, then the segment,
// then its first child; each world matrix = T(-Q) S R T(Q) T(p) x parent.
void Walk(Segment* s, const Entity* e, const Matrix4& parent)
{
    if (s->nextsibling != nullptr) Walk(s->nextsibling, e, parent);
    const SegmentState& st = e->states[s->index];
    Matrix4 toPivot, scale, back, move;
    BX_TranslationMatrix(toPivot, -s->pivot.x, -s->pivot.y, -s->pivot.z);
    BX_ScaleMatrix(scale, st.scale.x, st.scale.y, st.scale.z);
    BX_TranslationMatrix(back, s->pivot.x, s->pivot.y, s->pivot.z);
    BX_TranslationMatrix(move, st.position.x, st.position.y, st.position.z);
    Matrix4 w = Compose(toPivot, scale);
    w = Compose(w, st.rotation);
    w = Compose(w, back);
    w = Compose(w, move);
    w = Compose(w, parent);
    s->worldmatrix = w;
    if (s->firstchild != nullptr) Walk(s->firstchild, e, w);
}

D3 WorldOf(const Segment& s, int vertex)
{
    WorkPoint = Vector3{s.vertices[vertex].x, s.vertices[vertex].y, s.vertices[vertex].z};
    BX_TransformPoint(s.worldmatrix);
    return D3{WorkPoint.x, WorkPoint.y, WorkPoint.z};
}

TEST(EntityHierarchy, PosedChildrenFollowTheirParentAndTheirOwnRotations)
{
    Model* model = fixture::NewModel(3);
    Segment& parent = model->segments[0];
    Segment& left = model->segments[1];
    Segment& right = model->segments[2];
    fixture::SetVertices(parent, {{1, 0, 0}});
    fixture::SetVertices(left, {{2, 0, 0}});
    fixture::SetVertices(right, {{0, 1, 1}});
    fixture::SetRest(parent, 10, 0, 0);
    fixture::SetRest(left, 0, 5, 0);
    fixture::SetRest(right, 0, -5, 0);
    left.pivot = Vector3{1, 0, 0};
    left.flags = BX_SEG_CHILD;
    right.flags = BX_SEG_CHILD;
    parent.firstchild = &left;
    left.nextsibling = &right;
    // Parent: moves 10 -> 20 along x and turns 90 degrees about z over frames 0..10.
    fixture::SetPositionKeys(model, 0, {{0, 10, 0, 0, L}, {10, 20, 0, 0, L}});
    fixture::SetRotationKeys(model, 0, {{0, 0, 0, 1, 0}, {10, 0, 0, 1, 90}});
    // Left child: turns 90 degrees about y over frames 0..10, about its pivot (1, 0, 0).
    fixture::SetRotationKeys(model, 1, {{0, 0, 1, 0, 0}, {10, 0, 1, 0, 90}});
    // Right child: turns 90 degrees about x and grows 1 -> 3 over frames 0..20.
    fixture::SetRotationKeys(model, 2, {{0, 1, 0, 0, 0}, {20, 1, 0, 0, 90}});
    fixture::SetScaleKeys(model, 2, {{0, 1, 1, 1, L}, {20, 3, 3, 3, L}});
    BX_ComputeModelBounds(model);

    Entity* e = BX_MakeEntity(model, "hierarchy");
    ASSERT_NE(e, nullptr);
    e->position = Vector3{100, 0, 0};
    BX_TurnEntity(e, 0, 0, 90);

    struct Case {
        int32_t frame;
        double parentx, parentturn, leftturn, rightturn, rightscale;
    };
    const Case cases[] = {
        {0, 10, 0, 0, 0, 1},
        {5, 15, 45, 45, 22.5, 1.5},
        {15, 20, 90, 90, 67.5, 2.5},   // parent and left child hold their last keys
        {30, 20, 90, 90, 90, 3},       // everything held
    };
    Camera* camera = BX_ResetCamera(BX_NewCamera());
    BX_PlaceCamera(camera, 100.0f, 0.0f, 300.0f);
    BX_PointCamera(camera, 100.0f, 0.0f, 0.0f);
    BX_SetCameraMode(camera, BX_CAMERA_LOOKAT);
    BX_UseCamera(camera);
    const char* names[3] = {"parent", "left child", "right child"};
    for (const Case& c : cases) {
        BX_PoseEntity(e, c.frame);

        const Local p = {{0, 0, 0}, {1, 1, 1}, {0, 0, 1}, c.parentturn, {c.parentx, 0, 0}};
        const Local l = {{1, 0, 0}, {1, 1, 1}, {0, 1, 0}, c.leftturn, {0, 5, 0}};
        const Local r = {{0, 0, 0}, {c.rightscale, c.rightscale, c.rightscale}, {1, 0, 0}, c.rightturn, {0, -5, 0}};
        const D3 expected[3] = {
            ApplyEntity(ApplyLocal(D3{1, 0, 0}, p)),
            ApplyEntity(ApplyLocal(ApplyLocal(D3{2, 0, 0}, l), p)),
            ApplyEntity(ApplyLocal(ApplyLocal(D3{0, 1, 1}, r), p)),
        };
        auto check = [&](const char* source) {
            for (int i = 0; i < 3; i++) {
                const D3 got = WorldOf(model->segments[i], 0);
                EXPECT_NEAR(got.x, expected[i].x, 1e-3) << source << ": " << names[i] << " x at frame " << c.frame;
                EXPECT_NEAR(got.y, expected[i].y, 1e-3) << source << ": " << names[i] << " y at frame " << c.frame;
                EXPECT_NEAR(got.z, expected[i].z, 1e-3) << source << ": " << names[i] << " z at frame " << c.frame;
            }
        };

        // Composed here from the posed states: entity W = S x O x T.
        Matrix4 s, t;
        BX_ScaleMatrix(s, e->scale.x, e->scale.y, e->scale.z);
        BX_TranslationMatrix(t, e->position.x, e->position.y, e->position.z);
        const Matrix4 entity = Compose(Compose(s, e->orientation), t);
        for (int32_t i = 0; i < model->segmentcount; i++) {
            if ((model->segments[i].flags & BX_SEG_CHILD) == 0) Walk(&model->segments[i], e, entity);
        }
        check("composed in the test");

        // Composed by the engine's entity transform.
        for (int32_t i = 0; i < model->segmentcount; i++) BX_ZeroMatrix(model->segments[i].worldmatrix);
        BX_TransformEntity(e);
        check("entity transform");
    }
    BX_DeleteCamera(camera);
    BX_DeleteEntity(e);
    BX_DeleteModel(model);
}

} // namespace

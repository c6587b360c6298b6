// Models: creation, release and the bounding boxes of segments and Models.
#include <gtest/gtest.h>

#include "model_fixture.h"
#include "world/bx_model.h"

namespace {

// The box holds a minimum and a maximum for each axis in turn: x, then y, then z. Values are
// compared exactly, so the inputs below are numbers a float holds without rounding.
void ExpectBox(const float (&box)[6], float x0, float x1, float y0, float y1, float z0, float z1, const char* what)
{
    const float expected[6] = {x0, x1, y0, y1, z0, z1};
    for (int i = 0; i < 6; i++) EXPECT_EQ(box[i], expected[i]) << what << ", box element " << i;
}

TEST(ModelNew, ZeroedAndReleasedWithEverything)
{
    Model* model = BX_NewModel();
    ASSERT_NE(model, nullptr);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(model);
    // The whole struct is compared byte by byte, so a field added later is covered without
    // changing the test.
    for (size_t i = 0; i < sizeof(Model); i++) ASSERT_EQ(bytes[i], 0u) << "byte " << i;
    BX_DeleteModel(model);
    BX_DeleteModel(nullptr);

    // A full Model: names, geometry, keys and attached lights are released (the
    // leak checker of the sanitizer build sees anything left over).
    model = fixture::NewModel(2);
    model->name = fixture::Copy("full");
    fixture::SetVertices(model->segments[0], {{0, 0, 0}, {1, 1, 1}});
    // The zeroed polygon points at no vertices; it is there to give the segment a polygon block to
    // release.
    model->segments[0].polygoncount = 1;
    model->segments[0].polygons = static_cast<Polygon*>(std::calloc(1, sizeof(Polygon)));
    fixture::SetPositionKeys(model, 1, {{0, 1, 2, 3}});
    fixture::SetScaleKeys(model, 1, {{0, 1, 1, 1}});
    fixture::SetRotationKeys(model, 1, {{0, 0, 0, 1, 0}});
    BX_InitLights(&model->segments[1].lights, 2);
    BX_DeleteModel(model);
}

TEST(ModelBounds, SegmentBoxCornersCentreAndHalfExtent)
{
    Model* model = fixture::NewModel(1);
    // On x the values 1, -3, 5, 0 give -3 to 5; on y 2, 4, -2, 0 give -2 to 4; on z 3, 0, 1, 9
    // give 0 to 9. No single vertex supplies a whole corner, so the axes must be widened
    // separately.
    fixture::SetVertices(model->segments[0], {{1, 2, 3}, {-3, 4, 0}, {5, -2, 1}, {0, 0, 9}});
    BX_ComputeModelBounds(model);
    const Segment& s = model->segments[0];
    ExpectBox(s.box, -3, 5, -2, 4, 0, 9, "segment");
    // Corners go round the low z face first, starting at low x and low y, then round the high z
    // face in the same order.
    const Vector3 corners[8] = {{-3, -2, 0}, {5, -2, 0}, {5, 4, 0}, {-3, 4, 0},
                                {-3, -2, 9}, {5, -2, 9}, {5, 4, 9}, {-3, 4, 9}};
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(s.corners[i].x, corners[i].x) << "corner " << i;
        EXPECT_EQ(s.corners[i].y, corners[i].y) << "corner " << i;
        EXPECT_EQ(s.corners[i].z, corners[i].z) << "corner " << i;
    }
    EXPECT_EQ(s.centre.x, 1.0f);
    EXPECT_EQ(s.centre.y, 1.0f);
    EXPECT_EQ(s.centre.z, 4.5f);
    // The half sizes are 4 on x, 3 on y and 4.5 on z.
    EXPECT_EQ(s.halfextent, 4.5f) << "the largest centre-to-face distance (z)";
    ExpectBox(model->box, -3, 5, -2, 4, 0, 9, "model of one segment");
    EXPECT_EQ(model->halfextent, 4.5f);
    BX_DeleteModel(model);
}

TEST(ModelBounds, ModelBoxWidensOverSegmentsAsStored)
{
    Model* model = fixture::NewModel(3);
    fixture::SetVertices(model->segments[0], {{0, 0, 0}, {1, 1, 1}});
    fixture::SetVertices(model->segments[1], {{-10, 0.5f, 0.5f}});
    fixture::SetVertices(model->segments[2], {{0, 0, 20}, {0, -4, 0}});
    fixture::SetRest(model->segments[2], 100, 100, 100);  // segment transforms play no part
    BX_ComputeModelBounds(model);
    ExpectBox(model->segments[1].box, -10, -10, 0.5f, 0.5f, 0.5f, 0.5f, "single-vertex segment");
    EXPECT_EQ(model->segments[1].halfextent, 0.0f);
    // Segment 1 supplies the low x, segment 0 the high x and high y, segment 2 the low y and high
    // z. Had the rest offset of 100 counted, the maxima would be far larger.
    ExpectBox(model->box, -10, 1, -4, 1, 0, 20, "model");
    EXPECT_EQ(model->centre.x, -4.5f);
    EXPECT_EQ(model->centre.y, -1.5f);
    EXPECT_EQ(model->centre.z, 10.0f);
    // The half sizes are 5.5, 2.5 and 10, and the largest is kept.
    EXPECT_EQ(model->halfextent, 10.0f);
    BX_DeleteModel(model);
}

TEST(ModelBounds, SegmentsWithoutVerticesGetAnEmptyBoxAndDoNotWidenTheModel)
{
    Model* model = fixture::NewModel(3);
    fixture::SetVertices(model->segments[1], {{2, 3, 4}, {6, 5, 4}});
    BX_ComputeModelBounds(model);
    ExpectBox(model->segments[0].box, 0, 0, 0, 0, 0, 0, "empty segment 0");
    EXPECT_EQ(model->segments[0].halfextent, 0.0f);
    ExpectBox(model->segments[2].box, 0, 0, 0, 0, 0, 0, "empty segment 2");
    // Merging the zero boxes of segments 0 and 2 would pull the minima down to 0 instead of 2, 3
    // and 4.
    ExpectBox(model->box, 2, 6, 3, 5, 4, 4, "model: only the segment with vertices");
    EXPECT_EQ(model->halfextent, 2.0f);
    BX_DeleteModel(model);

    Model* none = fixture::NewModel(0);
    // Filled with 7 beforehand, so the zeros expected below must have been written by
    // BX_ComputeModelBounds and cannot be left from the zeroed allocation.
    for (int i = 0; i < 6; i++) none->box[i] = 7.0f;
    BX_ComputeModelBounds(none);
    ExpectBox(none->box, 0, 0, 0, 0, 0, 0, "model without segments");
    EXPECT_EQ(none->halfextent, 0.0f);
    BX_DeleteModel(none);
    // Passing null has to return quietly; reaching the end of the test is the check.
    BX_ComputeModelBounds(nullptr);
}

} // namespace

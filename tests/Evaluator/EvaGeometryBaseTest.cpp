/*
 * Checks the path a point takes from an entity's own coordinates to output. The entity's chain of
 * matrices leads to model space; placement, source scale and work plane then lead to output space,
 * in that order. The tests follow points, vectors and arc sense along both stages, and cover the
 * nesting limit, wrong entity types and the boundary queries on surfaces and faces. Expected error
 * texts include the throwing source and its line number, so they tell which check refused the
 * input.
 */
#include "Evaluator/evaBase.h"
#include "IGES/IGESTrimmingQueries.h"

#include <gtest/gtest.h>

#include "Evaluator/EvaTransformationMatrix.h"
#include "Evaluator/EvaUnParametricAxialSurface.h"
#include "EvaluatorTestSupport.h"
#include "IGES/IGESTrimmingEntities.h"
#include "Support/FailureText.h"
#include "Support/TestEntities.h"
#include "Tessellation/TessWorkPlane.h"
#include "Database/SourceEntity.h"

namespace {

constexpr double kTight = 1e-12;
// Rows of a quarter turn about Z: x' = -y and y' = x, so (1, 0, 0) becomes (0, 1, 0).
constexpr double kQuarterTurnZ[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};

// A point evaluator with a settable position, which gives the tests direct access to the transform
// code of its base without building a curve.
class EvaTestPoint : public EvaPoint
{
public:
    EvaTestPoint(CEntityDatabase& database, CEntityKey key, Cxyz<double> p,
                 CEntityKey workPlane = kNoEntity, std::int32_t depth = 0,
                 CEntityKey placement = kNoEntity)
        : EvaPoint(database, key, workPlane, depth, placement)
    {
        // Stored in the entity's own coordinates; Position applies the matrix chain to it.
        point = p;
    }
};

// Creates a bare geometry entity that carries only a transform and a source. Either key may be
// kNoEntity, and the result serves both as the entity evaluated and as a placement.
CEntityKey MakeGeometry(CEntityDatabase& database, CEntityKey transform,
                        CEntityKey source = kNoEntity)
{
    RegisterTestEntityTypes();
    return MakeEntity<CTestGeometry>(database, kTypeTestGeometry, [&](CTestGeometry& g) {
        g.SetTransformKey(transform);
        g.SetSourceKey(source);
    });
}

TEST(EvaGeometryBase, PointUnderChainOfTwoMatrices)
{
    SEvaluatorDatabase db;
    const CEntityKey translation = MakeMatrix(db.database, kIdentityRows, {10, 20, 30});
    // The last argument is the parent matrix, applied after this one. In the opposite order (1, 2,
    // 3) would go to (11, 22, 33) and then to (-22, 11, 33).
    const CEntityKey rotation = MakeMatrix(db.database, kQuarterTurnZ, {0, 0, 0}, translation);
    EvaTestPoint point(db.database, MakeGeometry(db.database, rotation), {1, 2, 3});
    // Rotated first, (1, 2, 3) -> (-2, 1, 3), then moved.
    ExpectPointNear(point.Position(7), {8, 21, 33}, kTight);
    // Vectors take the rotation but not the translation.
    ExpectPointNear(point.TransformVector({1, 0, 0}), {0, 1, 0}, kTight);
    ExpectPointNear(point.Derivative(0, 0), {0, 0, 0}, kTight);
    {
        SCOPED_TRACE("the own chain is not output");
        ExpectPointNear(point.TransformToOutput({1, 2, 3}), {1, 2, 3}, kTight);
    }
    // Two stale entries go in, and the query must replace them with the single breakpoint 0.
    TArray<double> breakpoints{5.0, 6.0};
    EXPECT_EQ(point.GetBreakpoints(breakpoints), 1);
    ASSERT_EQ(breakpoints.size(), 1u);
    EXPECT_EQ(breakpoints[0], 0.0);
}

TEST(EvaGeometryBase, SelfReferencingMatrixStopsAtTheDepthLimit)
{
    SEvaluatorDatabase db;
    const CEntityKey matrix = MakeMatrix(db.database, kIdentityRows, {1, 0, 0});
    {
        // The matrix can name itself as parent only once its key exists, so it is reopened for
        // writing. The block ends the writer's life before an evaluator opens the same entity.
        CEntityHolderW<IGESTransformationMatrix> writer;
        writer.Attach(&db.database, matrix);
        writer->SetTransformKey(matrix);
    }
    // Each matrix evaluator builds one for its parent a level deeper, so a matrix that is its own
    // parent recurses until the depth check raises.
    EXPECT_EQ(
        FailureText([&] { GeometryEvaluatorAs<EvaTransformationMatrix>(db.database, matrix); }),
        "Bad input data. [exception thrown from Evaluator\\evaBase, line 24.]");
}

TEST(EvaGeometryBase, DepthLimitIsOneHundred)
{
    SEvaluatorDatabase db;
    const CEntityKey geometry = MakeGeometry(db.database, kNoEntity);
    // The limit is inclusive: 100 is accepted and 101 refused.
    EXPECT_NO_THROW(EvaTestPoint(db.database, geometry, {}, kNoEntity, 100));
    EXPECT_EQ(FailureText([&] { EvaTestPoint(db.database, geometry, {}, kNoEntity, 101); }),
              "Bad input data. [exception thrown from Evaluator\\evaBase, line 24.]");
    // Through the factory the depth grows by one.
    const CEntityKey matrix = MakeMatrix(db.database, kIdentityRows, {});
    // A caller at depth 99 therefore gets an evaluator at 100, the last one allowed, while a
    // caller at 100 asks for 101.
    EXPECT_NE(GeometryEvaluatorAs<EvaTransformationMatrix>(db.database, matrix, 99), nullptr);
    EXPECT_EQ(FailureText(
                  [&] { GeometryEvaluatorAs<EvaTransformationMatrix>(db.database, matrix, 100); }),
              "Bad input data. [exception thrown from Evaluator\\evaBase, line 24.]");
}

TEST(EvaGeometryBase, EntityOutsideGeometryHasNoChainNorPlacement)
{
    SEvaluatorDatabase db;
    RegisterTestEntityTypes();
    const CEntityKey placementMatrix = MakeMatrix(db.database, kIdentityRows, {5, 0, 0});
    const CEntityKey placement = MakeGeometry(db.database, placementMatrix);
    // An entity that is not geometry, so it has neither a transform nor a source to read.
    const CEntityKey plain =
        MakeEntity<CTestEntity>(db.database, kTypeTestEntity, [](CTestEntity&) {});
    // Were the placement applied, the point would come out at (6, 1, 1).
    EvaTestPoint point(db.database, plain, {1, 1, 1}, kNoEntity, 0, placement);
    // Without a source the scale falls back to 1.
    EXPECT_EQ(point.GetScale(), 1.0f);
    EXPECT_EQ(point.GetTransformation(), nullptr);
    EXPECT_EQ(point.GetPlacement(), nullptr);
    ExpectPointNear(point.TransformToOutput({1, 1, 1}), {1, 1, 1}, 0);
}

TEST(EvaGeometryBase, OutputTransformOfPlacementScaleAndWorkPlane)
{
    SEvaluatorDatabase db;
    const CEntityKey source =
        MakeEntity<CSourceEntity>(db.database, kTypeSourceEntity, [](CSourceEntity& s) {
            s.text2 = "system";
            s.text3 = "translator";
            s.scale = 25.4f;
        });
    // Sends local X to Y and local Y to -X, and raises the result by 100. UpdateDeterminant works
    // from the axes, so it is called after they are set.
    const CEntityKey workPlane =
        MakeEntity<CTessWorkPlane>(db.database, kTypeTessWorkPlane, [](CTessWorkPlane& plane) {
            plane.transform.xAxis = {0, 1, 0};
            plane.transform.yAxis = {-1, 0, 0};
            plane.transform.origin = {0, 0, 100};
            plane.UpdateDeterminant();
        });
    // A placement is itself a geometry entity, and the matrix it refers to does the moving.
    const CEntityKey moved =
        MakeGeometry(db.database, MakeMatrix(db.database, kIdentityRows, {1, 0, 0}));
    const CEntityKey identity =
        MakeGeometry(db.database, MakeMatrix(db.database, kIdentityRows, {}));
    // No transform of its own, only the source that supplies scale and names.
    const CEntityKey geometry = MakeGeometry(db.database, kNoEntity, source);

    EvaTestPoint placed(db.database, geometry, {1, 0, 0}, workPlane, 0, moved);
    EXPECT_EQ(placed.GetSourceSystem(), "system");
    EXPECT_EQ(placed.GetSourceTranslator(), "translator");
    ASSERT_NE(placed.GetPlacement(), nullptr);
    {
        SCOPED_TRACE("model space");
        ExpectPointNear(placed.Position(0), {1, 0, 0}, 0);
    }
    // Placed to (2, 0, 0), scaled to (50.8, 0, 0), then turned onto Y and raised.
    ExpectPointNear(placed.TransformToOutput({1, 0, 0}), {0, 50.8, 100},
                    1e-5);  // the scale is a float
    {
        SCOPED_TRACE("vectors are not scaled");
        // The placement is a pure translation and the scale is left out, so only the turn of the
        // work plane is seen.
        ExpectPointNear(placed.TransformVectorToOutput({1, 0, 0}), {0, 1, 0}, 0);
    }

    EvaTestPoint identityPlaced(db.database, geometry, {1, 0, 0}, kNoEntity, 0, identity);
    EXPECT_EQ(identityPlaced.GetPlacement(), nullptr) << "an identity placement is dropped";
    // The float nearest to 25.4 is off by about 4e-7, which the tolerance of 1e-6 covers.
    ExpectPointNear(identityPlaced.TransformToOutput({1, 0, 0}), {25.4, 0, 0}, 1e-6);
}

TEST(EvaGeometryBase, ArcSenseThroughTheChain)
{
    struct Case
    {
        const char* name;
        double rows[9];
        bool isArc;
        bool clockwise;
    };
    // A lean of just 2e-6 is enough to stop the curve counting as an arc in XY. c keeps the tilted
    // rows at unit length, so the lean is the only departure from a plain rotation.
    const double tilt = 2e-6;
    const double c = std::sqrt(1 - tilt * tilt);
    // The sense follows the upper left 2 by 2 part, not the full determinant. Mirroring in Z has
    // determinant -1 yet keeps the sense, while the half turn about X has determinant +1 and
    // reverses it.
    const Case cases[] = {
        {"untransformed", {1, 0, 0, 0, 1, 0, 0, 0, 1}, true, false},
        {"mirrored in Z", {1, 0, 0, 0, 1, 0, 0, 0, -1}, true, false},
        {"half turn about X", {1, 0, 0, 0, -1, 0, 0, 0, -1}, true, true},
        {"mirrored in X", {-1, 0, 0, 0, 1, 0, 0, 0, 1}, true, true},
        {"tilted off XY", {c, 0, tilt, 0, 1, 0, -tilt, 0, c}, false, false},
    };
    SEvaluatorDatabase db;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const CEntityKey arc =
            MakeArc(db.database, {1, 2, 3}, 5, 0, 90, MakeMatrix(db.database, k.rows, {}));
        const auto curve = GeometryEvaluatorAs<EvaCurve>(db.database, arc);
        ASSERT_NE(curve, nullptr);
        Cxyz<double> centre;
        // Starts as true so that the rows expecting false prove the output is written, including
        // the row that is no arc.
        bool clockwise = true;
        std::int32_t count = 0;
        EXPECT_EQ(curve->GetArcData(0, centre, clockwise, count), k.isArc);
        EXPECT_EQ(clockwise, k.clockwise);
        Cxyz<double> rawCentre{1, 2, 3};
        bool rawClockwise = false;
        // Applies the same chain to the untransformed centre. The results must agree exactly, for
        // the tilted row too.
        curve->TransformArcData(true, rawCentre, rawClockwise);
        ExpectPointNear(centre, rawCentre, 0);
    }
}

TEST(EvaGeometryBase, ArcDataInOutputSpaceFollowsAMirroringWorkPlane)
{
    SEvaluatorDatabase db;
    // Only the X axis is flipped, which gives a determinant of -1.
    const CEntityKey mirror =
        MakeEntity<CTessWorkPlane>(db.database, kTypeTessWorkPlane, [](CTessWorkPlane& p) {
            p.transform.xAxis = {-1, 0, 0};
            p.UpdateDeterminant();
        });
    CEntityKey arc = MakeArc(db.database, {1, 2, 3}, 5, 0, 90);
    CEntityKey placement = kNoEntity;
    CEntityKey workPlane = mirror;
    CEvaluatorHolder noSurface;
    EvaluatorHolder<EvaCurve> curve;
    curve.Assign(
        CreateGeometryEvaluator(db.database, arc, workPlane, 0, false, noSurface, -1, placement));
    Cxyz<double> centre;
    bool clockwise = false;
    std::int32_t count = 0;
    EXPECT_TRUE(curve->GetArcDataInOutputSpace(0, centre, clockwise, count));
    // The work plane maps x = 1 to -1 and leaves y and z as they were.
    ExpectPointNear(centre, {-1, 2, 3}, 0);
    EXPECT_TRUE(clockwise);

    // A placement mirrored in X turns the sense the same way.
    const double mirrorX[9] = {-1, 0, 0, 0, 1, 0, 0, 0, 1};
    const CEntityKey mirrored =
        MakeGeometry(db.database, MakeMatrix(db.database, mirrorX, {0, 0, 10}));
    EvaTestCurve placed(db.database, arc, kNoEntity, 0, mirrored);
    // The call above left this true, so without the reset the last check could pass on the old
    // value.
    clockwise = false;
    EXPECT_TRUE(placed.GetArcDataInOutputSpace(0, centre, clockwise, count));
    // The mirror turns x = 1 into -1 and the shift of 10 lifts z from 3 to 13.
    ExpectPointNear(centre, {-1, 2, 13}, 0);
    EXPECT_TRUE(clockwise);
}

TEST(EvaGeometryBase, WrongClassesRaiseEvaluatorErrors)
{
    SEvaluatorDatabase db;
    const CEntityKey line = MakeLine(db.database, {}, {1, 0, 0});
    // The constructor itself checks the entity type, so the error names the matrix evaluator.
    EXPECT_EQ(FailureText([&] { EvaTransformationMatrix(db.database, line, kNoEntity, 0); }),
              "Entity wrong type in evaluator. [exception thrown from "
              "evaluator\\EvaTransformationMatrix, "
              "line 21.]");
    EvaluatorHolder<EvaTransformationMatrix> holder;
    // Here the error comes from the holder. The right side raises before the assignment takes
    // place, so the holder stays empty.
    EXPECT_EQ(
        FailureText([&] { holder = GeometryHolder<EvaTransformationMatrix>(db.database, line); }),
        "Entity wrong type in evaluator. [exception thrown from evaluator\\EvaluatorHolder, line "
        "267.]");
    EXPECT_FALSE(holder);
    // A work plane key must name a work plane; the reference is released on failure.
    EXPECT_EQ(
        FailureText([&] { EvaTestPoint(db.database, line, {}, line); }),
        "Record is not of the expected type. [exception thrown from templates\\TypedDtbObjectPtrR, "
        "line 111.]");
    // Write access acts as the probe: a read reference still held on the line would prevent it.
    EXPECT_TRUE(db.database.AcquireForWrite(line)) << "no reference is left behind";
}

TEST(EvaGeometryBase, MatrixIdentityChainAndDeterminants)
{
    SEvaluatorDatabase db;
    const double mirrorZ[9] = {1, 0, 0, 0, 1, 0, 0, 0, -1};
    const CEntityKey identityParent = MakeMatrix(db.database, kIdentityRows, {});
    const CEntityKey identity = MakeMatrix(db.database, kIdentityRows, {}, identityParent);
    // An identity matrix under a mirroring parent, which separates what a matrix says of itself
    // from what its chain says.
    const CEntityKey mirrored =
        MakeMatrix(db.database, kIdentityRows, {}, MakeMatrix(db.database, mirrorZ, {}));
    EXPECT_TRUE(
        GeometryEvaluatorAs<EvaTransformationMatrix>(db.database, identity)->IsIdentityChain());
    const auto overMirror = GeometryEvaluatorAs<EvaTransformationMatrix>(db.database, mirrored);
    EXPECT_FALSE(overMirror->IsIdentityChain());
    // Determinant covers this matrix alone; ChainDeterminant multiplies along the chain, 1 times
    // -1.
    EXPECT_EQ(overMirror->Determinant(), 1.0);
    EXPECT_EQ(overMirror->ChainDeterminant(), -1.0);
}

TEST(EvaGeometryBase, TrustedBoundaryOrientationAndOuterLoop)
{
    SEvaluatorDatabase db;
    // Orientation is trusted for the kOrientationFromReader mark and not for a mark of 1, on
    // otherwise equal surfaces.
    const CEntityKey unread = MakeEntity<IGESBoundedSurface>(
        db.database, kTypeIGESBoundedSurface, [](IGESBoundedSurface& s) {
            s.OrientationMark = IGESBoundedSurface::kOrientationFromReader;
        });
    const CEntityKey read = MakeEntity<IGESBoundedSurface>(
        db.database, kTypeIGESBoundedSurface, [](IGESBoundedSurface& s) { s.OrientationMark = 1; });
    const CEntityKey face = MakeEntity<IGESFace>(db.database, kTypeIGESFace,
                                                 [](IGESFace& f) { f.OuterLoopFlag = true; });
    const CEntityKey line = MakeLine(db.database, {}, {1, 0, 0});
    EXPECT_TRUE(HasTrustedBoundaryOrientation(EvaBase(db.database, unread)));
    EXPECT_FALSE(HasTrustedBoundaryOrientation(EvaBase(db.database, read)));
    EXPECT_TRUE(HasTrustedBoundaryOrientation(EvaBase(db.database, face)));
    // The boundary queries take any evaluator and answer false for an entity of an unrelated type;
    // they do not raise.
    EXPECT_FALSE(HasTrustedBoundaryOrientation(EvaBase(db.database, line)));
    EXPECT_TRUE(FaceHasOuterLoop(EvaBase(db.database, face)));
    EXPECT_FALSE(FaceHasOuterLoop(EvaBase(db.database, unread)));

    // Sets InShell alone, while the face above has only its outer loop flag, so the checks below
    // show that the two flags are read separately.
    const CEntityKey shellFace =
        MakeEntity<IGESFace>(db.database, kTypeIGESFace, [](IGESFace& f) { f.InShell = true; });
    EXPECT_TRUE(FaceIsInShell(EvaBase(db.database, shellFace)));
    EXPECT_FALSE(FaceIsInShell(EvaBase(db.database, face)));
    EXPECT_FALSE(FaceIsInShell(EvaBase(db.database, unread)));
}

}  // namespace

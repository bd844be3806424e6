/*
 * Turns loops of points and arc centres into boundaries, runs the planar patch evaluator on them
 * and checks the IGES entities it writes. MakePlan wraps the loops into a source plan and declares
 * the patch plan's outputs; Run evaluates and follows the keys from each trimmed surface to its
 * plane and curves, copying them into plain structs. The tests then compare winding, height,
 * placement and arc chords on those copies. Outputs must be created before Run, which looks its
 * geometry up by output id.
 */
#include "plans/Utility/PlanarPatchPlan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Core/Quaternion.h"
#include "Core/RotationAngles.h"
#include "Database/EntityAttributes.h"
#include "IGES/IGESCopiousData.h"
#include "IGES/IGESSurfaces.h"
#include "IGES/IGESTransformationMatrix.h"
#include "IGES/IGESTrimmedParametricSurface.h"
#include "IGES/IGESTrimmingEntities.h"
#include "Support/FailureText.h"
#include "Support/TestToolpaths.h"
#include "plans/Utility/MachiningUtilityFixture.h"

using namespace MachParam;

namespace {
using Loop = std::vector<std::pair<Cxyz<float>, std::uint64_t>>;  // point and its code kind

// A loop of points; a kind marks the point as an arc's centre.
Loop Polygon(std::initializer_list<Cxyz<float>> points)
{
    Loop loop;
    for (const Cxyz<float>& p : points)
        loop.push_back({p, 0});
    return loop;
}

// An arc walked backwards turns the other way, so the kinds are swapped along with the order. The
// centre stays between the two ends of its arc: (20, 0), anticlockwise about (20, 10), (20, 20)
// becomes (20, 20), clockwise about (20, 10), (20, 0).
Loop Reversed(const Loop& loop)
{
    Loop out(loop.rbegin(), loop.rend());
    for (auto& [p, kind] : out)
        if (kind == kClockwiseArc)
            kind = kAnticlockwiseArc;
        else if (kind == kAnticlockwiseArc)
            kind = kClockwiseArc;
    return out;
}

// The curve of one loop as the patch wrote it.
struct SWrittenCurve
{
    double zt = 0;
    std::vector<std::pair<double, double>> points;
    CString name;

    // The shoelace sum, positive for a counter-clockwise curve and negative for a clockwise one.
    // Without points it is 0.
    double SignedArea() const
    {
        double area = 0;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const auto& [x0, y0] = points[i];
            // Wraps from the last point to the first. If the curve already repeats its first point
            // at the end, that extra step adds zero.
            const auto& [x1, y1] = points[(i + 1) % points.size()];
            area += x0 * y1 - x1 * y0;
        }
        return area / 2;
    }
};

struct SWrittenPatch
{
    std::int32_t holes = 0;
    double planeD = 0;
    CString name;
    std::vector<SWrittenCurve> curves;  // outer first
    // Stays kNoEntity when the surface has no transform.
    CEntityKey matrix = kNoEntity;
};

struct SPlanarPatchFixture : SMachiningUtilityDatabase
{
    // A closed grid's last position stands for its first point.
    CEntityKey MakeLoop(Loop loop)
    {
        // The loop must have at least one point, since front is taken without a check.
        loop.push_back(loop.front());
        TMsArray points(true, 0, 0, 0);
        TGridC grid;
        for (std::size_t i = 0; i < loop.size(); ++i) {
            points.AppendPoint(loop[i].first);
            // The code is the point's index with the arc kind or-ed in, so the kind's bits must
            // lie clear of the indices in use. A kind of 0 leaves the plain index.
            grid.AppendExplicit(CGridVal::FromCode(i | loop[i].second));
        }
        grid.passKind = 2;
        grid.closed = true;
        return CreateBoundaryFrags(database, CreateBoundaryFromTypedLoop(database, points, grid));
    }

    CEntityKey MakePlan(const std::vector<Loop>& loops,
                        const std::vector<std::pair<std::int32_t, CString>>& texts = {})
    {
        // With no loops this stays an empty collection, which is the case of the last test.
        CEntityKey collection = kNoEntity;
        {
            CEntityHolderW<CTessBoundaryCollection> made(&database, kTypeTessBoundaryCollection,
                                                         collection);
            for (const Loop& loop : loops)
                made->AddKey(MakeLoop(loop));
        }
        database.GetEntityStore().CommitEntity(collection);
        const CEntityKey source = MakeSourcePlan(kOutputBoundaries, collection);
        CEntityKey plan = kNoEntity;
        if (!database.CreateEntity(kTypePlanarPatchPlan, plan))
            throw std::runtime_error("no planar patch plan");
        database.GetEntityStore().CommitEntity(plan);
        BindInput(plan, ConstraintBoundaries, source);
        for (const auto& [id, text] : texts)
            SetText(plan, id, text);
        // The evaluator is made for the source plan, while the outputs are created on the patch
        // plan.
        EvaPlan evaluator(database, source, EvaPlan::SInteractive{});
        Edit(plan, [&](CPlanBase& p) { EXPECT_TRUE(p.CreateOutputs(evaluator)); });
        return plan;
    }

    // Leaves the patches in the order of the output's members. The checks inside hold for every
    // patch, so the tests need not repeat them.
    std::vector<SWrittenPatch> Run(CEntityKey plan)
    {
        {
            EvaPlanarPatchPlan engine(database, plan);
            EXPECT_TRUE(engine.Evaluate(nullptr));
        }
        std::vector<SWrittenPatch> patches;
        EntityList members;
        {
            CEntityHolderR<CEntityCollection> geometry(&database, FindOutput(plan, 6806));
            // The members are copied so that the collection can be released before its entities
            // are opened.
            members = geometry->GetMembers();
        }
        for (const CEntityKey key : members.Elements()) {
            EXPECT_EQ(database.GetEntityStore().GetEntityType(key),
                      kTypeIGESTrimmedParametricSurface);
            CEntityHolderR<IGESTrimmedParametricSurface> surface(&database, key);
            SWrittenPatch patch;
            patch.holes = surface->InnerBoundaryCount;
            patch.matrix = surface->GetTransformKey();
            patch.name = NameOf(key);
            EXPECT_EQ(surface->OuterBoundaryFlag, 1);
            {
                CEntityHolderR<IGESPlane> plane(&database, surface->SurfaceKey);
                // With C equal to 1 on a plane level in its own frame, D is the plane's height in
                // z.
                EXPECT_EQ(plane->coefficientC, 1);
                patch.planeD = plane->coefficientD;
            }
            // Puts the outer loop at index 0 of curves and the holes after it, which the winding
            // checks count on.
            std::vector<CEntityKey> loops = {surface->OuterBoundaryKey};
            loops.insert(loops.end(), surface->InnerBoundaryKeys.begin(),
                         surface->InnerBoundaryKeys.end());
            for (const CEntityKey loop : loops) {
                CEntityHolderR<IGESCurveonaParametricSurface> onSurface(&database, loop);
                // Each trimming curve has to lie on the very plane that the trimmed surface uses.
                EXPECT_EQ(onSurface->surfaceKey, surface->SurfaceKey);
                EXPECT_EQ(onSurface->preference, 2);
                CEntityHolderR<IGESCopiousData> curve(&database, onSurface->modelCurveKey);
                SWrittenCurve written;
                written.zt = curve->ZT;
                written.name = NameOf(onSurface->modelCurveKey);
                // In this form the curve holds x and y pairs with one height, ZT, for all of them,
                // so X and Y must be equally long.
                EXPECT_EQ(curve->IP, 1);
                EXPECT_EQ(curve->N, static_cast<std::int32_t>(curve->X.size()));
                for (std::size_t i = 0; i < curve->X.size(); ++i)
                    written.points.emplace_back(curve->X[i], curve->Y[i]);
                patch.curves.push_back(written);
            }
            patches.push_back(patch);
        }
        return patches;
    }

    CString NameOf(CEntityKey key)
    {
        CEntityAttributesHolderR attributes;
        attributes.OpenByKey(&database, key, true);
        return attributes->name;
    }
};

// Both loops are stored counter-clockwise. Their areas are 100 * 100 = 10000 and 20 * 20 = 400.
const Loop kOuter = Polygon({{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}});
const Loop kHole = Polygon({{40, 40, 0}, {60, 40, 0}, {60, 60, 0}, {40, 60, 0}});

TEST(EvaPlanarPatchPlan, ASquareWithAHoleIsOnePatchOuterCounterClockwiseHoleClockwise)
{
    struct SCase
    {
        const char* name;
        bool reverseOuter;
        bool reverseHole;
    };
    // The direction a loop is stored in must not show in the result, so all four combinations
    // expect the same patch.
    const SCase cases[] = {
        {"as stored", false, false},
        {"outer stored clockwise", true, false},
        {"hole stored clockwise", false, true},
        {"both reversed", true, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SPlanarPatchFixture f;
        const CEntityKey plan = f.MakePlan(
            {c.reverseOuter ? Reversed(kOuter) : kOuter, c.reverseHole ? Reversed(kHole) : kHole},
            {{7244, "5"}});
        const std::vector<SWrittenPatch> patches = f.Run(plan);
        ASSERT_EQ(patches.size(), 1u);
        const SWrittenPatch& patch = patches[0];
        EXPECT_EQ(patch.holes, 1);
        // The loops are stored at z = 0; the 5 comes from the text set for 7244. Each curve's
        // height is checked against it too, so that plane and curves agree.
        EXPECT_EQ(patch.planeD, 5);
        // Without a rotation the patch needs no matrix.
        EXPECT_EQ(patch.matrix, kNoEntity);
        EXPECT_EQ(patch.name, "Planar patch");
        ASSERT_EQ(patch.curves.size(), 2u);
        for (const SWrittenCurve& curve : patch.curves) {
            EXPECT_EQ(curve.zt, 5);
            EXPECT_EQ(curve.name, "Planar patch trimming curve");
        }
        // The signs carry the winding: plus for the outer curve, minus for the hole.
        EXPECT_NEAR(patch.curves[0].SignedArea(), 10000, 1e-3);
        EXPECT_NEAR(patch.curves[1].SignedArea(), -400, 1e-3);
    }
}

TEST(EvaPlanarPatchPlan, RotatedBoundariesCarryTheMatrixThatPlacesThemInTheModel)
{
    SPlanarPatchFixture f;
    const CEntityKey plan = f.MakePlan({kOuter}, {{ToolARotation, "90"}});
    const std::vector<SWrittenPatch> patches = f.Run(plan);
    ASSERT_EQ(patches.size(), 1u);
    ASSERT_NE(patches[0].matrix, kNoEntity);
    CEntityHolderR<IGESTransformationMatrix> matrix(&f.database, patches[0].matrix);
    // The plan's text is in degrees and this angle in radians: acos(-1) / 2 is 90 degrees.
    const Quaternion q = QuaternionFromEulerAngles({std::acos(-1.0) / 2, 0, 0});
    // The three unit vectors alone could not tell a shift from altered columns that make up for
    // it. The components of (3, -2, 5) sum to 6, so a hidden shift t would come out there as an
    // error of -5 t.
    for (const Cxyz<double>& v : {Cxyz<double>{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {3, -2, 5}}) {
        const Cxyz<double> expected = QuaternionRotate(q, v);
        const Cxyz<double> got = matrix->ApplyMatrix(v);
        EXPECT_NEAR(got.x, expected.x, 1e-12);
        EXPECT_NEAR(got.y, expected.y, 1e-12);
        EXPECT_NEAR(got.z, expected.z, 1e-12);
    }
    // A determinant of 1 rules out scaling and mirroring.
    EXPECT_NEAR(matrix->Determinant(), 1, 1e-12);
}

// A D: a half circle of radius 10 about (20, 10) on the right.
Loop HalfDisc()
{
    Loop d = Polygon({{0, 0, 0}, {20, 0, 0}});
    // The centre stands between the arc's ends (20, 0) and (20, 20). Going anticlockwise, the arc
    // bulges out to (30, 10).
    d.push_back({{20, 10, 0}, kAnticlockwiseArc});
    d.push_back({{20, 20, 0}, 0});
    d.push_back({{0, 20, 0}, 0});
    return d;
}

TEST(EvaPlanarPatchPlan, AnArcGivesTheSameChordsWalkedEitherWay)
{
    const Loop d = HalfDisc();
    std::vector<std::vector<std::pair<double, double>>> walked;
    for (const bool reverse : {false, true}) {
        SCOPED_TRACE(reverse);
        SPlanarPatchFixture f;
        const std::vector<SWrittenPatch> patches = f.Run(f.MakePlan({reverse ? Reversed(d) : d}));
        ASSERT_EQ(patches.size(), 1u);
        ASSERT_EQ(patches[0].curves.size(), 1u);
        const SWrittenCurve& curve = patches[0].curves[0];
        // Both directions of input end up counter-clockwise, as this is an outer curve.
        EXPECT_GT(curve.SignedArea(), 0);
        std::size_t onArc = 0;
        // The arc's two ends lie at x = 20 and are left out, so onArc counts the inner points and
        // the arc has onArc + 1 chords.
        for (const auto& [x, y] : curve.points)
            if (x > 20 + 1e-6) {
                ++onArc;
                EXPECT_NEAR(std::hypot(x - 20, y - 10), 10, 1e-6);
            }
        // Chords of a half circle of radius 10 within 0.02.
        const double sagitta = 10 * (1 - std::cos(std::acos(-1.0) / 2 / (onArc + 1)));
        EXPECT_LE(sagitta, 0.02 + 1e-9);
        std::vector<std::pair<double, double>> points = curve.points;
        // Rounding to six decimals keeps the last bits, which can differ with the direction of the
        // walk, out of the exact comparison below.
        for (auto& [x, y] : points) {
            x = std::round(x * 1e6) / 1e6;
            y = std::round(y * 1e6) / 1e6;
        }
        // Sorting removes the starting point and the direction from the comparison, and dropping
        // duplicates removes a repeated closing point.
        std::sort(points.begin(), points.end());
        points.erase(std::unique(points.begin(), points.end()), points.end());
        walked.push_back(points);
    }
    ASSERT_EQ(walked.size(), 2u);
    EXPECT_EQ(walked[0], walked[1]);
}

TEST(EvaPlanarPatchPlan, AToleranceFarBelowTheArcsSizeFailsRatherThanFillMemory)
{
    // Half a circle of radius 10 comes to about 111000 chords at 1e-9 and
    // to 11 million at 1e-13.
    const struct
    {
        const char* tolerance;
        bool runs;
    } cases[] = {{"0.000000001", true}, {"0.0000000000001", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tolerance);
        SPlanarPatchFixture f;
        const CEntityKey plan = f.MakePlan({HalfDisc()}, {{6987, c.tolerance}});
        // Evaluates directly rather than through Run, because the second case throws and the first
        // has no need to read its many points back.
        const std::string failure = FailureText([&] {
            EvaPlanarPatchPlan engine(f.database, plan);
            engine.Evaluate(nullptr);
        });
        if (c.runs) {
            EXPECT_EQ(failure, "<no exception>");
        } else {
            // The limit lies between the two cases: 111000 chords pass under 1048576 and 11
            // million do not. The run has to say so in an exception.
            EXPECT_NE(failure.find("A planar patch trimming curve would have more than 1048576 "
                                   "points"),
                      std::string::npos)
                << failure;
        }
    }
}

TEST(EvaPlanarPatchPlan, NoBoundariesSucceedWithNothingWritten)
{
    SPlanarPatchFixture f;
    const CEntityKey plan = f.MakePlan({});
    // Run also checks that the evaluation returned true, so an empty result here is a success and
    // not a failed run.
    EXPECT_TRUE(f.Run(plan).empty());
}
}  // namespace

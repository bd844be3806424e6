/*
 * Turns closed boundary loops into flat trimmed IGES surfaces at one Z height. Evaluate fetches
 * the boundary collection from the constraint plan and hands it to CPlanarPatch, whose Run sorts
 * the loops into pockets and builds a trimming curve per loop, a plane per pocket, a curve on
 * surface per trimming curve and finally the trimmed surface. Each stage refers to keys from the
 * one before, so the order is fixed. Entities are filled in an inner block and committed once
 * their write holder has closed. The output collection receives the surfaces after Run has
 * returned.
 */
#include "plans/Utility/PlanarPatchPlan.h"

#include <memory>
#include <vector>

#include "Core/Exceptions.h"
#include "Core/LiveWorkUnit.h"
#include "Core/RotationAngles.h"
#include "Database/EntityAttributes.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Geometry/ArcSpan2D.h"
#include "Geometry/CurveDirection.h"
#include "Geometry/GridC.h"
#include "IGES/IGESCopiousData.h"
#include "IGES/IGESSurfaces.h"
#include "IGES/IGESTransformationMatrix.h"
#include "IGES/IGESTrimmedParametricSurface.h"
#include "IGES/IGESTrimmingEntities.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Machining/ToolBoxSet/ToolBoxSetKinds.h"
#include "Machining/ZLevel/PocketFinding.h"
#include "Tessellation/EntityCollection.h"
#include "Tessellation/TessCollections.h"
#include "Tessellation/TessLinear.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/MachiningParameters/CutterParameterTexts.h"
#include "plans/MachiningParameters/GroupTexts.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"
#include "plans/Utility/MachiningUtilityMessages.h"

using namespace MachParam;

namespace {
constexpr std::int32_t kParamGeometry = 6806;
constexpr std::int32_t kParamBoundaries = 6980;
constexpr std::int32_t kParamPlanarPatchZHeight = 7244;
constexpr const char* kTrimmingCurveName = "Planar patch trimming curve";
constexpr const char* kPatchName = "Planar patch";
// The most points of one trimming curve, as its message says.
constexpr std::uint64_t kMaxTrimmingCurvePoints = 1u << 20;
// The pocket finding cells.
constexpr float kPocketCellSize = 10;
constexpr float kPocketCellMargin = 1;

// The axis letter and the letter it turns around are passed separately, as A goes with X, B with Y
// and C with Z.
CString RotationHelp(const char* axis, const char* around)
{
    return CString("The ") + axis + " rotation (rotation around " + around +
           ") of the tool being machined with.  This would be inherited from the boundaries.";
}

void NameEntity(const CEntityBase& entity, const char* name)
{
    CEntityAttributesHolderW attributes(entity);
    attributes->SetName(name);
}

// The holder creates the entity and writes its key, then closes on return. The entity is still
// blank and uncommitted, so the caller attaches its own holder, fills it and commits.
template <class T> CEntityKey CreateIGES(CEntityDatabase& database, std::int32_t type)
{
    CEntityKey key = kNoEntity;
    CEntityHolderW<T> made(&database, static_cast<std::uint32_t>(type), key);
    return key;
}
}  // namespace

CPlanarPatchPlan::CPlanarPatchPlan() : CSimplePlan(kTypePlanarPatchPlan)
{
    DeclareInput(ConstraintBoundaries, kInputDependent, kNoEntity, true, UndocumentedHelp());
    const CString boundaries = ParamCall(ConstraintBoundaries);
    // Builds the default as an expression on the boundaries input, so that the angle follows the
    // constraint plan until the user sets another value.
    const auto inherited = [&](std::int32_t id) {
        return "EvaluateA(" + boundaries + ", " + FormatInt(id) + ")";
    };
    const CString range = "DDV_MinMaxReal(%1, -360, 360)";
    const SParameterRow rows[] = {
        {ToolARotation, MachType::Real, kUnitAngle, inherited(ToolARotation), range, "true",
         RotationHelp("A", "X")},
        {ToolBRotation, MachType::Real, kUnitAngle, inherited(ToolBRotation), range, "true",
         RotationHelp("B", "Y")},
        {ToolCRotation, MachType::Real, kUnitAngle, inherited(ToolCRotation), range, "true",
         RotationHelp("C", "Z")},
        {kParamPlanarPatchZHeight, MachType::Real, kUnitDistance, "0", "true", "true",
         UndocumentedHelp()},
        {ArcLinearisationTolerance, MachType::Real, kUnitDistance, "0.02",
         "DDV_MinDistanceEx(%1, 0)", "true",
         "These parameters are used for the flat passes type machining when creating the trimmed "
         "2D paths initially.  This is fitting because one could think of doing it as full passes "
         "and then trimming to boundaries here."},
    };
    DeclareParameterRows(*this, rows);
}

bool CPlanarPatchPlan::CreateOutputs(EvaPlan&)
{
    return CreateOutput(kParamGeometry, kTypeEntityCollection, false, UndocumentedHelp());
}

bool EvaPlanarPatchPlan::Evaluate(LiveWorkUnit* workUnit)
{
    // Stands in when the caller gives no work unit, so Run can report progress without testing for
    // null.
    LiveWorkUnit detached;
    LiveWorkUnit& unit = workUnit ? *workUnit : detached;
    CEntityKey constraint = kNoEntity;
    for (const CPlanIORecord& input : GetPlan().Inputs())
        if (input.parameterId == static_cast<std::uint32_t>(ConstraintBoundaries))
            constraint = input.key;
    CEntityKey boundaries = kNoEntity;
    {
        // The boundaries are an output of the constraint plan and not an input of this one, hence
        // the two steps. An empty collection is a success that leaves the output empty. The
        // holders close before the work starts.
        CEntityHolderR<CPlanBase> plan(&Database(), constraint);
        boundaries = plan->FindOutputKey(kParamBoundaries);
        CEntityHolderR<CTessCollection> collection(&Database(), boundaries);
        if (collection->GetMembers().IsEmpty())
            return true;
    }
    const double c = GetAngleParameter(ToolCRotation);
    const double b = GetAngleParameter(ToolBRotation);
    const double a = GetAngleParameter(ToolARotation);
    const double tolerance = GetRealParameter(ArcLinearisationTolerance);
    const double height = GetRealParameter(kParamPlanarPatchZHeight);
    // The list is created sorted because Run adds to it with InsertSorted.
    EntityList surfaces(true);
    // The work runs in its own call, where a failure can leave as the
    // plan's exception.
    CPlanarPatch(Database(), boundaries, a, b, c, height, tolerance, surfaces, unit).Run();
    // CreateOutputs makes a single output, the geometry collection, so the front record is the one
    // to fill. If Run throws, this step is not reached and the collection gets no keys from the
    // run.
    if (!surfaces.IsEmpty())
        GetPlan().AddKeysToOutputCollection(
            static_cast<std::int32_t>(GetPlan().Outputs().front().parameterId), surfaces);
    return true;
}

// Run puts its results in the caller's list, which Evaluate reads afterwards.
CPlanarPatch::CPlanarPatch(CEntityDatabase& database, CEntityKey boundaries, double a, double b,
                           double c, double height, double tolerance, EntityList& output,
                           LiveWorkUnit& unit)
    : m_database(database), m_boundaries(boundaries), m_a(a), m_b(b), m_c(c), m_height(height),
      m_tolerance(tolerance), m_output(output), m_unit(unit)
{
}

CEntityKey CPlanarPatch::MakeTransformation()
{
    const CEntityKey key =
        CreateIGES<IGESTransformationMatrix>(m_database, kTypeIGESTransformationMatrix);
    {
        CEntityHolderW<IGESTransformationMatrix> matrix;
        matrix.Attach(&m_database, key);
        // The terms below are the transpose of the usual column-vector matrix of q. For q with z =
        // w = sqrt(0.5), R11 is 0, R12 is 1 and R21 is -1. Keep the signs together when changing
        // one of them.
        const Quaternion q = QuaternionFromEulerAngles({m_a, m_b, m_c});
        const double x = q.x, y = q.y, z = q.z, w = q.w;
        matrix->R11 = 1 - 2 * (y * y + z * z);
        matrix->R12 = 2 * (x * y + z * w);
        matrix->R13 = 2 * (x * z - y * w);
        matrix->R21 = 2 * (x * y - z * w);
        matrix->R22 = 1 - 2 * (x * x + z * z);
        matrix->R23 = 2 * (y * z + x * w);
        matrix->R31 = 2 * (x * z + y * w);
        matrix->R32 = 2 * (y * z - x * w);
        matrix->R33 = 1 - 2 * (x * x + y * y);
        // Without a translation the turn is about the origin, so the patch height is measured
        // along Z before the rotation.
        matrix->T1 = matrix->T2 = matrix->T3 = 0;
        matrix->Update();
    }
    m_database.GetEntityStore().CommitEntity(key);
    return key;
}

// Flattens one boundary loop into x, y points, replacing arcs by chords within the tolerance. It
// returns kNoEntity for a boundary without passes, which Run leaves out, and otherwise uses the
// first pass.
CEntityKey CPlanarPatch::MakeTrimmingCurve(CEntityKey fragKey, bool outer)
{
    MsArray points;
    GridC pass;
    {
        CEntityHolderR<CToolpathFrag> frag(&m_database, fragKey);
        CEntityHolderR<CTessLinearBase> boundary(&m_database, frag->toolpathKey);
        if (boundary->passes.empty())
            return kNoEntity;
        // Points and pass are copied out, so the rest of the work needs no open holder on the
        // boundary.
        points = boundary->points;
        pass = boundary->passes.front();
    }
    const FMsArray view(points);
    FGridC grid(pass);
    // A loop that runs in the named direction is walked backwards. A clockwise outer loop is thus
    // reversed to counterclockwise, and a counterclockwise inner loop to clockwise, so holes run
    // against their outer loop.
    const int expected = outer ? kClockwise : kCounterclockwise;
    const bool backwards = CurveDirection(view, grid) == expected;

    std::vector<double> xs, ys;
    const auto add = [&](double x, double y) {
        xs.push_back(x);
        ys.push_back(y);
    };
    const auto pointAt = [&](std::uint64_t position) {
        const Cxyz<float> p = view.Point(GetGridPoint(grid, position).PointIndex());
        return Cxy<double>{p.x, p.y};
    };
    const std::uint64_t n = grid.count;
    for (std::uint64_t k = 0; k < n; ++k) {
        const std::uint64_t i = backwards ? n - 1 - k : k;
        const CGridVal code = GetGridPoint(grid, i);
        // An arc is stored as start, centre, end, so a centre needs a neighbour on both sides. At
        // the first or last position the point is added like an ordinary one.
        const bool arc = code.IsPlanarArcCentre() && i > 0 && i + 1 < n;
        if (!arc) {
            const Cxy<double> p = pointAt(i);
            add(p.x, p.y);
            continue;
        }
        // The arc as it lies forwards, from the position before its centre
        // to the one after; walked backwards its chords come in reverse, so
        // that both walks give the same points.
        const Cxy<double> centre = pointAt(i);
        const Cxy<double> start = pointAt(i - 1);
        const Cxy<double> end = pointAt(i + 1);
        const ArcSpan2D span{centre.x, centre.y, Length(start - centre), start.x, start.y,
                             end.x,    end.y,    code.Kind() == 4};
        // An arc adds count points, namely count - 1 inner ones and its far end. The near end was
        // written by the step before. The limit is tested before these are stored.
        const int count = span.SegmentCount(m_tolerance);
        // A tolerance far below the arcs' size would fill memory with chords.
        if (xs.size() + static_cast<std::uint64_t>(count) > kMaxTrimmingCurvePoints)
            throw CPlanAbortException(kMsgPlanarPatchTooManyPoints);
        // With count 4 the forward walk adds the points at 1/4, 2/4 and 3/4 of the arc, and the
        // backward walk those at 3/4, 2/4 and 1/4. With count 1 just the far end follows.
        for (int j = 1; j < count; ++j) {
            const int step = backwards ? count - j : j;
            const Cxy<double> p = span.PointAtParameter(static_cast<double>(step) / count);
            add(p.x, p.y);
        }
        const Cxy<double> far = backwards ? start : end;
        add(far.x, far.y);
        // For positions P0, centre C1, P2, P3 the forward walk writes P0, the chords and P2 at k =
        // 1, then goes on with P3. Without the extra step P2 would be written twice.
        ++k;  // the far end is written
    }

    const CEntityKey key = CreateIGES<IGESCopiousData>(m_database, kTypeIGESCopiousData);
    {
        CEntityHolderW<IGESCopiousData> curve;
        curve.Attach(&m_database, key);
        // In IGES copious data, IP 1 means x, y pairs that share the one Z value in ZT.
        curve->IP = 1;
        curve->ZT = m_height;
        // The count must be taken before the vectors are moved from in the next two lines.
        curve->N = static_cast<std::int32_t>(xs.size());
        curve->X = std::move(xs);
        curve->Y = std::move(ys);
        NameEntity(*curve.Get(), kTrimmingCurveName);
    }
    m_database.GetEntityStore().CommitEntity(key);
    return key;
}

void CPlanarPatch::Run()
{
    // With all three angles at exactly 0 no matrix is made, and the surfaces carry kNoEntity as
    // their transform. Otherwise one matrix serves every patch.
    const bool rotated = m_a != 0 || m_b != 0 || m_c != 0;
    const CEntityKey transformation = rotated ? MakeTransformation() : kNoEntity;

    EvaluatorHolder<EvaToolBoxBoundaries> boxSet;
    {
        // The loops are boxed with the identity rotation; the tool angles enter through the matrix
        // on the finished surfaces.
        Quaternion orientation{0, 0, 0, 1};
        boxSet.Assign(CreateEvaluator(m_database, m_boundaries, orientation, 0));
    }
    // The pockets' scans name the loops by the identifiers the cells keep.
    boxSet->storeColors = true;
    boxSet->includeAll = true;
    boxSet->BuildToolBoxSetRoundEverything(true, kPocketCellSize, kPocketCellMargin);
    PocketList pockets;
    {
        const CFragSetPocketMeasures measures(*boxSet.Get());
        CFindPockets(measures, pockets).FindPockets();
    }
    // Removing empty pockets first keeps n, the progress steps and the parallel vectors below in
    // line with the pockets that have loops.
    std::erase_if(pockets, [](const std::vector<std::uint64_t>& loops) { return loops.empty(); });
    const std::size_t n = pockets.size();
    if (n == 0)
        return;
    // Each of the four stages covers a quarter. With 4 pockets, k = 1 and base 0.5 the value is
    // 2/4 * 0.25 + 0.5 = 0.625.
    const auto progress = [&](std::size_t k, double base) {
        m_unit.SetProgress(static_cast<float>(static_cast<double>(k + 1) / n * 0.25 + base));
    };

    std::vector<std::vector<CEntityKey>> curves(n);
    for (std::size_t k = 0; k < n; ++k) {
        // A pocket lists indices into the box set's frags. Its first loop is treated as the outer
        // one and the others as holes, which decides the direction each curve is given.
        for (std::size_t h = 0; h < pockets[k].size(); ++h) {
            const CEntityKey frag = boxSet->frags.at(pockets[k][h]).frag->GetEntityKey();
            const CEntityKey curve = MakeTrimmingCurve(frag, h == 0);
            if (curve != kNoEntity)
                curves[k].push_back(curve);
        }
        progress(k, 0);
    }

    std::vector<CEntityKey> planes(n, kNoEntity);
    for (std::size_t k = 0; k < n; ++k) {
        planes[k] = CreateIGES<IGESPlane>(m_database, kTypeIGESPlane);
        {
            CEntityHolderW<IGESPlane> plane;
            plane.Attach(&m_database, planes[k]);
            // The coefficients state 0x + 0y + 1z = height, and the normal and plane point
            // describe the same plane, so a change of height or tilt has to be made in both.
            plane->coefficientA = 0;
            plane->coefficientB = 0;
            plane->coefficientC = 1;
            plane->coefficientD = m_height;
            plane->normal = {0, 0, 1};
            plane->frameU = {0, -1, 0};
            plane->frameV = {-1, 0, 0};
            plane->planePoint = {0, 0, m_height};
            NameEntity(*plane.Get(), kPatchName);
        }
        m_database.GetEntityStore().CommitEntity(planes[k]);
        progress(k, 0.25);
    }

    std::vector<std::vector<CEntityKey>> onSurface(n);
    for (std::size_t k = 0; k < n; ++k) {
        for (const CEntityKey curve : curves[k]) {
            const CEntityKey key = CreateIGES<IGESCurveonaParametricSurface>(
                m_database, kTypeIGESCurveonaParametricSurface);
            {
                CEntityHolderW<IGESCurveonaParametricSurface> made;
                made.Attach(&m_database, key);
                made->creation = 1;
                made->surfaceKey = planes[k];
                // Just the model space curve is supplied, so the parameter curve stays empty and
                // preference 2 names the model curve as the one to use.
                made->parameterCurveKey = kNoEntity;
                made->modelCurveKey = curve;
                made->preference = 2;
            }
            m_database.GetEntityStore().CommitEntity(key);
            onSurface[k].push_back(key);
        }
        progress(k, 0.5);
    }

    for (std::size_t k = 0; k < n; ++k) {
        // A pocket that gave no curves gets no surface. The skip is also needed because front()
        // and size() - 1 below require at least one key.
        if (onSurface[k].empty())
            continue;
        const CEntityKey key =
            CreateIGES<IGESTrimmedParametricSurface>(m_database, kTypeIGESTrimmedParametricSurface);
        {
            CEntityHolderW<IGESTrimmedParametricSurface> surface;
            surface.Attach(&m_database, key);
            surface->SurfaceKey = planes[k];
            // Flag 1 says that the outer boundary is a curve of its own and not the edge of the
            // surface. With three keys the first is the outer boundary and InnerBoundaryCount is
            // 2.
            surface->OuterBoundaryFlag = 1;
            surface->InnerBoundaryCount = static_cast<std::int32_t>(onSurface[k].size() - 1);
            surface->OuterBoundaryKey = onSurface[k].front();
            surface->InnerBoundaryKeys.assign(onSurface[k].begin() + 1, onSurface[k].end());
            surface->SetTransformKey(transformation);
            NameEntity(*surface.Get(), kPatchName);
        }
        m_database.GetEntityStore().CommitEntity(key);
        // The plan's output lists the trimmed surfaces alone; planes and curves are reached
        // through the keys stored in them.
        m_output.InsertSorted(key);
        progress(k, 0.75);
    }
}

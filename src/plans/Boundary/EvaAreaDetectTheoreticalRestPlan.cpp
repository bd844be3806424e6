/*
 * Detects the areas that a larger reference tool would leave, without needing toolpaths of that
 * tool. It builds a pencil net for the reference cutter, writes the net's chains as temporary
 * passes and turns them into the reference box set, then makes fillet surfaces from the same net
 * as check surfaces. After that the shared DetectAreas scans against both, and the temporary
 * passes are erased. When the input is a pencil passes plan, contacts are filtered further by
 * their distance from those passes, with the last hit remembered between calls.
 */
#include "plans/Boundary/EvaAreaDetectTheoreticalRestPlan.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "Core/EntityTypeNumbers.h"
#include "Core/LiveWorkUnit.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Database/EntityStore.h"
#include "Display/EvaToolpathFrag.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Machining/BoxSet/EvaBoxSet.h"
#include "Machining/ToolBoxSet/SampleSpacing.h"
#include "Machining/ToolBoxSet/ToolBoxSet.h"
#include "Machining/Tools/ToolGeometry.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessCollections.h"
#include "Tessellation/TessSurfaceCollection.h"
#include "Tessellation/TessToolpathCollections.h"
#include "Tessellation/TessToolpathKinds.h"
#include "Tessellation/TessWorkPlane.h"
#include "plans/Boundary/AreaDetectionMessages.h"
#include "plans/Framework/Machining/EvaPencilNetPlan.h"
#include "plans/Framework/PlanBase.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"

using namespace MachParam;

namespace {
constexpr std::int32_t kOutputMachiningPasses = 6832;
// The box sets reach out by the pencil weave's cells and this share more.
constexpr float kPencilCellReach = 1.3f;
// The reference set's cells: size, and the clearance beyond both cutters
// and the heights (mm).
constexpr float kReferenceCellSize = 10.0f;
constexpr float kReferenceClearance = 0.1f;
constexpr float kReferenceHeightMargin = 10.0f;
// The fillet set reaches past the scan by this much more than the cutter
// and the cells need (mm).
constexpr double kFilletMargin = 0.1;
// The tag the reference toolpaths are written with.
constexpr std::int32_t kReferenceToolpathTag = 1000;
// A nearest place this close to a frag's end is that end (mm).
constexpr double kEndPointTolerance = 1e-6;
// FlatSensitivityAngle and MinContactPointSlotLimit at -1 are off.
constexpr double kOff = -1.0;
constexpr Quaternion kIdentity{0, 0, 0, 1};
}  // namespace

EvaAreaDetectTheoreticalRestPlan::EvaAreaDetectTheoreticalRestPlan(CEntityDatabase& database,
                                                                   CEntityKey planKey)
    : EvaAreaDetectRestPlan(database, planKey)
{
    // Read before the early return below, though it takes effect only once m_pencilInput is set.
    m_wantNearPencil = GetBoolParameter(WppHorizAreasReq);
    CEntityKey input = kNoEntity;
    TryGetEntityKeyParameter(MachiningPassesIn, input);
    // Input of another type, or none, leaves m_pencilInput false, and RejectedByPencilPasses then
    // rejects nothing.
    if (input == kNoEntity || Database().GetEntityStore().GetEntityType(input) !=
                                  static_cast<std::int32_t>(kTypePencilPassesPlan))
        return;
    CEntityKey passes = kNoEntity;
    {
        CEntityHolderR<CPlanBase> plan(GetDatabase(), input);
        passes = plan->FindOutputKey(kOutputMachiningPasses);
    }
    {
        // The keys alone are collected here. The passes themselves are loaded by the first
        // IsNearPencilPass call that needs them.
        CEntityHolderR<CMachiningPassesCollection> collection(GetDatabase(), passes);
        for (const CEntityKey key : collection->GetMembers().Elements())
            m_pencilPassKeys.Add(key);
    }
    m_pencilInput = true;
    m_toolCornerRadius = GetRealParameter(ToolCornerRadius);
    m_referenceCornerRadius = GetRealParameter(RestReferenceToolCornerRadius);
}

EvaAreaDetectTheoreticalRestPlan::~EvaAreaDetectTheoreticalRestPlan()
{
    // Covers a run that ended in an exception before its own cleanup. After a completed run the
    // list is already empty and nothing is erased twice.
    EraseTemporaries();
}

void EvaAreaDetectTheoreticalRestPlan::EraseTemporaries()
{
    // The reference passes served this run's judgement only: nothing else
    // may read them, and a rerun must not pile them up. Their box set goes
    // first, as it reads them.
    referenceBoxSets.clear();
    if (!m_temporaries.IsEmpty())
        Database().GetEntityStore().EraseEntities(m_temporaries.Elements());
    m_temporaries.Clear();
}

bool EvaAreaDetectTheoreticalRestPlan::Evaluate(LiveWorkUnit* workUnit)
{
    // Tested before any box set is built or temporary entity written, so a refusal leaves nothing
    // to clean up.
    if (!PencilNetCanBeBuilt(*this))
        return false;
    LiveWorkUnit detached;
    LiveWorkUnit& unit = workUnit ? *workUnit : detached;
    {
        LiveWorkUnit preparation(unit, 0.1f);
        // Cells of 2 mm give 2.6 mm here. PrepareBoxSets doubles the value, so the surfaces are
        // gathered 5.2 mm further out and the net finds them beyond the boundaries.
        PrepareBoxSets(static_cast<double>(kPencilCellReach) *
                           GetRealParameter(PencilBigCellResolution),
                       preparation);
    }
    {
        LiveWorkUnit references(unit, 0.6f);
        // Must run between the two neighbouring steps: the net is built over the prepared
        // surfaces, and DetectAreas reads the reference sets, the cutters and the check surfaces
        // that are set here.
        BuildTheoreticalReferences(references);
    }
    {
        LiveWorkUnit detection(unit, 1.0f);
        DetectAreas(detection);
    }
    EraseTemporaries();
    return true;
}

void EvaAreaDetectTheoreticalRestPlan::BuildTheoreticalReferences(LiveWorkUnit& unit)
{
    WarnOfCoarseTriangulation();
    const double referenceShaft = GetRealParameter(RestReferenceToolShaftRadius);
    const double referenceCorner = GetRealParameter(RestReferenceToolCornerRadius);
    // The warning needs both radii to be no larger than the tool's. A reference of 6 with corner 1
    // against a tool of 5 with corner 1 passes silently, and an equal pair is reported. The run
    // continues either way.
    if (referenceShaft <= GetRealParameter(ToolShaftRadius) &&
        referenceCorner <= GetRealParameter(ToolCornerRadius)) {
        CString text;
        LoadMessageText(text, kMsgReferenceCutterSmaller);
        CLogFilePtr(kLogWarning, GetDatabase()).AppendString(text);
    }

    const double thicknessZ = GetToolThicknessZ();
    // Two stages of the reference cutter are kept: c1 includes the over-thickness, and c2 adds the
    // tool's Z thickness to that. The weave and the recorded tool use c1, while positioning and
    // probing use c2.
    CCutter c1;
    c1.InitFromRadii(referenceShaft, referenceCorner);
    c1.InitOffset(c1, 0, GetRealParameter(RestReferenceToolOverThickness), 0);
    CCutter c2;
    c2.InitOffset(c1, 0, thicknessZ, 0);
    positioningCutter = c2;
    probeCutter = c2;
    const double bulge = GetRealParameter(FlatBulgeFac);
    // The slope constants go on after both copies were made, so probeCutter stays without them.
    if (bulge != 0)
        positioningCutter.SetSlopeConstants(bulge);

    auto net = std::make_unique<FullPencilNet>();
    net->BuildWeave(static_cast<float>(GetRealParameter(PencilBigCellResolution)),
                    static_cast<float>(c1.radius), *this, 0.0, -1.0);
    const double angle = GetRealParameter(FlatSensitivityAngle);
    // The angle is converted from degrees to radians, except for the off value, which has to
    // arrive unchanged: 90 becomes 1.5708, but converting -1 would give about -0.01745 and no
    // longer mean off. This test samples with the reference's positioning cutter.
    SampleSpacingTest biTangent(GetRealParameter(PencilBiTangentMinHorizontalChange),
                                GetRealParameter(PencilCellResolution),
                                GetRealParameter(PencilBiTangentMaxContactPointChordChange),
                                GetRealParameter(PencilBiTangentMaxVerticalStepforward),
                                positioningCutter, angle == kOff ? kOff : angle * M_PI / 180.0,
                                GetRealParameter(MinContactPointSlotLimit));
    const SStepControl limits = ReadStepControl();
    // The spacing along the paths is judged with the plan's own cutter, with the angle and slot
    // tests off. The cusp limit is not a constructor argument and is set afterwards.
    SampleSpacingTest step(limits.minHorizontalChange, limits.maxHorizontalChange,
                           limits.contactPointChordChange, limits.maxVerticalChange, cutter, kOff,
                           kOff);
    step.cuspLimit = limits.machTolerance;
    {
        LiveWorkUnit build(unit, 0.9f);
        net->Build(biTangent, step, build);
    }

    // Taken from c1, so the recorded tool includes the over-thickness. The Z thickness is passed
    // to Init as a value of its own.
    const double R = c1.radius;
    const double r = c1.cornerRadius;
    RealList body;
    for (const double value : {2 * R, 0.0, 2 * R, 0.0})
        body.Add(value);
    CToolGeometry tool;
    tool.Init(r, 2 * R, 0.0, R, r, body, RealList(), GetRealParameter(ToolThicknessXY), thicknessZ,
              0.0);
    CEntityKey passes = kNoEntity;
    {
        // The tool and the rotations are recorded on the collection so that the box set built from
        // it later can tell which cutter made the passes and along which axis. Creating the entity
        // fills in the key, which the code below relies on.
        CEntityHolderW<CTessBoundaryCollection> collection(
            &Database(), static_cast<std::uint32_t>(kTypeMachiningPassesCollection), passes);
        collection->toolGeometry = tool;
        collection->toolMode = CTessBoundaryCollection::kModeToolRecorded;
        collection->aRotation = GetAngleParameter(ToolARotation);
        collection->bRotation = GetAngleParameter(ToolBRotation);
        collection->cRotation = GetAngleParameter(ToolCRotation);
    }
    // Listed as soon as it exists, so the destructor can still erase it if a later step throws.
    // The toolpaths and frags are listed in the same way.
    m_temporaries.Add(passes);
    m_referencePasses = 0;
    // Each chain is written through a freshly initialised pipe, so no state carries over from the
    // chain before it.
    for (PencilChain& chain : net->chains) {
        thinToolpath.Init(thinSettings, CPipeThinSettings{0, 0.0, 0.0, 0.0, 0.0, false, 1.0, 0.0});
        net->WritePencilPaths(thinToolpath, chain, static_cast<float>(thicknessZ), step, true);
        CEntityKey toolpath = kNoEntity;
        EntityList frags;
        LiveWorkUnit root;
        thinToolpath.WriteToolpath(toolpath, Database(), frags, nullptr, kTypeTessToolpathMill,
                                   root, kReferenceToolpathTag);
        // A chain can end without a toolpath. It then adds no frags and is not counted in
        // m_referencePasses.
        if (toolpath == kNoEntity)
            continue;
        m_temporaries.Add(toolpath);
        m_temporaries.Unite(frags);
        // The collection is opened anew for this chain's frags and closed again before the next
        // chain is written.
        CEntityHolderW<CTessBoundaryCollection> collection;
        collection.Attach(&Database(), passes);
        for (const CEntityKey frag : frags.Elements())
            collection->AddKey(frag);
        ++m_referencePasses;
    }
    // The evaluator factory builds the reference set from the store.
    Database().GetEntityStore().CommitEntity(passes);
    CLogFilePtr(kLogInformation | kLogReportCategory, GetDatabase())
        .AppendText("pencil chains ")
        .AppendInt(m_referencePasses);

    EvaluatorHolder<ToolBoxSet> holder;
    {
        Quaternion identity = kIdentity;
        holder.Assign(CreateEvaluator(Database(), passes, identity, 0));
    }
    referenceBoxSets.push_back(holder);
    ToolBoxSet& reference = *holder.Get();
    // The Z thickness is added because the passes were written with it. A depth of 0.05 and a
    // thickness of 0.3 make 0.35, recorded below as a radial offset of -0.35.
    const double depth = GetRealParameter(RestMinMaterialDepth) + thicknessZ;
    CCutter grown;
    grown.InitOffset(reference.cutter, 0, depth, 0);
    reference.cutter = grown;
    reference.cutterRadialOffset = static_cast<float>(-depth);
    // DetectAreas looks at this cutter's kind to decide whether referenceBoxSets goes to the scan,
    // so it has to be set before detection.
    referenceCutter.InitOffset(c2, 0, GetRealParameter(RestReferenceToolOverOffset), 0);

    const ToolBoxSet& boundaries = BoundaryToolBoxSet();
    // Without any pass the reference has no region: nothing to lay out.
    if (reference.region.count != 0) {
        const FloatBox& region = boundaries.region;
        const FloatBox& model = Surfaces().GetExtents();
        const FloatBox& own = reference.region;
        const auto h = static_cast<float>(cutter.radius + grown.radius + kReferenceClearance);
        // The heights span both the model and the passes: a model from -5 to 40 and passes from 0
        // to 50 give -15 to 60. The passes alone might not reach as far as the surfaces do.
        const float low = std::min(model.zmin, own.zmin) - kReferenceHeightMargin;
        const float high = std::max(model.zmax, own.zmax) + kReferenceHeightMargin;
        reference.BuildCells({region.xmin - h, region.xmax + h}, {region.ymin - h, region.ymax + h},
                             {low, high}, kReferenceCellSize, false, kIdentity);
    }

    CEntityKey workPlane = kNoEntity;
    {
        CEntityHolderW<CTessWorkPlane> plane(&Database(), kTypeTessWorkPlane, workPlane);
        plane->SetTransform(CWorkPlaneTransform(), 1);
    }
    // Committed before the fillets are made, since they are given this plane's key.
    Database().GetEntityStore().CommitEntity(workPlane);

    EntityList fillets(true);
    // The last use of the net. It needs the reference set with its grown cutter and cells, so it
    // cannot move above that block.
    net->CreateFilletEntities(
        fillets, Database(), BoundaryToolBoxSet(), GetIntParameter(FilletNumberOfFacets),
        GetRealParameter(FilletEpsilonInterior), &biTangent, GetRealParameter(FilletThinTol),
        kIdentity, GetRealParameter(TheoreticalRestAreaFilletThreshold), bulge, reference,
        workPlane);
    {
        CEntityHolderW<CTessSurfaceCollection> collection(
            &Database(), static_cast<std::uint32_t>(kTypeTessSurfaceCollection),
            m_filletCollection);
        collection->AddKeys(fillets);
    }
    // The evaluator below is created from the stored collection, so the collection has to be
    // committed first.
    Database().GetEntityStore().CommitEntity(m_filletCollection);

    {
        Quaternion identity = kIdentity;
        // The fillets take the place that protected surfaces have in the cutter contact kind.
        checkSurfaces.Assign(CreateEvaluator(Database(), m_filletCollection, identity, 0));
    }
    EvaBoxSet& check = *checkSurfaces.Get();
    // The fillets are tested with the plan's own cutter, not with the larger reference cutter that
    // probeCutter holds.
    check.SetCutter(check.baseZ, cutter.radius, cutter.cornerRadius);
    // Without any fillets there are no extents to prepare cells over.
    if (!check.IsEmpty()) {
        const double profileRadius =
            cutter.profile.empty() ? cutter.radius : cutter.profile.back().radius;
        // The reference radius R is the one doubled here, not the cutter's. With a tolerance of
        // 0.01, a plain cutter of radius 3, a resolution of 0.1, R of 5.2 and a box width of 1,
        // this is 0.01 + 3 + 0.2 + 10.4 + 2 + 0.1 = 15.71 mm.
        const double margin = GetRealParameter(MachFibreEndpointTolerance) + profileRadius +
                              2 * GetRealParameter(MachWeaveResolution) + 2 * R +
                              2 * GetRealParameter(SurfaceBoxWidth) + kFilletMargin;
        LiveWorkUnit preparation(unit, 1.0f);
        check.PrepareForPlan(*this, check.GetExtents(), static_cast<float>(margin), false,
                             preparation);
    }
    net.reset();
}

bool EvaAreaDetectTheoreticalRestPlan::RejectedByPencilPasses(const SCutterLocation& location)
{
    if (!m_pencilInput)
        return false;
    // The tip is raised by the Z thickness so that it is compared at the height used for the
    // stored passes.
    const Cxyz<double> point{location.tip.x, location.tip.y, location.tip.z + GetToolThicknessZ()};
    // The inequality serves both modes: when areas near the passes are wanted a distant point is
    // rejected, and otherwise a near one is.
    return IsNearPencilPass(point) != m_wantNearPencil;
}

// Searches the passes for one closer to the point than a limit set by the two corner radii. A
// nearest place inside a pass settles it, while a nearest place at a pass's end needs a second
// pass meeting there. The search begins at the pass remembered from the previous call, because
// successive points tend to lie close together.
bool EvaAreaDetectTheoreticalRestPlan::IsNearPencilPass(const Cxyz<double>& point)
{
    // No pass is near anything: with none, "near everywhere" would reject
    // every point by default.
    const std::size_t count = m_pencilPassKeys.Size();
    // Written as a negation so that NaN is refused along with zero and negative radii. It also
    // protects the division by a below.
    if (count == 0 || !(m_referenceCornerRadius > 0))
        return false;
    // Loaded once and kept for later points, in the order of the keys, so that an index into one
    // list fits the other.
    if (m_pencilFrags.empty()) {
        m_pencilFrags.reserve(count);
        for (const CEntityKey key : m_pencilPassKeys.Elements())
            m_pencilFrags.emplace_back(Database(), key, kIdentity, 0);
    }
    const double a = m_referenceCornerRadius;
    const double b = m_toolCornerRadius;
    // Corner radii of 5 for the reference and 3 for the tool give sqrt(34) * 2 / 5, about 2.33 mm.
    // If the tool's corner is as large as the reference's or larger, the limit is zero or negative
    // and no pass can be near.
    const double limit = std::sqrt(b * b + a * a) * (a - b) / a;

    // Both lines together start the search at the remembered index, or at 0. With 4 passes and a
    // last hit of 2 the order is 2, 3, 0, 1, so each pass is tried once.
    const std::size_t d = m_lastPencilHit == 0 ? count : static_cast<std::size_t>(m_lastPencilHit);
    const std::size_t start = d == count ? 0 : d;
    bool haveEnd = false;
    Cxyz<double> firstEnd;
    for (std::size_t step = 0; step < count; ++step) {
        const std::size_t i = (start + step) % count;
        const EvaToolpathFrag& frag = *m_pencilFrags[i].Get();
        const FragPosition nearest = frag.FindNearestFragPosition(point, false);
        if (nearest.IsUnset())
            continue;
        const Cxyz<double> q = nearest.point;
        const double distance = std::hypot(q.x - point.x, q.y - point.y, q.z - point.z);
        // The negated test also skips a distance that is NaN.
        if (!(distance < limit))
            continue;
        const Cxyz<double> s = frag.GetFragStartPosition().point;
        const Cxyz<double> e = frag.GetFragEndPosition().point;
        const auto apart = [](const Cxyz<double>& u, const Cxyz<double>& v) {
            return std::hypot(u.x - v.x, u.y - v.y, u.z - v.z);
        };
        // A nearest place strictly inside the pass means that the point lies beside it. At an end,
        // the point may just as well lie beyond the pass, so that alone does not count.
        const bool interior =
            apart(q, s) >= kEndPointTolerance && apart(q, e) >= kEndPointTolerance;
        bool near = interior;
        if (!interior) {
            // The first end found is kept, and a later one must coincide with it. If one pass ends
            // at (10, 0, 0) and the next starts there, a point beside the joint is near, whereas a
            // single free end leaves it not near.
            if (!haveEnd) {
                haveEnd = true;
                firstEnd = q;
            } else if (apart(q, firstEnd) < kEndPointTolerance) {
                near = true;
            }
        }
        if (near) {
            m_lastPencilHit = i;
            return true;
        }
    }
    // A miss remembers the index tried last, where the next search then begins: start 2 of 4
    // leaves 1, and start 0 leaves 3.
    m_lastPencilHit = (start + count - 1) % count;
    return false;
}

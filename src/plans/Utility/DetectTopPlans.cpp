/*
 * Picks out of a source plan's geometry the surfaces, curves and points that stand on their own.
 * Three tables say, per entity type, which family judges it, when the keys it refers to count, and
 * which list it joins. Classify applies a table to one entity and Judge reads the entity's own
 * status. Each Evaluate first visits all members, then takes referenced entities out of the
 * candidates, filters by level and replaces the outputs. That order matters, because an entity may
 * be referred to by one that comes later.
 */
#include "plans/Utility/DetectTopPlans.h"

#include <algorithm>
#include <span>

#include "Core/EntityTypeNumbers.h"
#include "Core/Exceptions.h"
#include "Core/LiveWorkUnit.h"
#include "Core/LogFile.h"
#include "Core/Messages.h"
#include "DETKGeometry/DETKBase.h"
#include "Database/EntityArchive.h"
#include "Database/EntityAttributes.h"
#include "Database/EntityDatabase.h"
#include "Database/DatabaseFactory.h"
#include "IGES/IGESBase.h"
#include "IGES/IGESSubfigures.h"
#include "Kavrel/KVBase.h"
#include "MarlstoneGeometry/MarlstoneEntities.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/EntityCollection.h"
#include "Tessellation/TessGeometryBase.h"
#include "plans/Framework/PlanArchive.h"
#include "plans/Framework/PlanWords.h"

namespace {
// Names the source plan's geometry output, and also the single output of the curve, surface and
// point plans below.
constexpr std::int32_t kParamLoaderGeometry = 6806;

const CMacroType kBool{MACRO_FLAG_SINGLET, MACRO_TYPE_BOOL};
const CMacroType kIntList{0, MACRO_TYPE_INT};

// The families whose entities the tables tell apart: each judges "shown and
// independent" from words of its own.
enum class EFamily : std::uint8_t
{
    kIGES,
    kNative,
    kKernel,
    kCatia,
    kParasolid,
    kTess,
    kVDA
};

// Which keys an entity marks as referenced, and when.
enum class ERefs : std::uint8_t
{
    // With kAlways even a hidden owner claims its parts, so the base of a hidden trimmed surface
    // does not turn up as a surface of its own. With kIfPassing an owner that fails the test
    // releases them. The last kind counts a single key, the one GetKeyAddress points to, in place
    // of the full set.
    kNoRefs,
    kAlways,
    kIfPassing,
    kKeyAddressAlways
};

// Where an entity goes when it passes.
enum class ETarget : std::uint8_t
{
    // A row with kNowhere is there for its references alone: the entity is never listed from that
    // table. A row with kWarn only leads to a log line.
    kNowhere,
    kUntrimmed,
    kTrimmed,
    kCurve,
    kPoint,
    kWarn
};

struct SRow
{
    // The type is the lookup key and should occur once per table, as FindRow stops at the first
    // match. The same type may stand in several tables with different rules.
    std::int32_t type;
    EFamily family;
    ERefs refs;
    ETarget target;
};

using enum EFamily;
using enum ERefs;
using enum ETarget;

// The target decides more than the list: untrimmed entries are dropped when another entity refers
// to them, while trimmed ones stay. A type moved from one target to the other therefore changes
// when it is reported.
constexpr SRow kSurfaceRows[] = {
    {kTypeIGESPlane, kIGES, kNoRefs, kUntrimmed},
    {kTypeIGESParametricSplineSurface, kIGES, kNoRefs, kUntrimmed},
    {kTypeIGESRuledSurface, kIGES, kNoRefs, kUntrimmed},
    {kTypeIGESSurfaceofRevolution, kIGES, kNoRefs, kUntrimmed},
    {kTypeIGESTabulatedCylinder, kIGES, kNoRefs, kUntrimmed},
    {kTypeIGESRationalBSplineSurface, kIGES, kNoRefs, kUntrimmed},
    {kTypeIGESSphere, kIGES, kNoRefs, kUntrimmed},
    {kTypeIGESPlaneSurface, kIGES, kNoRefs, kUntrimmed},
    {kTypeIGESRightCircularCylindricalSurface, kIGES, kNoRefs, kUntrimmed},
    {kTypeIGESRightCircularConicalSurface, kIGES, kNoRefs, kUntrimmed},
    {kTypeIGESSphericalSurface, kIGES, kNoRefs, kUntrimmed},
    {kTypeIGESToroidalSurface, kIGES, kNoRefs, kUntrimmed},
    {kTypeIGESOffsetSurface, kIGES, kKeyAddressAlways, kUntrimmed},
    {kTypeIGESBoundedSurface, kIGES, kAlways, kTrimmed},
    {kTypeIGESTrimmedParametricSurface, kIGES, kAlways, kTrimmed},
    {kTypeIGESFace, kIGES, kAlways, kTrimmed},
    {kTypeKVPolysurf, kNative, kAlways, kUntrimmed},
    {kTypeKVPlane, kNative, kAlways, kUntrimmed},
    {kTypeKVCylinder, kNative, kAlways, kUntrimmed},
    {kTypeKVCone, kNative, kAlways, kUntrimmed},
    {kTypeKVSphere, kNative, kAlways, kUntrimmed},
    {kTypeKVRevsurf, kNative, kAlways, kUntrimmed},
    {kTypeKVRulsurf, kNative, kAlways, kUntrimmed},
    {kTypeKVNurbSurface, kNative, kAlways, kUntrimmed},
    {kTypeKVTrimmedSurface, kNative, kAlways, kTrimmed},
    {kTypeMarlstoneFace, kKernel, kAlways, kTrimmed},
    {kTypeMarlstoneBSplineSurface, kKernel, kAlways, kUntrimmed},
    {kTypeMarlstonePlane, kKernel, kAlways, kUntrimmed},
    {kTypeMarlstoneCylinder, kKernel, kAlways, kUntrimmed},
    {kTypeMarlstoneCone, kKernel, kAlways, kUntrimmed},
    {kTypeDETKCurveBoundedSurface, kCatia, kAlways, kTrimmed},
    {kTypeDETKGenericFace, kCatia, kAlways, kTrimmed},
    {kTypeDETKParametricSurface, kCatia, kAlways, kUntrimmed},
    {kTypeDETKParametricPatch, kCatia, kAlways, kUntrimmed},
    {kTypeDETKUniformSurface, kCatia, kAlways, kUntrimmed},
    {kTypeDETKOffsetSurface, kCatia, kAlways, kUntrimmed},
    {kTypeDETKSurfaceOfLinearExtrusion, kCatia, kAlways, kUntrimmed},
    {kTypeDETKSurfaceOfRevolution, kCatia, kAlways, kUntrimmed},
    {kTypeDETKRectangularTrimmedSurface, kCatia, kAlways, kUntrimmed},
    {kTypeDETKBSplineSurfaceWithKnots, kCatia, kAlways, kUntrimmed},
    {kTypeDETKRationalBSplineSurfaceWithKnots, kCatia, kAlways, kUntrimmed},
    {kTypeDETKRuledSurface, kCatia, kAlways, kUntrimmed},
    {kTypePKTrimmedSurface, kParasolid, kAlways, kTrimmed},
    {kTypeTessUntrimmedSurface, kTess, kNoRefs, kUntrimmed},
    {kTypeTessTrimmedSurface, kTess, kNoRefs, kUntrimmed},
    {kTypeTessStereoLithographySurface, kTess, kNoRefs, kUntrimmed},
    {kTypeTessRawSurface, kTess, kNoRefs, kUntrimmed},
    {kTypeTessBadTrimmedSurface, kTess, kNoRefs, kUntrimmed},
    {kTypeTessUnparametrizedUntrimmedSurfQuad, kTess, kNoRefs, kUntrimmed},
    {kTypeTessUnparametrizedUntrimmedSurfTria, kTess, kNoRefs, kUntrimmed},
    {kTypeTriangulatedSurface, kTess, kNoRefs, kUntrimmed},
    {kTypeBadTriangulatedSurface, kTess, kNoRefs, kUntrimmed},
    {kTypeVDASurface, kVDA, kNoRefs, kUntrimmed},
    {kTypeVDABoundedSurface, kVDA, kKeyAddressAlways, kTrimmed},
};

// Surfaces appear here with kNowhere so that the curves they are built on or bounded by are not
// reported as free curves. For the IGES surfaces this holds only while the surface itself passes:
// a hidden IGES face with hidden geometry left out does not claim its boundary curves.
constexpr SRow kCurveRows[] = {
    {kTypeIGESCircularArc, kIGES, kNoRefs, kCurve},
    {kTypeIGESConicArc, kIGES, kNoRefs, kCurve},
    {kTypeIGESCopiousData, kIGES, kNoRefs, kCurve},
    {kTypeIGESLine, kIGES, kNoRefs, kCurve},
    {kTypeIGESParametricSplineCurve, kIGES, kNoRefs, kCurve},
    {kTypeIGESRationalBSplineCurve, kIGES, kNoRefs, kCurve},
    {kTypeIGESCompositeCurve, kIGES, kIfPassing, kCurve},
    {kTypeIGESOffsetCurve, kIGES, kIfPassing, kCurve},
    {kTypeIGESCurveonaParametricSurface, kIGES, kIfPassing, kCurve},
    {kTypeIGESPlane, kIGES, kIfPassing, kNowhere},
    {kTypeIGESSurfaceofRevolution, kIGES, kIfPassing, kNowhere},
    {kTypeIGESTabulatedCylinder, kIGES, kIfPassing, kNowhere},
    {kTypeIGESBoundedSurface, kIGES, kIfPassing, kNowhere},
    {kTypeIGESTrimmedParametricSurface, kIGES, kIfPassing, kNowhere},
    {kTypeIGESFace, kIGES, kIfPassing, kNowhere},
    {kTypeKVBiarc, kNative, kIfPassing, kCurve},
    {kTypeKVCircle, kNative, kIfPassing, kCurve},
    {kTypeKVLine, kNative, kIfPassing, kCurve},
    {kTypeKVTabcyl, kNative, kIfPassing, kCurve},
    {kTypeKVPCurve, kNative, kIfPassing, kCurve},
    {kTypeKVNurbCurve, kNative, kIfPassing, kCurve},
    {kTypeKVTrimmedSurface, kNative, kAlways, kNowhere},
    {kTypeMarlstoneFace, kKernel, kAlways, kNowhere},
    {kTypeMarlstoneBoundary, kKernel, kAlways, kCurve},
    {kTypeMarlstoneBSplineCurve, kKernel, kAlways, kCurve},
    {kTypeMarlstoneCompositeCurve, kKernel, kAlways, kCurve},
    {kTypeDETKCurveBoundedSurface, kCatia, kAlways, kNowhere},
    {kTypeDETKGenericFace, kCatia, kAlways, kNowhere},
    {kTypeDETKBoundaryCurve, kCatia, kAlways, kCurve},
    {kTypeDETKCompositeCurveSegment, kCatia, kAlways, kCurve},
    {kTypeDETKOuterBoundaryCurve, kCatia, kAlways, kCurve},
    {kTypeDETKQuasiUniformCurve, kCatia, kAlways, kCurve},
    {kTypeDETKLine, kCatia, kAlways, kCurve},
    {kTypeDETKTrimmedCurve, kCatia, kAlways, kCurve},
    {kTypeDETKCompositeCurve, kCatia, kAlways, kCurve},
    {kTypeDETKCircle, kCatia, kAlways, kCurve},
    {kTypeDETKEllipse, kCatia, kAlways, kCurve},
    {kTypeDETKHyperbola, kCatia, kAlways, kCurve},
    {kTypeDETKParabola, kCatia, kAlways, kCurve},
    {kTypeDETKBSplineCurveWithKnots, kCatia, kAlways, kCurve},
    {kTypeDETKPolyline, kCatia, kAlways, kCurve},
    {kTypeDETKBezierCurve, kCatia, kAlways, kCurve},
    {kTypeDETKRationalBSplineCurveWithKnots, kCatia, kAlways, kCurve},
    {kTypeDETKSurfaceCurve, kCatia, kNoRefs, kWarn},
    {kTypeDETKPCurve, kCatia, kNoRefs, kWarn},
    {kTypeDETKSeamCurve, kCatia, kNoRefs, kWarn},
    {kTypeDETKIntersectionCurve, kCatia, kNoRefs, kWarn},
    {kTypeDETKConic, kCatia, kNoRefs, kWarn},
    {kTypeDETKCompositeCurveOnSurface, kCatia, kNoRefs, kWarn},
    {kTypeDETKBSplineCurve, kCatia, kNoRefs, kWarn},
    {kTypeDETKCurveReplica, kCatia, kNoRefs, kWarn},
    {kTypeDETKOffsetCurve2D, kCatia, kNoRefs, kWarn},
    {kTypeDETKUniformCurve, kCatia, kNoRefs, kWarn},
    {kTypeDETKRationalBSplineCurve, kCatia, kNoRefs, kWarn},
    {kTypePKSPCurve, kParasolid, kAlways, kCurve},
    {kTypePKBoundaryLoop, kParasolid, kAlways, kCurve},
    {kTypePKTrimmedSurface, kParasolid, kAlways, kNowhere},
    {kTypeVDACircularArc, kVDA, kNoRefs, kCurve},
    {kTypeVDACurve, kVDA, kNoRefs, kCurve},
    {kTypeVDAClosedCurveSetOnSurface, kVDA, kAlways, kCurve},
    {kTypeVDACurveOnSurface, kVDA, kAlways, kCurve},
    {kTypeVDABoundedSurface, kVDA, kAlways, kNowhere},
};

// Point references come from these rows only, so a point that a curve or surface refers to is not
// removed on that account.
constexpr SRow kPointRows[] = {
    {kTypeIGESPoint, kIGES, kNoRefs, kPoint},
    {kTypeKVPoint, kNative, kIfPassing, kPoint},
    {kTypeDETKCartesianPoint, kCatia, kAlways, kPoint},
    {kTypeVDAPoint, kVDA, kNoRefs, kPoint},
};

// Returns a pointer into the static table, or null for a type the table does not cover, which
// Classify takes as nothing to do.
const SRow* FindRow(std::span<const SRow> rows, std::int32_t type)
{
    const auto found =
        std::ranges::find_if(rows, [type](const SRow& row) { return row.type == type; });
    return found == rows.end() ? nullptr : &*found;
}

// Blank status 0 is shown; a dependency of 0 or 2 is not physical.
bool PassesStatus(std::int32_t blank, std::int32_t dependency, bool includeHidden,
                  bool includeDependent)
{
    // With both flags off, blank 0 and dependency 2 pass, while blank 0 and dependency 1 fail
    // until dependents are included. The two conditions are independent, so a hidden dependent
    // entity needs both flags.
    return (includeDependent || dependency == 0 || dependency == 2) &&
           (includeHidden || blank == 0);
}

// Whether the entity passes its family's test, and the keys it refers to.
struct SJudgement
{
    // Starts as false, so an entity of a family that Judge does not handle would not be listed.
    bool passes = false;
    MSet<CEntityKey> references{kEntityType, false};
};

// Opens the entity as its family's base class, so a row's family must fit its type. References are
// gathered whether or not the entity passes; Classify decides if they count.
SJudgement Judge(CEntityDatabase& database, CEntityKey key, const SRow& row, bool includeHidden,
                 bool includeDependent)
{
    SJudgement judgement;
    // The key-address kind is left out here and handled separately, in the IGES case and in the
    // shared Parasolid and VDA case. The other families do not look at it, so such a row there
    // would yield no references.
    const bool wantRefs = row.refs == kAlways || row.refs == kIfPassing;
    switch (row.family) {
    case kIGES: {
        CEntityHolderR<IGESBase> entity(&database, key);
        judgement.passes = PassesStatus(entity->blankStatus, entity->subordinateSwitch,
                                        includeHidden, includeDependent);
        if (wantRefs)
            entity->GetReferencedKeys(judgement.references);
        if (row.refs == kKeyAddressAlways)
            judgement.references.Add(*entity->GetKeyAddress());
        break;
    }
    case kCatia: {
        CEntityHolderR<CDETKBase> entity(&database, key);
        judgement.passes = PassesStatus(entity->blankedStatus, entity->subordinateFlag,
                                        includeHidden, includeDependent);
        if (wantRefs)
            entity->GetReferencedKeys(judgement.references);
        break;
    }
    case kKernel: {
        CEntityHolderR<CMarlstoneBase> entity(&database, key);
        judgement.passes = PassesStatus(entity->blankStatus, entity->dependencyStatus,
                                        includeHidden, includeDependent);
        if (wantRefs)
            entity->GetReferencedKeys(judgement.references);
        break;
    }
    case kNative: {
        CEntityHolderR<KVBase> entity(&database, key);
        // This family has one word for both questions: an entity that is not top level passes only
        // when hidden geometry is included, and the dependent flag has no effect.
        judgement.passes = includeHidden || entity->topLevel;
        if (wantRefs)
            entity->GetReferencedKeys(judgement.references);
        break;
    }
    case kTess: {
        CEntityHolderR<CTessGeometryBase> entity(&database, key);
        // Tessellated geometry counts as independent when it names no source entity. Neither flag
        // matters, and no references are gathered for this family.
        judgement.passes = entity->sourceKey == kNoEntity;
        break;
    }
    case kParasolid:
    case kVDA: {
        // These families are not tested for status, so their entities pass whatever the flags say.
        // An entity whose row wants no references is not even opened.
        judgement.passes = true;
        if (row.refs == kNoRefs)
            break;
        CEntityHolderR<CGeometryBase> entity(&database, key);
        if (wantRefs)
            entity->GetReferencedKeys(judgement.references);
        if (row.refs == kKeyAddressAlways)
            judgement.references.Add(*entity->GetKeyAddress());
        break;
    }
    }
    return judgement;
}

void AddAll(EntityList& to, const MSet<CEntityKey>& keys)
{
    for (const CEntityKey key : keys.Elements())
        to.Add(key);
}

// One table's classification of one entity. Subfigure instances stand for
// their members: those are judged as if dependent geometry were asked for,
// since every member of an instance is dependent on it.
template <class Place>
void Classify(CEntityDatabase& database, std::span<const SRow> rows, CEntityKey key,
              EntityList& references, bool includeHidden, bool includeDependent, const Place& place)
{
    // The type is looked up in the store without opening the entity, so types outside the table
    // cost little.
    const std::int32_t type = database.GetEntityStore().GetEntityType(key);
    if (type == kTypeIGESSingularSubfigureInstance) {
        // With dependents included, members need no relaxed judgement through their instance. This
        // exit also ends the recursion, because the calls for members below pass true.
        if (includeDependent)
            return;
        std::vector<CEntityKey> members;
        {
            CEntityHolderR<IGESSingularSubfigureInstance> instance(&database, key);
            // The same rule as PassesStatus with dependents left out, applied to the instance
            // itself. An instance with switch 1 is dropped together with its members, and so is a
            // hidden one unless hidden geometry is included.
            if (instance->subordinateSwitch != 0 && instance->subordinateSwitch != 2)
                return;
            if (!includeHidden && instance->blankStatus != 0)
                return;
            // The keys are copied so that the instance is released before its members are opened.
            // Members still have to pass the hidden test on their own.
            members = instance->CloneList.Elements();
        }
        // Members are already expanded, so one level of instances suffices;
        // a member naming an instance again is judged with dependents on and
        // so adds nothing.
        for (const CEntityKey member : members)
            Classify(database, rows, member, references, includeHidden, true, place);
        return;
    }
    const SRow* row = FindRow(rows, type);
    if (!row)
        return;
    // Comes before Judge, so these types are neither opened nor listed and claim no references.
    // Only the curve table has such rows, which is why the text names the curves plan.
    if (row->target == kWarn) {
        CLogFilePtr(kLogWarning | kLogKernelCategory, &database)
            .AppendString("EvaDetectTopCurvesPlan::CheckEntity: need to check entity type " +
                          GetEntityTypeName(type));
        return;
    }
    // From here two results are independent: the references may count although the entity fails,
    // and the entity may pass without being listed.
    SJudgement judgement = Judge(database, key, *row, includeHidden, includeDependent);
    if (row->refs == kAlways || row->refs == kKeyAddressAlways ||
        (row->refs == kIfPassing && judgement.passes))
        AddAll(references, judgement.references);
    // The table's caller supplies place, which turns the target into one of its own lists;
    // kNowhere and kWarn never reach it.
    if (judgement.passes && row->target != kNowhere)
        place(row->target, key);
}
}  // namespace

CDetectTopEntitiesPlan::CDetectTopEntitiesPlan()
    : CDetectTopEntitiesPlan(kTypeDetectTopEntitiesPlan, PlanWords().undocumentedParameter,
                             PlanWords().undocumentedParameter)
{
}

// The derived plans share these parameters and differ in type, in two help texts and in the
// outputs they create.
CDetectTopEntitiesPlan::CDetectTopEntitiesPlan(std::int32_t type, const CString& hiddenHelp,
                                               const CString& levelsHelp)
    : CPlanBase(type)
{
    const SPlanWords& words = PlanWords();
    const CString& yes = words.alwaysTrue;
    DeclareInput(kParamDetectTopEntities, kInputDependent, kNoEntity, false,
                 words.undocumentedParameter);
    // Hidden and dependent geometry are both left out by default.
    DeclareParameter(kParamIncludeHiddenGeometry, kBool, kUnitPlain, "false", yes, yes, hiddenHelp,
                     0);
    DeclareParameter(kParamIncludePhysicallyDependentGeometry, kBool, kUnitPlain, "false", yes, yes,
                     words.undocumentedParameter, 0);
    // The default expression is built with the id of the geometry output, so it looks at the same
    // collection that ReadSource opens.
    DeclareParameter(kParamIncludeGeometryLevels, kIntList, kUnitPlain,
                     "GetLevels(GetCollectionMembers(GetPlanOutput(Entities(), " +
                         std::to_string(kParamLoaderGeometry) + ")))",
                     yes, yes, levelsHelp, 0);
}

void CDetectTopEntitiesPlan::Save(EntityArchive& archive)
{
    // One record layout serves the whole family: the derived plans in this code define no Save or
    // Load here, so a change of version affects them too.
    archive.WriteUInt32(kClassVersion);
    WritePlanToArchive(archive, *this);
}

void CDetectTopEntitiesPlan::Load(EntityArchive& archive)
{
    std::uint32_t version = 0;
    archive.ReadUInt32(version);
    if (version != kClassVersion)
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
    ReadPlanFromArchive(archive, *this);
}

bool CDetectTopEntitiesPlan::CreateOutputs(EvaPlan&)
{
    const CString& help = PlanWords().undocumentedParameter;
    // Creation stops at the first output that fails, and the failure is passed on.
    return CreateOutput(kParamTopSurfaces, kTypeEntityCollection, false, help) &&
           CreateOutput(kParamTopCurves, kTypeEntityCollection, false, help) &&
           CreateOutput(kParamTopPoints, kTypeEntityCollection, false, help);
}

namespace {
const CString kTriangulationHiddenHelp =
    "Include the hidden (display flag is not true) geometry in the triangulation.";
const CString kTriangulationLevelsHelp = "The levels that should be triangulated.";

bool CreateGeometryOutput(CPlanBase& plan)
{
    // The output has the id and type that ReadSource looks for in a source plan, so the result of
    // a curve, surface or point plan can be the input of another plan of this family.
    return plan.CreateOutput(kParamLoaderGeometry, kTypeEntityCollection, false,
                             PlanWords().undocumentedParameter);
}
}  // namespace

CDetectTopCurvesPlan::CDetectTopCurvesPlan()
    : CDetectTopEntitiesPlan(kTypeDetectTopCurvesPlan, kTriangulationHiddenHelp,
                             kTriangulationLevelsHelp)
{
}

bool CDetectTopCurvesPlan::CreateOutputs(EvaPlan&)
{
    // Replaces the three outputs of the base plan by one. Evaluate of the matching evaluator must
    // write to this id and not to the three top-entity ids.
    return CreateGeometryOutput(*this);
}

CDetectTopSurfacesPlan::CDetectTopSurfacesPlan()
    : CDetectTopEntitiesPlan(kTypeDetectTopSurfacesPlan, kTriangulationHiddenHelp,
                             kTriangulationLevelsHelp)
{
}

bool CDetectTopSurfacesPlan::CreateOutputs(EvaPlan&)
{
    return CreateGeometryOutput(*this);
}

CDetectTopPointsPlan::CDetectTopPointsPlan()
    : CDetectTopEntitiesPlan(kTypeDetectTopPointsPlan, PlanWords().undocumentedParameter,
                             PlanWords().undocumentedParameter)
{
}

bool CDetectTopPointsPlan::CreateOutputs(EvaPlan&)
{
    return CreateGeometryOutput(*this);
}

EvaDetectTopEntitiesPlan::EvaDetectTopEntitiesPlan(CEntityDatabase& database, CEntityKey planKey)
    : EvaPlan(database, planKey)
{
}

void EvaDetectTopEntitiesPlan::CheckSurfaceEntity(CEntityKey key, EntityList& references,
                                                  EntityList& untrimmed, EntityList& trimmed,
                                                  bool includeHidden, bool includeDependent)
{
    // Only kTrimmed and kUntrimmed can arrive, since the surface table has no other target.
    // Anything other than kTrimmed would land in the untrimmed list.
    Classify(
        Database(), kSurfaceRows, key, references, includeHidden, includeDependent,
        [&](ETarget target, CEntityKey k) { (target == kTrimmed ? trimmed : untrimmed).Add(k); });
}

void EvaDetectTopEntitiesPlan::CheckCurveEntity(CEntityKey key, EntityList& references,
                                                EntityList& curves, bool includeHidden,
                                                bool includeDependent)
{
    // The target is ignored because kCurve is the only one in the curve table that gets this far.
    Classify(Database(), kCurveRows, key, references, includeHidden, includeDependent,
             [&](ETarget, CEntityKey k) { curves.Add(k); });
}

void EvaDetectTopEntitiesPlan::CheckPointEntity(CEntityKey key, EntityList& references,
                                                EntityList& points, bool includeHidden,
                                                bool includeDependent)
{
    Classify(Database(), kPointRows, key, references, includeHidden, includeDependent,
             [&](ETarget, CEntityKey k) { points.Add(k); });
}

void EvaDetectTopEntitiesPlan::FilterByLevels(const EntityList& input, EntityList& output,
                                              const IntList& levels)
{
    // The output is emptied before the input is read, so the two must be different lists;
    // ApplyLevels passes a temporary for this reason.
    output.Clear();
    const std::vector<int>& wanted = levels.Elements();
    // Binary search is valid only on sorted values, and the levels come in whatever order the
    // parameter gives. Levels 1, 5, 9 are searched by halving, while 9, 1, 5 are scanned in full;
    // both give the same answer.
    const bool sorted = std::ranges::is_sorted(wanted);
    for (const CEntityKey key : input.Elements()) {
        CEntityAttributesHolderR attributes;
        attributes.OpenByKey(&Database(), key, true);
        const int level = attributes->level;
        if (sorted ? std::ranges::binary_search(wanted, level)
                   : std::ranges::find(wanted, level) != wanted.end())
            output.Add(key);
    }
}

EvaDetectTopEntitiesPlan::SSource EvaDetectTopEntitiesPlan::ReadSource()
{
    // Reads the settings and copies the member list, so the source plan and its collection are
    // released before any member is examined.
    SSource source;
    CEntityKey planKey = kNoEntity;
    TryGetEntityKeyParameter(kParamDetectTopEntities, planKey);
    CEntityHolderR<CPlanBase> plan(&Database(), planKey);
    CEntityHolderR<CEntityCollection> geometry(&Database(),
                                               plan->FindOutputKey(kParamLoaderGeometry));
    source.members = geometry->GetMembers();
    source.includeHidden = GetBoolParameter(kParamIncludeHiddenGeometry);
    source.includeDependent = GetBoolParameter(kParamIncludePhysicallyDependentGeometry);
    return source;
}

// Takes the referenced keys out of the candidates, and may be called only when all members have
// been visited. If surface 10 comes before the trimmed surface 20 built on it, 10 is first listed
// as a candidate and goes only here.
void EvaDetectTopEntitiesPlan::Reduce(EntityList& candidates, const EntityList& references)
{
    candidates.SetSorted(true);
    // The references are sorted in a copy because the caller's list is const; the candidates are
    // changed in place and stay sorted.
    EntityList sortedReferences = references;
    sortedReferences.SetSorted(true);
    candidates.Subtract(sortedReferences);
}

void EvaDetectTopEntitiesPlan::ApplyLevels(std::initializer_list<EntityList*> sets)
{
    IntList levels;
    GetIntListParameter(kParamIncludeGeometryLevels, levels);
    // An empty level list means no filter, not that nothing is wanted.
    if (levels.IsEmpty())
        return;
    for (EntityList* set : sets) {
        // Each set is filtered into a fresh list and then replaced, keeping its order. As this
        // runs after Reduce, an entity on an unwanted level has still claimed the parts it refers
        // to.
        EntityList filtered(false);
        FilterByLevels(*set, filtered, levels);
        *set = filtered;
    }
}

void EvaDetectTopEntitiesPlan::WriteOutputs(
    std::initializer_list<std::pair<std::int32_t, const EntityList*>> sets)
{
    // A re-run replaces what the last run found rather than listing it twice.
    for (const auto& [id, set] : sets) {
        // The output is held for writing only while it is cleared; the holder is gone before the
        // keys are added through the plan.
        CEntityHolderW<CEntityCollection> output;
        output.Attach(&Database(), GetPlan().FindOutputKey(id));
        output->Clear();
    }
    // A separate loop, so that all outputs are empty before the first one is filled.
    for (const auto& [id, set] : sets)
        GetPlan().AddKeysToOutputCollection(id, *set);
}

namespace {
// Every member in order, the committed ones through check; progress after each.
template <class Check>
void VisitMembers(CEntityDatabase& database, const EntityList& members, LiveWorkUnit* workUnit,
                  const Check& check)
{
    const std::size_t n = members.Elements().size();
    for (std::size_t i = 0; i < n; ++i) {
        const CEntityKey key = members.Elements()[i];
        // An uncommitted member is passed over but still counts as progress. With four members the
        // reports are 0.25, 0.5, 0.75 and 1, whichever were checked; an empty list reports
        // nothing.
        if (database.GetEntityStore().IsCommitted(key))
            check(key);
        if (workUnit)
            workUnit->SetProgress(static_cast<float>(i + 1) / static_cast<float>(n));
    }
}
}  // namespace

bool EvaDetectTopEntitiesPlan::Evaluate(LiveWorkUnit* workUnit)
{
    const SSource source = ReadSource();
    // Each kind has its own reference list, filled from its own table, so a reference found by the
    // curve table never removes a surface or a point.
    EntityList surfaceRefs(false), untrimmed(false), trimmed(false);
    EntityList curveRefs(false), curves(false), pointRefs(false), points(false);
    // Every member goes through all three checks, because one entity can matter to several tables.
    // A trimmed surface is listed by the first and claims its curves in the second.
    VisitMembers(Database(), source.members, workUnit, [&](CEntityKey key) {
        CheckSurfaceEntity(key, surfaceRefs, untrimmed, trimmed, source.includeHidden,
                           source.includeDependent);
        CheckCurveEntity(key, curveRefs, curves, source.includeHidden, source.includeDependent);
        CheckPointEntity(key, pointRefs, points, source.includeHidden, source.includeDependent);
    });
    // Drops the base surfaces that trimmed or offset surfaces refer to, so the same shape is not
    // reported twice.
    Reduce(untrimmed, surfaceRefs);
    // A trimmed surface stays even where another entity refers to it.
    trimmed.SetSorted(true);
    Reduce(curves, curveRefs);
    Reduce(points, pointRefs);
    // The sets are changed in place, so the level filter has to run before the surfaces are
    // merged.
    ApplyLevels({&untrimmed, &trimmed, &curves, &points});
    // Surfaces takes both sets; the output is cleared once, before either.
    EntityList surfaces = untrimmed;
    // Sorting is turned off so that the trimmed keys follow the untrimmed ones instead of being
    // mixed in by key.
    surfaces.SetSorted(false);
    for (const CEntityKey key : trimmed.Elements())
        surfaces.Add(key);
    WriteOutputs(
        {{kParamTopSurfaces, &surfaces}, {kParamTopCurves, &curves}, {kParamTopPoints, &points}});
    return true;
}

bool EvaDetectTopCurvesPlan::Evaluate(LiveWorkUnit* workUnit)
{
    const SSource source = ReadSource();
    EntityList references(false), curves(false);
    // Surfaces among the members still matter here: the curve table uses them to claim their
    // curves, although this plan reports no surfaces.
    VisitMembers(Database(), source.members, workUnit, [&](CEntityKey key) {
        CheckCurveEntity(key, references, curves, source.includeHidden, source.includeDependent);
    });
    Reduce(curves, references);
    ApplyLevels({&curves});
    // Written to the single geometry output that CDetectTopCurvesPlan creates, not to the
    // top-curves output of the combined plan.
    WriteOutputs({{kParamLoaderGeometry, &curves}});
    return true;
}

bool EvaDetectTopSurfacesPlan::Evaluate(LiveWorkUnit* workUnit)
{
    const SSource source = ReadSource();
    EntityList references(false), untrimmed(false), trimmed(false);
    VisitMembers(Database(), source.members, workUnit, [&](CEntityKey key) {
        CheckSurfaceEntity(key, references, untrimmed, trimmed, source.includeHidden,
                           source.includeDependent);
    });
    // Only the untrimmed set is reduced; trimmed surfaces stay even when referred to, as in the
    // combined plan.
    Reduce(untrimmed, references);
    trimmed.SetSorted(true);
    ApplyLevels({&untrimmed, &trimmed});
    // The merged list is a copy with the untrimmed keys first, and goes out in one call because
    // WriteOutputs clears an output before filling it; a second call for the trimmed keys would
    // erase the first.
    EntityList surfaces = untrimmed;
    surfaces.SetSorted(false);
    for (const CEntityKey key : trimmed.Elements())
        surfaces.Add(key);
    WriteOutputs({{kParamLoaderGeometry, &surfaces}});
    return true;
}

bool EvaDetectTopPointsPlan::Evaluate(LiveWorkUnit* workUnit)
{
    const SSource source = ReadSource();
    EntityList references(false), points(false);
    VisitMembers(Database(), source.members, workUnit, [&](CEntityKey key) {
        CheckPointEntity(key, references, points, source.includeHidden, source.includeDependent);
    });
    // Removes points claimed by entities of the point table, the only ones whose references reach
    // this list.
    Reduce(points, references);
    ApplyLevels({&points});
    WriteOutputs({{kParamLoaderGeometry, &points}});
    return true;
}

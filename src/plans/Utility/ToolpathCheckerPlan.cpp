/*
 * Examines the toolpath of another plan for gaps, null frags, invalid arcs and gouges, logs what
 * it finds and marks gaps, arcs and gouges as collision points in its outputs. The plan record
 * declares its settings from a table of macro texts; the evaluator reads them, adds the input
 * plan's tool and hands both to a CToolpathChecker, which does the measuring and returns lists of
 * records. Records are in the toolpath's own frame and are rotated into the model for logs and
 * points. The rotation, tool axis and tool geometry are members that Evaluate must set before any
 * check reports.
 */
#include "plans/Utility/ToolpathCheckerPlan.h"

#include <list>
#include <memory>

#include "Core/EntityTypeNumbers.h"
#include "Core/Exceptions.h"
#include "Core/LiveWorkUnit.h"
#include "Core/LogFile.h"
#include "Core/MathConstants.h"
#include "Core/Messages.h"
#include "Core/RotationAngles.h"
#include "Database/EntityArchive.h"
#include "Database/EntityAttributes.h"
#include "Database/EntityDatabase.h"
#include "Machining/Toolpath/GougeChecker.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/CollisionPoint.h"
#include "Tessellation/CollisionPointCollection.h"
#include "plans/Framework/Machining/EvaMachiningBasePlan.h"
#include "plans/Framework/PlanArchive.h"
#include "plans/Framework/PlanWords.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"

namespace {
constexpr std::int32_t kDegreesPerTurn = 360;

// The plan groups whose plans make toolpaths: passes, linking and toolpath
// plans, the cutting parameters plan and drilling cycles.
bool IsToolpathGroup(std::int32_t group)
{
    return group == 8 || group == 9 || group == 16 || group == 20;
}

// Names the input plan for a linking plan's passes plan, else the input itself.
const char kSourcePlan[] =
    "IsLinkerPlan(PlanTypeNumber(ToolpathIn()))?EvaluateE(ToolpathIn(),6832):ToolpathIn()";

CString ToleranceSum()
{
    // The result is macro text, not a number. The source expression is pasted into each of the
    // four terms, so that all of them ask the same plan: the passes plan behind a linking plan, or
    // else the input.
    const CString source = kSourcePlan;
    return "(EvaluateR(" + source + ", 6860)) + (EvaluateRRecursively(" + source +
           ", 6864, 0.0)) + (EvaluateConditionalRRecursively(" + source +
           ", 6882, 7364, 0.0)) + (EvaluateConditionalRRecursively(" + source +
           ", 6990, 7001, 0.0))";
}

// A checker placed on a checker takes the examined checker's value: only
// checker plans declare 8073.
CString InheritedDefault(char typeLetter, std::int32_t id, const CString& fallback)
{
    // The letter completes the name of the macro function. For a real setting with the fallback
    // 0.5 the text ends in "? EvaluateR(ToolpathIn(), id) : 0.5", with the setting's own id in
    // place of id.
    return "IsParameter(ToolpathIn(), 8073) ? Evaluate" + CString(1, typeLetter) +
           "(ToolpathIn(), " + std::to_string(id) + ") : " + fallback;
}

CString DisplayName(CEntityDatabase& database, CEntityKey key)
{
    // The name is returned by value, so it can be used after the attributes holder has closed.
    CEntityAttributesHolderR attributes;
    attributes.OpenByKey(&database, key, true);
    return attributes->GetDisplayName();
}

// The line is taken by reference and left open, so that a caller can go on adding to the same
// entry. Coordinates are narrowed to float for the log only.
void AppendPoint(CLogFilePtr& line, const Cxyz<double>& p)
{
    line.AppendText("(")
        .AppendFloat(static_cast<float>(p.x))
        .AppendText(", ")
        .AppendFloat(static_cast<float>(p.y))
        .AppendText(", ")
        .AppendFloat(static_cast<float>(p.z))
        .AppendText(")");
}

// The problems' head line: "CHECKER: <count><what><plan name>".
void LogCount(CEntityDatabase& database, std::size_t count, const char* what, const CString& name)
{
    // The text in the middle brings its own spaces at both ends: 3 and " Gaps in Plan " give
    // "CHECKER: 3 Gaps in Plan " and then the name.
    CLogFilePtr(kLogWarning, &database)
        .AppendText("CHECKER: ")
        .AppendUnsigned(count)
        .AppendText(what)
        .AppendString(name);
}

// Settings, input and outputs are declared by the constructor in this order.
struct SCheckerRow
{
    std::int32_t id;
    char typeLetter;
    std::int32_t unitKind;
    const char* fallback;  // null: the tolerance sum, with the prefix below
    // Read only when fallback is null; a row with a fallback of its own ignores it.
    const char* fallbackPrefix;
    const char* validation;
    const char* enabling;
    const char* help;
};

// Rows refer to one another by macro name: the gouge tolerance is validated against
// CheckerMinTolerance(), and most limits are enabled by the switch of their check. Renaming a
// parameter means changing these texts as well. The gap check is enabled, and on by default, just
// for linking plans.
const SCheckerRow kRows[] = {
    {CheckerParam::EnableGougeCheck, 'B', kUnitPlain, "true", "", "true", "true",
     "Enable gouge checking"},
    {CheckerParam::EnableGapCheck, 'B', kUnitPlain, "IsLinkerPlan(PlanTypeNumber(ToolpathIn()))",
     "", "true", "IsLinkerPlan(PlanTypeNumber(ToolpathIn()))", "Enable toolpath continuity check"},
    {CheckerParam::EnableArcCheck, 'B', kUnitPlain, "true", "", "true", "true",
     "Enable arc checking"},
    {CheckerParam::EnableNullFragCheck, 'B', kUnitPlain, "true", "", "true", "true",
     "Enable zero length frags check"},
    {CheckerParam::LimitErrors, 'I', kUnitPlain, "10", "", "DDV_MinInt(%1, 1)", "true",
     "Maximum number of errors of a type before stopping."},
    {CheckerParam::MinTolerance, 'R', kUnitDistance, nullptr, "", "true",
     "CheckerEnableGougeCheck()", "Minimum tolerance for gouge checking"},
    {CheckerParam::GougeTolerance, 'R', kUnitDistance, nullptr, "1.05 *",
     "DDV_MinDistanceEx(%1,CheckerMinTolerance())", "CheckerEnableGougeCheck()",
     "Tolerance used for gouge checking"},
    {CheckerParam::Step, 'R', kUnitDistance, "0.5", "", "DDV_MinDistanceEx(%1, 0.)",
     "CheckerEnableGougeCheck()", "Step distance along toolpath."},
    {CheckerParam::GapTolerance, 'R', kUnitDistance, "0.001", "", "true", "CheckerEnableGapCheck()",
     "Tolerance used for toolpath Checker discontinuity test."},
    {CheckerParam::ArcRadiusTolerance, 'R', kUnitDistance, "0.001", "", "true",
     "CheckerEnableArcCheck()",
     "Tolerence for comparing the difference between arc start center and end."},
    {CheckerParam::ArcPlaneTolerance, 'R', kUnitAngle, "0.1", "", "true", "CheckerEnableArcCheck()",
     "Angular tolerance for checking the deviation of vertical and horizontal arcs to the plane."},
};

CMacroType TypeOfLetter(char letter)
{
    switch (letter) {
    case 'B':
        return MachType::Bool;
    case 'I':
        return MachType::Int;
    default:
        return MachType::Real;
    }
}
}  // namespace

CToolpathCheckerPlan::CToolpathCheckerPlan() : CPlanBase(kTypeToolpathCheckerPlan)
{
    DeclareInput(CheckerParam::ToolpathIn, kInputDependent, kNoEntity, true,
                 PlanWords().undocumentedParameter);
    for (const SCheckerRow& row : kRows) {
        // The null test comes before any string is made from fallback. The step's "0.5" is taken
        // as it stands, while the two gouge tolerances get their prefix, empty for the minimum,
        // and the tolerance sum.
        const CString fallback =
            row.fallback ? CString(row.fallback) : CString(row.fallbackPrefix) + ToleranceSum();
        DeclareParameter(row.id, TypeOfLetter(row.typeLetter), row.unitKind,
                         InheritedDefault(row.typeLetter, row.id, fallback), row.validation,
                         row.enabling, row.help, 0);
    }
}

void CToolpathCheckerPlan::Save(EntityArchive& archive)
{
    // The version goes first because Load checks it before it reads any of the plan.
    archive.WriteUInt32(kClassVersion);
    WritePlanToArchive(archive, *this);
}

void CToolpathCheckerPlan::Load(EntityArchive& archive)
{
    std::uint32_t version = 0;
    archive.ReadUInt32(version);
    // The match must be exact: a lower number is refused just like a higher one, and the plan is
    // left unread.
    if (version != kClassVersion)
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
    ReadPlanFromArchive(archive, *this);
}

// The toolpath output is bound to the collection the input plan already has, while the three point
// collections are created new. The chain stops at the first output that fails.
bool CToolpathCheckerPlan::CreateOutputs(EvaPlan& evaluator)
{
    const CString& help = PlanWords().undocumentedParameter;
    CEntityKey input = kNoEntity;
    evaluator.TryGetEntityKeyParameter(CheckerParam::ToolpathIn, input);
    CEntityKey examined = kNoEntity;
    {
        CEntityHolderR<CPlanBase> plan(GetDatabase(), input);
        // A finished toolpath is preferred; the machining passes are taken only if the input plan
        // has no toolpath output. The input plan is released before this plan's outputs are made.
        examined = plan->FindOutputKey(CheckerParam::Toolpath);
        if (examined == kNoEntity)
            examined = plan->FindOutputKey(CheckerParam::MachiningPasses);
    }
    return BindOutput(CheckerParam::Toolpath, examined, true, help) &&
           CreateOutput(CheckerParam::CollisionPoints, kTypeCollisionPointCollection, true, help) &&
           CreateOutput(CheckerParam::InvalidArcPoints, kTypeCollisionPointCollection, true,
                        help) &&
           CreateOutput(CheckerParam::DiscontinuityPoints, kTypeCollisionPointCollection, true,
                        help);
}

EvaToolpathCheckerPlan::EvaToolpathCheckerPlan(CEntityDatabase& database, CEntityKey planKey)
    : EvaPlan(database, planKey)
{
}

Cxyz<double> EvaToolpathCheckerPlan::ToModel(const Cxyz<double>& point) const
{
    // A rotation about the origin with no shift, so lengths such as a gap's distance need no
    // conversion. It depends on m_rotation, which Evaluate sets once the checker has opened the
    // collection.
    return QuaternionRotate(m_rotation, point);
}

// Expects a point in the toolpath's frame and rotates it itself. A caller that passed a point
// already put through ToModel would have it rotated twice.
void EvaToolpathCheckerPlan::AddCollisionPoint(const Cxyz<double>& point, EntityList& keys)
{
    const Cxyz<double> p = ToModel(point);
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<CCollisionPoint> made(GetDatabase(), kTypeCollisionPoint, key);
        made->Set({static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)},
                  m_toolAxis);
    }
    // The entity is committed after its write holder has closed, and its key joins the list only
    // then.
    Database().GetEntityStore().CommitEntity(key);
    keys.Add(key);
}

void EvaToolpathCheckerPlan::FillCollection(std::int32_t outputId, const EntityList& keys)
{
    CEntityHolderW<CCollisionPointCollection> collection;
    // Attaches to the collection CreateOutputs made for this id. The tool geometry is stored
    // beside the points, so m_toolGeometry must be set first.
    collection.Attach(GetDatabase(), GetPlan().FindOutputKey(outputId));
    collection->SetToolGeometry(m_toolGeometry);
    collection->AddKeys(keys);
}

// The result is the verdict on the toolpath, not only on the run: false for an input of the wrong
// group, for any problem found, and for a gouge check without surfaces. Every enabled check still
// runs after an earlier one has failed.
bool EvaToolpathCheckerPlan::Evaluate(LiveWorkUnit* workUnit)
{
    using namespace CheckerParam;
    bool result = true;
    CEntityDatabase& database = Database();
    CEntityKey input = kNoEntity;
    TryGetEntityKeyParameter(ToolpathIn, input);
    const std::int32_t group = database.ResolvePlanGroup(input);
    const CString name = DisplayName(database, input);
    if (!IsToolpathGroup(group)) {
        CLogFilePtr(kLogWarning, &database)
            .AppendText("CHECKER : Wrong Plan Type : ")
            .AppendString(name);
        return false;
    }

    const bool gougeCheck = GetBoolParameter(EnableGougeCheck);
    const bool gapCheck = GetBoolParameter(EnableGapCheck);
    const bool arcCheck = GetBoolParameter(EnableArcCheck);
    const bool nullFragCheck = GetBoolParameter(EnableNullFragCheck);
    SCheckerSettings settings;
    settings.errorLimit = GetIntParameter(LimitErrors);
    settings.step = GetRealParameter(Step);
    settings.gougeTolerance = GetRealParameter(GougeTolerance);
    const double gap = GetRealParameter(GapTolerance);
    // The checker takes this tolerance squared: 0.001 is handed on as 0.000001.
    settings.gapToleranceSquared = gap * gap;
    settings.arcRadiusTolerance = GetRealParameter(ArcRadiusTolerance);
    settings.arcPlaneTolerance = GetAngleParameter(ArcPlaneTolerance);
    // The gouge switch goes into the settings as well, so the checker knows of it when it is
    // constructed. The other three switches are used only in this method.
    settings.gougeCheck = gougeCheck;
    // The tool is the input plan's: its ids are not declared here, so they
    // are read from the plan named by ToolpathIn.
    SCheckerTool tool;
    {
        using namespace MachParam;
        // BuildToolCutters fills two cutters. Only the first is kept for the checker; this one is
        // dropped at the end of the block.
        CCutter grown;
        EvaMachiningBasePlan::BuildToolCutters(*this, GetRealParameter(ToolShaftRadius),
                                               GetRealParameter(ToolCornerRadius), 0, tool.cutter,
                                               grown);
        tool.holderThickness = GetRealParameter(ToolHolderThickness);
        tool.thicknessZ = GetRealParameter(ToolThicknessZ);
        tool.surfaceBoxWidth = GetRealParameter(SurfaceBoxWidth);
    }
    auto checker = std::make_unique<CToolpathChecker>(database, input, settings, tool);
    // An empty toolpath gets a warning but no failure: result is still true here, and the checks
    // are skipped.
    if (checker->walker.fragCount == 0) {
        CLogFilePtr(kLogWarning, &database)
            .AppendText("CHECKER: Gouge Checker .. Perhaps Empty Toolpath in Plan ")
            .AppendString(name);
        return result;
    }
    // The reference reaches into what the checker holds, so the checker must stay alive while it
    // is used.
    const CMachiningPassesCollection& collection = *checker->walker.collection;
    m_toolGeometry = collection.toolGeometry;
    m_rotation = QuaternionFromEulerAngles(
        {collection.GetARotation(), collection.GetBRotation(), collection.GetCRotation()});
    // The tool axis is the toolpath's z direction turned into the model. With no rotation it is
    // (0, 0, 1).
    const Cxyz<double> axis = QuaternionRotate(m_rotation, {0, 0, 1});
    m_toolAxis = {static_cast<float>(axis.x), static_cast<float>(axis.y),
                  static_cast<float>(axis.z)};

    // Stands in when the caller passes no unit, so that the checks below can make their child
    // units without testing for null.
    LiveWorkUnit detached;
    LiveWorkUnit& unit = workUnit ? *workUnit : detached;
    if (gapCheck) {
        LiveWorkUnit child(unit, 0.05f);
        std::list<GapRecord> gaps;
        checker->CheckGaps(gaps);
        if (!gaps.empty()) {
            result = false;
            LogCount(database, gaps.size(), " Gaps in Plan ", name);
            EntityList keys(false);
            std::int32_t number = 0;
            for (const GapRecord& g : gaps) {
                {
                    // The log line has a block of its own, so it is finished before entities are
                    // created for the points. Numbers start at 1.
                    CLogFilePtr line(kLogWarning, &database);
                    line.AppendText("CHECKER: Gap (").AppendInt(++number).AppendText(") Between ");
                    AppendPoint(line, ToModel(g.laterStart));
                    line.AppendText(" and ");
                    AppendPoint(line, ToModel(g.earlierEnd));
                    line.AppendText(" Length ").AppendFloat(static_cast<float>(g.distance));
                }
                // Both sides of the gap are marked, so 3 gaps put 6 points into the collection.
                // They are passed unrotated, unlike the points in the log line.
                AddCollisionPoint(g.laterStart, keys);
                AddCollisionPoint(g.earlierEnd, keys);
            }
            FillCollection(DiscontinuityPoints, keys);
        }
        child.SetProgress(LiveWorkUnit::kKeepProgress);
    }
    if (nullFragCheck) {
        LiveWorkUnit child(unit, 0.10f);
        std::list<NullFragRecord> frags;
        checker->CheckNullFrags(frags);
        if (!frags.empty()) {
            result = false;
            LogCount(database, frags.size(), " Null Frags in Plan ", name);
            std::int32_t number = 0;
            // Null frags are only logged; they have no output collection. The first number counts
            // the findings and the second is the frag's own: frag 41 found second reads "Frag (2)
            // (41)".
            for (const NullFragRecord& f : frags) {
                CLogFilePtr line(kLogWarning, &database);
                line.AppendText("CHECKER: Frag (")
                    .AppendInt(++number)
                    .AppendText(") (")
                    .AppendInt(static_cast<std::int32_t>(static_cast<std::uint32_t>(f.frag)))
                    .AppendText(") at ");
                AppendPoint(line, ToModel(f.point));
            }
        }
        child.SetProgress(LiveWorkUnit::kKeepProgress);
    }
    if (arcCheck) {
        LiveWorkUnit child(unit, 0.15f);
        std::list<ArcRecord> arcs;
        checker->CheckArcs(arcs);
        if (!arcs.empty()) {
            result = false;
            LogCount(database, arcs.size(), " Invalid Arcs in Plan ", name);
            EntityList keys(false);
            std::int32_t number = 0;
            for (const ArcRecord& a : arcs) {
                // Counted before the kind is tested, so the number follows the place in the list.
                // If the second of three records were of another kind, the log would show arcs 1
                // and 3.
                ++number;
                if (a.kind == ArcRecord::kRadius || a.kind == ArcRecord::kPlane) {
                    CLogFilePtr line(kLogWarning, &database);
                    line.AppendText("CHECKER: Arc (").AppendInt(number).AppendText(") Start");
                    AppendPoint(line, ToModel(a.start));
                    line.AppendText("; Center");
                    AppendPoint(line, ToModel(a.centre));
                    line.AppendText("; End");
                    AppendPoint(line, ToModel(a.end));
                    line.AppendText(";");
                    // A radius error is printed as it is, while a plane deviation is turned from
                    // radians into degrees: 0.01 * 360 / TwoPi is about 0.573.
                    if (a.kind == ArcRecord::kRadius)
                        line.AppendText(" Radii Error ").AppendFloat(static_cast<float>(a.value));
                    else
                        line.AppendText(" Deviation ")
                            .AppendFloat(static_cast<float>(a.value * kDegreesPerTurn / TwoPi))
                            .AppendText(" Degrees");
                }
                // The ends are marked for every record, even one that got no log line. The centre
                // appears in the log alone.
                AddCollisionPoint(a.start, keys);
                AddCollisionPoint(a.end, keys);
            }
            FillCollection(InvalidArcPoints, keys);
        }
        child.SetProgress(LiveWorkUnit::kKeepProgress);
    }
    if (gougeCheck) {
        LiveWorkUnit child(unit, 0.95f);
        const bool surfaces = checker->HasSurfaces();
        std::list<GougeRecord> gouges;
        // This check is given the child unit, so it can report progress while it runs; the three
        // before it take none.
        checker->CheckGouges(gouges, &child);
        // Without surfaces there is nothing to check against, so an empty list proves nothing and
        // the plan must not pass.
        if (!surfaces || !gouges.empty())
            result = false;
        if (!gouges.empty()) {
            LogCount(database, gouges.size(), " Gouges in Plan ", name);
            EntityList keys(false);
            std::int32_t number = 0;
            for (const GougeRecord& g : gouges) {
                {
                    CLogFilePtr line(kLogWarning, &database);
                    // Any kind other than kTip is logged as a holder gouge. The first tip gouge
                    // reads "CHECKER: Gouge Tip(1) at " and then its point.
                    line.AppendText("CHECKER:")
                        .AppendText(g.kind == GougeRecord::kTip ? " Gouge Tip" : " Gouge Holder")
                        .AppendText("(")
                        .AppendInt(++number)
                        .AppendText(") at ");
                    AppendPoint(line, ToModel(g.point));
                }
                AddCollisionPoint(g.point, keys);
            }
            FillCollection(CollisionPoints, keys);
        }
        child.SetProgress(LiveWorkUnit::kKeepProgress);
    }
    return result;
}

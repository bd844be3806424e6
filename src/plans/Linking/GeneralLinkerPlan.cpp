/*
 * Declares the parameters that linking plans share, as rows whose defaults, validations and
 * enabling conditions are expression text naming other parameters. The constructor declares the
 * sources, machining, start and home rows, and DeclareKindGroups adds the remaining groups in a
 * fixed order with a kind's own steps between them. DeclareLinkingRows skips an id that is already
 * declared, so the earliest declaration wins and the order of calls decides which default holds.
 * Builders such as LinkRows take changed rows, letting a kind replace single entries of a group. A
 * thread-local trace can note each id as it is declared. Versioned saving and loading, and the
 * sorting of source plans into passes kinds, complete the code.
 */
#include "plans/Linking/GeneralLinkerPlan.h"

#include <algorithm>

#include "Core/EntityTypeNumbers.h"
#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Database/EntityArchive.h"
#include "Database/EntityDatabase.h"
#include "Machining/Linker/LinkerParameterIds.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/PlanWords.h"
#include "plans/Linking/GridLinkingPlan.h"

namespace {
using namespace MachParam;

const CMacroType kEntity{MACRO_FLAG_SINGLET, MACRO_TYPE_ENTITY};

// The innermost live trace of this thread, or null when nothing is being traced. Being
// thread-local, it keeps declarations made on one thread out of a trace opened on another.
thread_local CLinkingDeclarationTrace* t_trace = nullptr;

constexpr std::int32_t kParamTrimBoundaries = 7363;
constexpr std::int32_t kParamPassesConstantZLevels = 7863;

// The kinds whose passes are short by nature: nothing is filtered by length.
bool KeepsShortPasses(std::int32_t kind)
{
    return kind == kTypeAreaClearanceLinkingPlan || kind == kTypeHorizontalAreaLinkingPlan ||
           kind == kTypeCoreRoughingLinkingPlan || kind == kTypeZigZagRoughingLinkingPlan;
}

// Stands in for missing help and also serves as a marker: WithChangedRows compares against it to
// tell whether a changed row brought help of its own.
const CString& Undocumented()
{
    return PlanWords().undocumentedParameter;
}

// The extents of the first output of the surfaces plan, without rotation.
const char* const kSurfaceExtents = "GetExtentsEx(GetPlanOutputByIndex(Surfaces(), 0), 0, 0, 0)";

// The start hint along one axis: the lower corner for drilling cycles, else
// the middle of the extents rounded up.
CString StartText(const char* axis, std::int32_t kind)
{
    // Leaves the GetSinglet and position calls open, so that each use below closes them with the
    // index of the corner it wants: 0 for the lower, 1 for the upper.
    const CString position = CString("Get") + axis + "Position(GetSinglet(" + kSurfaceExtents;
    if (kind == kTypeDrillingCycleLinkingPlan)
        return position + ", 0))";
    // With corners at 10 and 25 the expression comes to RoundUp(35 / 2), that is RoundUp(17.5).
    return "RoundUp((" + position + ", 0)) + " + position + ", 1))) / 2)";
}

// Builds the default for a height above the part: the top of the given extents, plus the surface
// clearance, plus the larger curl radius, rounded up. A top at 20 with a clearance of 5 and curl
// radii of 3 and 2 gives RoundUp(28). The extents come in as text so that the caller chooses
// between rotated and unrotated ones.
CString ClearedTopText(const CString& extents)
{
    return "RoundUp(GetZPosition(GetSinglet(" + extents +
           ", 1)) + LinkClearSurfaceBy() + max(LinkCurlOverradius(), LinkCurlDownRadius()))";
}

// Stacked raster passes lock the lead fitting and the retracts.
CString StackedTest(std::int32_t kind)
{
    // The other kinds get the literal false, so a caller can append a conditional either way:
    // "false ? 0 : 1" is simply 1, and the passes are not asked for a parameter that matters to
    // raster alone.
    return kind == kTypeRasterLinkingPlan ? "EvaluateB(MachiningPasses(), 8045)" : "false";
}

const char* const kWanderRatioHelp =
    "This decides when to use a wandered path and when not to. Both a wandered and a non-wandered "
    "path are made. The ratio is between the average distance from the wandered path to the "
    "unlifted direct path, and the average distance between the non-wandered path and the "
    "unlifted direct path. If the ratio is above the maximum, or below the minimum, then the "
    "appropriate nearest to direct path is chosen. If the ratio is in between, then the path with "
    "the least maximum angle change is chosen.";

const char* const kRasterRampOffset =
    "EvaluateB(MachiningPasses(), 8045) ? EvaluateB(MachiningPasses(), 8039) : false ? (2.0 "
    "*EvaluateR(MachiningPasses(), 6874)) : (InputPassesAxiallyOffset() || "
    "EvaluateB(MachiningPasses(), 8045) ? EvaluateR(MachiningPasses(), 6874): 0.0)";

const char* const kZProfileRampHelp =
    "If set to true, then this parameter tells the linker to allow Z profile and helical entry "
    "ramping, otherwise vertical lead in entry moves are used.";
const char* const kForceRetractRampHelp =
    "If set to true, a retract and a profile or helical ramp are forced when connecting toolpath "
    "levels, never between two toolpaths of one pocket. It can only be changed when linking "
    "imported passes.";

// Declares an input that depends on another plan, unless the plan already has it. The trace notes
// the id only when this call brought the parameter into being, which is why the lookup is repeated
// after the declaration.
void TraceInput(CPlanBase& plan, std::int32_t id)
{
    if (!plan.FindParameter(id)) {
        plan.DeclareInput(id, kInputDependent, kNoEntity, true, Undocumented());
        if (t_trace && plan.FindParameter(id))
            t_trace->Record(id);
    }
}
}  // namespace

// Hands the text out of the unnamed namespace, so that other sources can give their own ramp rows
// the same help.
const char* ZProfileRampHelp()
{
    return kZProfileRampHelp;
}

// Traces nest: each one remembers the trace it displaces and becomes the current one, so an inner
// trace takes the records while it lives and the outer one does not see them.
CLinkingDeclarationTrace::CLinkingDeclarationTrace() : m_outer(t_trace)
{
    t_trace = this;
}

// Puts the displaced trace back. This holds only if traces end in the reverse order of their
// creation and on the thread that made them, as scoped locals do; otherwise the pointer could be
// left at a trace that is gone.
CLinkingDeclarationTrace::~CLinkingDeclarationTrace()
{
    t_trace = m_outer;
}

// For parameters declared by a route other than DeclareLinkingRows or TraceInput, which record for
// themselves. Without a live trace it does nothing.
void CLinkingDeclarationTrace::RecordDeclared(std::int32_t id)
{
    if (t_trace)
        t_trace->Record(id);
}

// Lays changed rows over a group's standard ones, matching by id. A match is replaced where it
// stands, so the group keeps its order. The rows are taken by value, so the caller's list stays as
// it was.
std::vector<SParameterRow> WithChangedRows(std::vector<SParameterRow> rows,
                                           std::initializer_list<SParameterRow> changed)
{
    for (const SParameterRow& change : changed) {
        const auto found = std::find_if(rows.begin(), rows.end(), [&](const SParameterRow& row) {
            return row.id == change.id;
        });
        if (found == rows.end()) {
            // An id the group lacks goes to the front, ahead of the standard rows. Several new
            // ones therefore end up in reverse: changes A then B give B, A and then the group.
            rows.insert(rows.begin(), change);
            continue;
        }
        // A change without help of its own keeps the standard help. The text must be copied out
        // before the assignment below, which overwrites the whole row including its help.
        const CString help = change.help == Undocumented() ? found->help : change.help;
        *found = change;
        found->help = help;
    }
    return rows;
}

// Empty help becomes the undocumented text here, and that is what lets WithChangedRows recognise a
// row that was given none.
SParameterRow LinkingRow(std::int32_t id, const CMacroType& type, std::int32_t unit,
                         const CString& value, const CString& validation, const CString& enabled,
                         const CString& help)
{
    return {id, type, unit, value, validation, enabled, help.empty() ? Undocumented() : help};
}

// Declares the rows that the plan does not have yet. A kind that wants a different default can
// thus declare its row earlier, and the later shared row with the same id is passed over,
// expressions and all.
void DeclareLinkingRows(CPlanBase& plan, std::span<const SParameterRow> rows)
{
    for (const SParameterRow& row : rows) {
        if (plan.FindParameter(row.id))
            continue;
        // Rows go in one at a time, so that the presence of each can be checked afterwards and
        // only ids that were really added reach the trace.
        DeclareParameterRows(plan, std::span(&row, 1));
        if (t_trace && plan.FindParameter(row.id))
            t_trace->Record(row.id);
    }
}

// Sets up what every linking plan has, whatever its kind; the filter, ramp, link and wander groups
// are not declared here but through DeclareKindGroups or the single group methods. The passes
// input comes first, and the source rows below take their defaults from the plan it refers to.
CGeneralLinkerPlan::CGeneralLinkerPlan(std::int32_t kind) : CMachiningBasePlan(kind)
{
    TraceInput(*this, MachiningPasses);
    TraceInput(*this, LinkerParam::LinkClampSurfaces);
    TraceInput(*this, kParamTrimBoundaries);
    // Surfaces, protected surfaces and boundaries default to those the source passes were made
    // with, read from the passes plan by parameter number. Clamp surfaces given to the linking
    // plan itself take precedence over the protected surfaces of the passes.
    const SParameterRow sources[] = {
        LinkingRow(Surfaces, kEntity, kUnitPlain, "EvaluateE(MachiningPasses(), 6831)"),
        LinkingRow(
            ProtectedSurfaces, kEntity, kUnitPlain,
            "!IsNullKey(LinkClampSurfaces()) ? LinkClampSurfaces() : EvaluateE(MachiningPasses(), "
            "7288)"),
        LinkingRow(ConstraintBoundaries, kEntity, kUnitPlain, "EvaluateE(MachiningPasses(), 6977)"),
        LinkingRow(7403, MachType::Bool, kUnitPlain, "PlanTypeNumber(MachiningPasses()) == 5179"),
    };
    DeclareLinkingRows(*this, sources);
    DeclareMachiningParameters(*this, kind);
    DeclareStartAndHomeParameters();
    // Coming last, these rows take effect only where nothing before them declared the same id.
    const SParameterRow last[] = {
        LinkingRow(8040, MachType::Bool, kUnitPlain, "false", "true", "true",
                   "Debug Link Ordering Only"),
        LinkingRow(6795, MachType::Real, kUnitPlain, "3.141592653589793", "true", "true",
                   "A parameter for Pi."),
    };
    DeclareLinkingRows(*this, last);
}

// Start point, clearance heights and home point. The X and Y of the home point use the same
// default text as those of the start point, so both begin at the same place until one is edited.
void CGeneralLinkerPlan::DeclareStartAndHomeParameters()
{
    const std::int32_t kind = GetTypeNumber();
    // The home coordinates matter only when the toolpath starts from or returns to the home point,
    // and not at all when links stay on the clearance plane.
    const CString homeEnabled =
        "(LnkStartFromHomePoint() || LinkReturnToHomePoint()) && !LnkUseClearancePlaneOnly()";
    const CString notPlaneOnly = "!LnkUseClearancePlaneOnly()";
    // The two cleared heights differ in their extents: 6755 measures the surfaces unrotated, while
    // 6756 measures them turned by the tool's A, B and C rotation.
    const SParameterRow rows[] = {
        LinkingRow(6753, MachType::Real, kUnitDistance, StartText("X", kind)),
        LinkingRow(6754, MachType::Real, kUnitDistance, StartText("Y", kind)),
        LinkingRow(6755, MachType::Real, kUnitDistance, ClearedTopText(kSurfaceExtents), "true",
                   notPlaneOnly),
        LinkingRow(
            6756, MachType::Real, kUnitDistance,
            ClearedTopText("GetExtentsEx(GetPlanOutputByIndex(Surfaces(), 0), ToolARotation(), "
                           "ToolBRotation(), ToolCRotation())")),
        LinkingRow(7840, MachType::Bool, kUnitPlain, "false"),
        LinkingRow(7432, MachType::Bool, kUnitPlain, "false", "true", notPlaneOnly),
        LinkingRow(7391, MachType::Real, kUnitDistance, StartText("X", kind), "true", homeEnabled),
        LinkingRow(7392, MachType::Real, kUnitDistance, StartText("Y", kind), "true", homeEnabled),
        LinkingRow(7393, MachType::Real, kUnitDistance, "RoundUp(LinkSafeZ() + 50)", "true",
                   homeEnabled),
        LinkingRow(7431, MachType::Bool, kUnitPlain, "false", "true", notPlaneOnly),
    };
    DeclareLinkingRows(*this, rows);
}

// The qualified call pins this class's own short-pass filter even if a kind overrides it. A kind
// that needs other filter rows must declare them before this runs, since the first declaration of
// an id stays.
void CGeneralLinkerPlan::DeclareFilterAndMillingGroups()
{
    CGeneralLinkerPlan::DeclareShortPassFilter();
    DeclareSpikeFilter();
    DeclareDownMillingParameters();
}

// Fixes the order in which a kind's groups are declared. The direction and ordering steps run
// before the lead, ramp, link and wander groups, so their rows win over shared rows with the same
// id, whereas lastRamps can only add ids that are still free. Each function is called without a
// test, and an empty std::function would throw std::bad_function_call, so a kind with nothing to
// add must pass one that does nothing.
void CGeneralLinkerPlan::DeclareKindGroups(const std::function<void()>& direction,
                                           const std::function<void()>& ordering,
                                           const std::function<void()>& lastRamps,
                                           bool minProfileDiameter)
{
    DeclareFilterAndMillingGroups();
    direction();
    ordering();
    // Through the kind's own operations, so that its groups take effect.
    DeclareLeadTrimmingParameters();
    DeclareRampParameters();
    DeclareLinkParameters();
    DeclareWanderParameters();
    lastRamps();
    if (minProfileDiameter)
        DeclareMinProfileDiameter();
}

// The minimum pass length defaults to 0.02, or to 0 for the kinds in KeepsShortPasses. The two
// switches default to whether their limit is above zero, so setting a limit turns its filter on
// unless the switch has been set by hand.
void CGeneralLinkerPlan::DeclareShortPassFilter()
{
    const SParameterRow rows[] = {
        LinkingRow(6918, MachType::Bool, kUnitPlain, "LinkRFMinPassLength() > 0"),
        LinkingRow(
            6919, MachType::Real, kUnitDistance, KeepsShortPasses(GetTypeNumber()) ? "0" : "0.02",
            "DDV_MinDistance(%1, 0)", "true",
            "Machining passes with a length less than this are discarded before linking. It must "
            "have a value greater than zero so that extremely short passes are discarded."),
        LinkingRow(6920, MachType::Bool, kUnitPlain, "LinkRFMinProfileDiameter() > 0"),
        LinkingRow(6921, MachType::Real, kUnitDistance, "0", "DDV_MinDistance(%1, 0)"),
    };
    DeclareLinkingRows(*this, rows);
}

// Spike removal starts switched off, and the settings that refine it are enabled only while it is
// on.
void CGeneralLinkerPlan::DeclareSpikeFilter()
{
    const CString spikes = "LinkRFDiscardSpikes()";
    const SParameterRow rows[] = {
        LinkingRow(6922, MachType::Bool, kUnitPlain, "false"),
        LinkingRow(6923, MachType::Bool, kUnitPlain, "true", "true", spikes),
        LinkingRow(6924, MachType::Real, kUnitAngle, "85", "DDV_MinMaxDistance(%1, 0, 90)", spikes),
        LinkingRow(6925, MachType::Real, kUnitDistance, "1", "DDV_MinDistance(%1, 0)", spikes),
    };
    DeclareLinkingRows(*this, rows);
}

// The group is open for direction styles 2 and 3, but the first switch defaults to true for style
// 2 alone. With style 3 the settings can be edited while that switch starts out false.
void CGeneralLinkerPlan::DeclareDownMillingParameters()
{
    const CString milling = "LinkDirectionStyle() == 2 || LinkDirectionStyle() == 3";
    const SParameterRow rows[] = {
        LinkingRow(6910, MachType::Bool, kUnitPlain, "LinkDirectionStyle() == 2", "true", milling),
        LinkingRow(6911, MachType::Real, kUnitDistance, "0.8", "DDV_MinDistance(%1, 0)", milling),
        LinkingRow(6912, MachType::Real, kUnitDistance, "LinkDMExtendStart()",
                   "DDV_MinDistance(%1, 0)", milling),
        LinkingRow(6913, MachType::Real, kUnitAngle, "5", "DDV_MinDistance(%1, 0)", milling),
        LinkingRow(6914, MachType::Real, kUnitDistance, "0.02", "DDV_MinDistanceEx(%1, 0)",
                   milling),
        LinkingRow(6915, MachType::Int, kUnitPlain, "100", "DDV_MinMaxInt(%1, 0, 10000)", milling),
        LinkingRow(6916, MachType::Real, kUnitPlain, "2", "DDV_MinMaxReal(%1, 0, 100)", milling),
        LinkingRow(6917, MachType::Bool, kUnitPlain, "true", "true", milling),
    };
    DeclareLinkingRows(*this, rows);
}

// Returns the lead fitting rows with the kind's changes already laid over them, undeclared, so
// that an override of DeclareLeadTrimmingParameters can reuse the group and alter single rows.
std::vector<SParameterRow>
CGeneralLinkerPlan::LeadTrimmingRows(std::initializer_list<SParameterRow> changed) const
{
    // For stacked raster passes, row 6940 defaults to 0 and is disabled; in every other case it
    // defaults to 1 and stays open. The trimming limit in 6942 is a tenth above the larger
    // vertical lead radius: radii of 2 and 3 give 3.3. The precision in 6941 is a hundredth of the
    // allowed trimming, so 3.3 would give 0.033.
    const CString stacked = StackedTest(GetTypeNumber());
    return WithChangedRows(
        {
            LinkingRow(6940, MachType::Int, kUnitPlain, stacked + " ? 0 : 1", "true",
                       stacked + " ? false : true"),
            LinkingRow(6941, MachType::Real, kUnitDistance, "LinkMaxAllowedTrimming() / 100",
                       "DDV_MinDistance(%1, 0)", "true",
                       "When adding lead arcs with Minimise trimming, this measures how precisely "
                       "the arcs "
                       "are optimised. The smaller the value, the more accurate the optimisation. "
                       "The larger "
                       "the value the quicker the calculation."),
            LinkingRow(6942, MachType::Real, kUnitDistance,
                       "max(LinkVerticalLeadInRadius(), LinkVerticalLeadOutRadius()) * 1.1",
                       "DDV_MinDistance(%1, 0)", "LinkTrimmingStyle() != 0"),
            LinkingRow(6945, MachType::Real, kUnitDistance, "1", "DDV_MinDistance(%1, 0)"),
            LinkingRow(6946, MachType::Real, kUnitDistance, "LinkVerticalLeadInRadius()",
                       "DDV_MinDistance(%1, 0)"),
            LinkingRow(6909, MachType::Real, kUnitDistance, "0.0", "DDV_MinDistance(%1, 0)"),
            LinkingRow(6962, MachType::Real, kUnitDistance, "0.0", "DDV_MinDistance(%1, 0)"),
            LinkingRow(6804, MachType::Real, kUnitAngle, "0", "DDV_MinDistance(%1, 0)"),
        },
        changed);
}

void CGeneralLinkerPlan::DeclareLeadTrimmingParameters()
{
    DeclareLinkingRows(*this, LeadTrimmingRows({}));
}

// Builds the retract, clearance and ramp offset rows, with the kind's changes laid over them as in
// LeadTrimmingRows. Only the raster kind has its own text for the ramp height offset and for the
// check on it.
std::vector<SParameterRow>
CGeneralLinkerPlan::LinkRows(std::initializer_list<SParameterRow> changed) const
{
    const bool raster = GetTypeNumber() == kTypeRasterLinkingPlan;
    const CString stacked = StackedTest(GetTypeNumber());
    // Several distances are enabled for retract style 0 alone. Row 6952 is wider: it is open for
    // every style except 2.
    const CString shortest = "LinkRetractStyle() == 0";
    // For kinds other than raster, the ramp offset is the passes' own offset, parameter 6874, when
    // the input passes are axially offset, and zero when they are not.
    const CString rampOffset = raster ? CString(kRasterRampOffset)
                                      : CString("InputPassesAxiallyOffset() ? "
                                                "EvaluateR(MachiningPasses(), 6874) : 0.0");
    const CString rampCheck =
        raster ? "DDV_MinDistance(%1,EvaluateB(MachiningPasses(), 8045) ? " + rampOffset + " : 0.0)"
               : CString("DDV_MinDistance(%1, 0)");
    return WithChangedRows(
        {
            LinkingRow(6939, MachType::Int, kUnitPlain, stacked + " ? 2 : 1", "true",
                       stacked + " ? false : true"),
            LinkingRow(6947, MachType::Real, kUnitDistance, "LinkClearSurfaceBy()* 1.1",
                       "DDV_MinDistance(%1, 0)", shortest),
            LinkingRow(6948, MachType::Real, kUnitDistance, "LinkCurlOverradius()",
                       "DDV_MinDistance(%1, 0)", shortest),
            LinkingRow(6949, MachType::Real, kUnitDistance,
                       "min(LinkVerticalLeadInRadius(), LinkVerticalLeadOutRadius())",
                       "DDV_MinDistance(%1, 0)", shortest),
            LinkingRow(6950, MachType::Real, kUnitAngle, "175", "DDV_MinMaxReal(%1, 0, 180)"),
            LinkingRow(6951, MachType::Real, kUnitDistance, "2", "DDV_MinDistance(%1, 0)",
                       shortest),
            LinkingRow(6952, MachType::Real, kUnitDistance, "2", "DDV_MinDistance(%1, 0)",
                       "LinkRetractStyle() != 2"),
            LinkingRow(6953, MachType::Real, kUnitPlain, "50",
                       "DDV_MinMaxDistance(%1, 0.0, 100.0)"),
            LinkingRow(6954, MachType::Real, kUnitAngle, "3", "DDV_MinDistance(%1, 0)"),
            LinkingRow(6955, MachType::Real, kUnitDistance, "0.1", "DDV_MinDistance(%1, 0)"),
            LinkingRow(6956, MachType::Real, kUnitDistance, rampOffset, rampCheck),
            LinkingRow(7339, MachType::Bool, kUnitPlain, "false"),
            LinkingRow(7338, MachType::Real, kUnitDistance, "10000", "DDV_MinDistanceEx(%1, 0)"),
        },
        changed);
}

void CGeneralLinkerPlan::DeclareLinkParameters()
{
    DeclareLinkingRows(*this, LinkRows({}));
}

// Wandering is off by default here. A kind that wants it on calls DeclareWanderGroup with other
// text and gets the same dependent rows.
void CGeneralLinkerPlan::DeclareWanderParameters()
{
    DeclareWanderGroup("false");
}

// The argument is expression text for the default of the switch, not a value, so it may also name
// other parameters.
void CGeneralLinkerPlan::DeclareWanderGroup(const char* allowWandering)
{
    const CString wandering = "LinkAllowWandering()";
    // The initial wander is a tenth above the tolerance but at least 0.006: a tolerance of 0.01
    // gives 0.011, while 0.005 would give 0.0055 and is raised to 0.006. The two ratio limits
    // validate against each other, so the low one cannot pass the high one whichever is edited.
    const SParameterRow rows[] = {
        LinkingRow(7857, MachType::Bool, kUnitPlain, allowWandering),
        LinkingRow(
            6957, MachType::Real, kUnitDistance, "max(0.006, (StepMachTolerance() * 1.1))",
            "DDV_MinDistanceEx(%1, 0)", wandering,
            "The initial amount of wandering. This defaults to slightly more than the tolerance."),
        LinkingRow(6958, MachType::Real, kUnitPlain, "2",
                   "DDV_MinMaxReal(%1, 0, LinkWanderDistanceRatioHi())", wandering,
                   kWanderRatioHelp),
        LinkingRow(6959, MachType::Real, kUnitPlain, "30",
                   "DDV_MinReal(%1, LinkWanderDistanceRatioLo())", wandering, kWanderRatioHelp),
    };
    DeclareLinkingRows(*this, rows);
}

void CGeneralLinkerPlan::DeclareMinProfileDiameter()
{
    // Twice the flat radius of the cutter and a tenth more, or zero for a tool that cuts on its
    // bottom. A shaft radius of 5 with a corner radius of 1 gives 2.2 * 4 = 8.8, and a ball
    // cutter, whose two radii are equal, gives 0.
    const SParameterRow rows[] = {
        LinkingRow(6801, MachType::Real, kUnitDistance,
                   "(ToolBottomCutting() ? 0.0 : 2.2 * (ToolShaftRadius() - ToolCornerRadius()))",
                   "DDV_MinDistance(%1, 0)"),
    };
    DeclareLinkingRows(*this, rows);
}

// An alternative to DeclareSimpleDirectionParameters. The two share ids, and 6763 defaults to the
// opposite of climb milling here but to false there, so if both were called the first would settle
// it.
void CGeneralLinkerPlan::DeclareZLevelDirectionParameters()
{
    const SParameterRow rows[] = {
        LinkingRow(6768, MachType::Int, kUnitPlain, "0"),
        LinkingRow(6766, MachType::Bool, kUnitPlain, "false"),
        LinkingRow(7326, MachType::Bool, kUnitPlain, "true"),
        LinkingRow(6763, MachType::Bool, kUnitPlain, "!LinkClimbMilling()"),
        LinkingRow(6725, MachType::Bool, kUnitPlain, "false"),
    };
    DeclareLinkingRows(*this, rows);
}

void CGeneralLinkerPlan::DeclareSimpleDirectionParameters()
{
    const SParameterRow rows[] = {
        LinkingRow(6768, MachType::Int, kUnitPlain, "0"),
        LinkingRow(6766, MachType::Bool, kUnitPlain, "false"),
        LinkingRow(6763, MachType::Bool, kUnitPlain, "false"),
    };
    DeclareLinkingRows(*this, rows);
}

// Builds the rows for profile and helical ramps, with the kind's changes laid over them. In
// validations %1 stands for the value being checked, so "!%1" accepts only false and "%1" only
// true: the three switches at the top are held at their defaults unless a kind replaces their
// rows.
std::vector<SParameterRow>
CGeneralLinkerPlan::ProfileRampRows(std::initializer_list<SParameterRow> changed)
{
    const CString aboveZero = "DDV_MinDistanceEx(%1, 0)";
    // The helix diameter is the full diameter for a ball cutter and 1.9 times the flat radius
    // otherwise. Row 6761 is the drop of one full turn at the ramp angle: diameter 10 at 2 degrees
    // gives 31.4 * 0.0349, about 1.10. Row 6777 does the same along the forward scan: a shaft
    // radius of 5 scans 5.5 ahead and drops about 0.19.
    return WithChangedRows(
        {
            LinkingRow(7402, MachType::Bool, kUnitPlain, "false", "!%1"),
            LinkingRow(7865, MachType::Bool, kUnitPlain, "true", "%1", "true", kZProfileRampHelp),
            LinkingRow(6815, MachType::Bool, kUnitPlain, "false", "!%1", "true",
                       kForceRetractRampHelp),
            LinkingRow(6734, MachType::Real, kUnitAngle, "2",
                       "DDV_MinRealEx(%1, 0) && DDV_MaxRealEx(%1, 90)"),
            LinkingRow(6740, MachType::Real, kUnitDistance, "3", "DDV_MinDistance(%1, 0)"),
            LinkingRow(6729, MachType::Real, kUnitDistance,
                       "((ToolShaftRadius() == ToolCornerRadius()) ? (2.0 * ToolShaftRadius()) : "
                       "(1.9 * ToolFlatRadius()))",
                       aboveZero),
            LinkingRow(6744, MachType::Int, kUnitPlain, "1"),
            LinkingRow(6761, MachType::Real, kUnitDistance,
                       "HelixDiameter() * Pi() * tan(MaxRampAngle())"),
            LinkingRow(6774, MachType::Real, kUnitDistance, "1.1 * ToolShaftRadius()", aboveZero),
            LinkingRow(6777, MachType::Real, kUnitDistance,
                       "ProfileRampScanForward() * tan(MaxRampAngle())", aboveZero),
            LinkingRow(6731, MachType::Real, kUnitDistance, "HelixDiameter()", aboveZero),
        },
        changed);
}

void CGeneralLinkerPlan::DeclareProfileRampParameters()
{
    DeclareLinkingRows(*this, ProfileRampRows({}));
}

// Merges the profile ramp rows with the surface ramp rows of the grid plans for kinds that offer
// both, and declares them in one pass. Should both sets hold the same id, the profile row comes
// first and is the one kept.
void CGeneralLinkerPlan::DeclareCombinedRampParameters()
{
    std::vector<SParameterRow> rows;
    // The Z profile switch is left out because its replacement is added at the end; were the
    // standard row still in the list, it would be declared first and the replacement skipped. Row
    // 6815 is dropped without a replacement.
    for (const SParameterRow& row : ProfileRampRows({}))
        if (row.id != 7865 && row.id != 6815)
            rows.push_back(row);
    // Row 7009 defaults to half the longest stay on the surface. When that longest stay is 0 the
    // default is 0 too, which the above-zero check would refuse, so the validation accepts any
    // value in that case.
    const std::vector<SParameterRow> surface = MakeGridRampRows({
        LinkingRow(6785, MachType::Int, kUnitPlain, "0"),
        LinkingRow(6735, MachType::Real, kUnitAngle, "10",
                   "DDV_MinRealEx(%1, 0) && DDV_MaxRealEx(%1, 90)"),
        LinkingRow(7009, MachType::Real, kUnitDistance, "LinkMaxStayOnSurface() / 2.0",
                   "LinkMaxStayOnSurface() == 0 || DDV_MinRealEx(%1, 0)"),
        LinkingRow(7419, MachType::Real, kUnitDistance, "1000000", "DDV_MinDistance(%1, 0)"),
    });
    // The ramp group declares the stay-on-surface distance, the smoothing
    // switch and the cutter compensation.
    for (const SParameterRow& row : surface)
        if (row.id != 6943 && row.id != 6944 && row.id != 7870)
            rows.push_back(row);
    // Here the switch is held at false, the reverse of the row in ProfileRampRows.
    rows.push_back(
        LinkingRow(7865, MachType::Bool, kUnitPlain, "false", "!%1", "true", kZProfileRampHelp));
    DeclareLinkingRows(*this, rows);
}

bool CGeneralLinkerPlan::CreateOutputs(EvaPlan&)
{
    return CreateOutput(kParamLinkedToolpath, kTypeTessToolpathCollection, true, Undocumented());
}

// The version goes ahead of the base data, and Load must read the two in the same order.
void CGeneralLinkerPlan::Save(EntityArchive& archive)
{
    archive.WriteValue(kClassVersion);
    CMachiningBasePlan::Save(archive);
}

// The version is checked before anything else is read, so a record with another layout is refused
// before it can change the plan.
void CGeneralLinkerPlan::Load(EntityArchive& archive)
{
    ReadClassVersion(archive);
    ReadMachiningPlan(archive, *this);
}

// Puts one more version number ahead of the record that Save writes, so the archive holds two
// versions and then the base data. Such a record must be read with LoadOverBase; Load would take
// the second version for the start of the base data. The qualified call keeps to this class's
// Save, so a kind whose own Save calls this does not end up calling itself.
void CGeneralLinkerPlan::SaveOverBase(EntityArchive& archive)
{
    archive.WriteValue(kClassVersion);
    CGeneralLinkerPlan::Save(archive);
}

// Reads the extra version and then the record of this class, mirroring SaveOverBase step by step.
void CGeneralLinkerPlan::LoadOverBase(EntityArchive& archive)
{
    ReadClassVersion(archive);
    CGeneralLinkerPlan::Load(archive);
}

// Only an exact match is accepted: a lower number is refused with the same message as a higher
// one. The zero start value gives a defined number to compare.
void CGeneralLinkerPlan::ReadClassVersion(EntityArchive& archive)
{
    std::int32_t version = 0;
    archive.ReadValue(version);
    if (version != kClassVersion)
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
}

// Sorts the plan that made the passes into the family that linking works with. Plan types not
// listed give Other rather than an error, but a key that does not lead to a plan throws.
int GetPassesKind(CEntityDatabase* database, CEntityKey planKey)
{
    std::int32_t type = 0;
    {
        // The holder lives only in this block. The type is copied out and the entity released
        // before the imported case below opens an evaluator on the same plan.
        CEntityHolderR<CEntityBase> entity(database, planKey);
        auto* plan = dynamic_cast<CPlanBase*>(entity.Get());
        // True for an entity of another class and also for a null one, since dynamic_cast of a
        // null pointer gives null.
        if (!plan)
            ThrowSourceLocationException(kMsgRecordNotOfExpectedType);
        type = plan->GetPlanType();
    }
    switch (type) {
    case kTypeWaterlinePassesPlan:
        return PassesKind::Waterline;
    case kTypeRasterPassesPlan:
    case kTypeConstantStepoverPassesFrom2DBoundariesPlan:
    case kTypeConstantStepoverPassesFromPassesPlan:
    case kTypePencilPassesPlan:
    case kTypeBoundaryPassesPlan:
    case kTypeRadialPassesPlan:
    case kTypeSpiralPassesPlan:
    case kTypeMorphedPassesPlan:
    case kTypeConstantStepoverPassesFrom3DBoundariesPlan:
        return PassesKind::Pattern;
    case kTypeAreaClearancePassesPlan:
        return PassesKind::AreaClearance;
    case kTypeHorizontalAreaPassesPlan:
        return PassesKind::HorizontalArea;
    case kTypeCoreRoughingPassesPlan:
        return PassesKind::CoreRoughing;
    case kTypeDrillingCyclePlan:
        return PassesKind::DrillingCycle;
    case kTypeMachineAlongCurvePlan:
        return PassesKind::AlongCurve;
    case kTypeImportedPassesPlan: {
        // The type alone does not settle imported passes, so the plan is asked whether they lie on
        // constant Z levels. If the parameter cannot be read, the answer is set to false, whatever
        // the failed read left behind, and the passes count as Pattern.
        EvaPlan evaluator(*database, planKey, EvaPlan::SInteractive{});
        bool constantLevels = false;
        if (!evaluator.TryGetBoolParameter(kParamPassesConstantZLevels, constantLevels))
            constantLevels = false;
        return constantLevels ? PassesKind::ConstantZImported : PassesKind::Pattern;
    }
    case kTypeZigZagRoughingPassesPlan:
        return PassesKind::ZigZagRoughing;
    case kTypeRestFinishingPassesPlan:
        return PassesKind::RestFinishing;
    default:
        return PassesKind::Other;
    }
}

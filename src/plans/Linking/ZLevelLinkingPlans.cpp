/*
 * Declares the parameters and outputs of linking plans for passes made level by level, and of the
 * one for drilling cycles. Rows hold an id, a type, a unit and macro text for the default, the
 * check and the enabling condition, so the formulas stay text here and the C++ compiler doesn't
 * check them. The area clearance functions build shared row lists; the other kinds take them,
 * replace rows by id, drop or reorder some, and pass the result to DeclareLinkingRows.
 * Constructors hand the direction, ordering and ramp groups to DeclareKindGroups as callables,
 * while lead trimming, ramp and link groups are virtual overrides. Outputs are created in sequence
 * and stop at the first failure.
 */
#include "plans/Linking/ZLevelLinkingPlans.h"

#include <algorithm>

#include "Core/EntityTypeNumbers.h"
#include "plans/Framework/PlanWords.h"
#include "plans/Linking/GridLinkingPlan.h"
#include "plans/MachiningParameters/ZLevelProfileParameters.h"

namespace {
// Check text for a distance that may be zero but not negative; %1 stands for the value being
// checked.
const char* const kAtLeastZero = "DDV_MinDistance(%1, 0)";

// The input plan trims or converts the passes of another plan, or trims them
// to the surfaces as it makes them.
const char* const kTrimsOrConverts =
    "(PlanTypeNumber(MachiningPasses()) != EntityTypeNumber(MachiningPasses())) || "
    "(EvaluateB(MachiningPasses(), 6990) && EvaluateB(MachiningPasses(), 7399))";

const char* const kCutterCompensationHelp =
    "The cutter compensation applied to passes, 0 is Off, 1 is Left, 2 is Right";

// Works on its own copy of the rows, so the caller's list is untouched. The rows that stay keep
// their order, and an id that no row has is ignored.
std::vector<SParameterRow> Without(std::vector<SParameterRow> rows,
                                   std::initializer_list<std::int32_t> ids)
{
    std::erase_if(rows, [&](const SParameterRow& row) {
        return std::find(ids.begin(), ids.end(), row.id) != ids.end();
    });
    return rows;
}

// Gives the first row with the id, or end() when there is none, so callers that dereference or
// swap the result must know the row is present. Adding or erasing rows afterwards can invalidate
// the iterator.
std::vector<SParameterRow>::iterator RowOf(std::vector<SParameterRow>& rows, std::int32_t id)
{
    return std::find_if(rows.begin(), rows.end(),
                        [id](const SParameterRow& row) { return row.id == id; });
}

// The list order is the creation order. The first output that can't be created ends the loop with
// false; outputs made before it are not undone here. An empty list gives true.
bool CreateOutputsInTurn(CPlanBase& plan,
                         std::initializer_list<std::pair<std::int32_t, std::int32_t>> outputs)
{
    for (const auto& [id, type] : outputs)
        if (!plan.CreateOutput(id, type, true, PlanWords().undocumentedParameter))
            return false;
    return true;
}
}  // namespace

// The shared ordering group. Replacements go in last, so a kind's own row wins over the one listed
// here. The list in changed refers to an array that lives only for the caller's full expression,
// so it must be used up here and not stored.
std::vector<SParameterRow> AreaClearanceOrderingRows(std::initializer_list<SParameterRow> changed)
{
    // The defaults of 6798 and 7398 are exact opposites: 6798 spells out the negation of
    // kTrimsOrConverts. With equal type numbers and both 6990 and 7399 true, 6798 becomes false
    // and 7398 true; with either of the two false, it is the other way round. An edit to one text
    // needs the matching edit in the other. Row 7630 defaults to 2 and its check accepts nothing
    // else. For 6928, a value of 10 in the input plan's 6802 gives 2.0 * 10 * 1.1 = 22, and 6931
    // then takes its default from the same-level overlap.
    const std::vector<SParameterRow> rows = MakeOrderingRows({
        LinkingRow(6798, MachType::Bool, kUnitPlain,
                   "(PlanTypeNumber(MachiningPasses()) == EntityTypeNumber(MachiningPasses())) && "
                   "!(EvaluateB(MachiningPasses(), 6990) && EvaluateB(MachiningPasses(), 7399))"),
        LinkingRow(6926, MachType::Bool, kUnitPlain, "true"),
        LinkingRow(6805, MachType::Bool, kUnitPlain, "true"),
        LinkingRow(6767, MachType::Bool, kUnitPlain, "false"),
        LinkingRow(7630, MachType::Int, kUnitPlain, "2", "%1 == 2", "!LinkSimpleOrder()"),
        LinkingRow(6928, MachType::Real, kUnitDistance,
                   "2.0 * EvaluateR(MachiningPasses(), 6802) * 1.1", kAtLeastZero,
                   "LinkORLimitRangeSameLevel()"),
        LinkingRow(6929, MachType::Bool, kUnitPlain, "true"),
        LinkingRow(6931, MachType::Real, kUnitDistance, "LinkORSameLevelOverlap()", kAtLeastZero,
                   "LinkORLimitRangeAdjacentLevel() && !LinkORWholeLevelBeforeNext()"),
        LinkingRow(6933, MachType::Bool, kUnitPlain, "true"),
        LinkingRow(6934, MachType::Bool, kUnitPlain, "false"),
        LinkingRow(6935, MachType::Bool, kUnitPlain, "false"),
        LinkingRow(6936, MachType::Bool, kUnitPlain, "false"),
        LinkingRow(7398, MachType::Bool, kUnitPlain, kTrimsOrConverts),
    });
    return WithChangedRows(rows, changed);
}

// The shared ramp group, used whole by several kinds and with changes by the horizontal area kind.
std::vector<SParameterRow> AreaClearanceRampRows(std::initializer_list<SParameterRow> changed)
{
    // Row 6943 falls back to 200 unless the passes are trimmed to the surface or both 6990 and
    // 7399 are true, when it is the adjusted cutter diameter. The max() calls set lower limits:
    // for 6780, a 6802 of 1 gives 0.5 and one of 8 gives 2; for 6970, a clearance of 3 gives 4 and
    // one of 10 gives 11. The check of 7401 is the value itself, so only true passes.
    return WithChangedRows(
        {
            LinkingRow(6943, MachType::Real, kUnitDistance,
                       "(PassesTrimmedToSurface(MachiningPasses())) || "
                       "(EvaluateB(MachiningPasses(), 6990) && EvaluateB(MachiningPasses(), "
                       "7399)) ? ToolCutterDiameterAdjusted() : 200.0",
                       kAtLeastZero),
            LinkingRow(6780, MachType::Real, kUnitDistance,
                       "max(0.5, (0.25 * EvaluateR(MachiningPasses(), 6802)))", kAtLeastZero),
            LinkingRow(7293, MachType::Real, kUnitDistance, "3.0 * ProfileLinkRadius()",
                       kAtLeastZero),
            LinkingRow(6787, MachType::Real, kUnitDistance, "1", kAtLeastZero),
            LinkingRow(7401, MachType::Bool, kUnitPlain, "true", "%1"),
            LinkingRow(6970, MachType::Real, kUnitDistance,
                       "max(4.0, 1.1 * ProfileLinkClearance())", "DDV_MinDistanceEx(%1, 0)"),
            LinkingRow(7419, MachType::Real, kUnitDistance, "1000000", kAtLeastZero),
            LinkingRow(7628, MachType::Bool, kUnitPlain, "false"),
            LinkingRow(7870, MachType::Int, kUnitPlain, "0", "true", "true",
                       kCutterCompensationHelp),
        },
        changed);
}

// The plan is needed because the group comes from its own LeadTrimmingRows; it is const, so
// building the rows declares nothing. The caller must still pass the result to DeclareLinkingRows.
std::vector<SParameterRow>
AreaClearanceLeadTrimmingRows(const CGeneralLinkerPlan& plan,
                              std::initializer_list<SParameterRow> changed)
{
    // The checks of 6909 and 6962 accept only 0. A kind that wants another value there must
    // replace the row, since a new default alone would fail this check.
    const std::vector<SParameterRow> rows = plan.LeadTrimmingRows({
        LinkingRow(6940, MachType::Int, kUnitPlain, "1"),
        LinkingRow(6945, MachType::Real, kUnitDistance, "2", kAtLeastZero),
        LinkingRow(6909, MachType::Real, kUnitDistance, "0.0", "%1 == 0.0"),
        LinkingRow(6962, MachType::Real, kUnitDistance, "0.0", "%1 == 0.0"),
    });
    return WithChangedRows(rows, changed);
}

std::vector<SParameterRow> AreaClearanceLinkRows(const CGeneralLinkerPlan& plan,
                                                 std::initializer_list<SParameterRow> changed)
{
    // The default of 6952 clears the stepdown by 2: a stepdown of 3 gives 5. The row is enabled
    // only while the retract style is not 2.
    const std::vector<SParameterRow> rows = plan.LinkRows({
        LinkingRow(6939, MachType::Int, kUnitPlain, "1"),
        LinkingRow(6952, MachType::Real, kUnitDistance, "Stepdown() + 2.0", kAtLeastZero,
                   "LinkRetractStyle() != 2"),
        LinkingRow(6956, MachType::Real, kUnitDistance, "0", kAtLeastZero),
    });
    return WithChangedRows(rows, changed);
}

CAreaClearanceLinkingPlan::CAreaClearanceLinkingPlan()
    : CGeneralLinkerPlan(kTypeAreaClearanceLinkingPlan)
{
    // Called from the constructor's body, where virtual calls already reach this class's
    // overrides; during the base constructor they would still end at the base versions. The
    // callables capture this.
    DeclareKindGroups([this] { DeclareZLevelDirectionParameters(); },
                      [this] { DeclareLinkingRows(*this, AreaClearanceOrderingRows({})); },
                      [this] { CGeneralLinkerPlan::DeclareProfileRampParameters(); }, true);
}

// Static and working on any CPlanBase, because the other kinds that use it are siblings of this
// class and not derived from it. A new output added here appears in those kinds too.
bool CAreaClearanceLinkingPlan::CreateAreaClearanceOutputs(CPlanBase& plan)
{
    return CreateOutputsInTurn(plan, {{kParamLinkedToolpath, kTypeTessToolpathCollection},
                                      {kParamInaccessiblePasses, kTypeMachiningPassesCollection}});
}

bool CAreaClearanceLinkingPlan::CreateOutputs(EvaPlan&)
{
    return CreateAreaClearanceOutputs(*this);
}

void CAreaClearanceLinkingPlan::DeclareLeadTrimmingParameters()
{
    DeclareLinkingRows(*this, AreaClearanceLeadTrimmingRows(*this, {}));
}

void CAreaClearanceLinkingPlan::DeclareRampParameters()
{
    DeclareLinkingRows(*this, AreaClearanceRampRows({}));
}

void CAreaClearanceLinkingPlan::DeclareLinkParameters()
{
    DeclareLinkingRows(*this, AreaClearanceLinkRows(*this, {}));
}

CCoreRoughingLinkingPlan::CCoreRoughingLinkingPlan()
    : CGeneralLinkerPlan(kTypeCoreRoughingLinkingPlan)
{
    DeclareKindGroups([this] { DeclareZLevelDirectionParameters(); },
                      [this] { DeclareLinkingRows(*this, AreaClearanceOrderingRows({})); },
                      [this] { CGeneralLinkerPlan::DeclareProfileRampParameters(); }, true);
    // Must be looked up before the core roughing parameters are declared, or the test below could
    // not tell a new parameter from one that was already there.
    const bool declared = FindParameter(MachParam::CoreRoughingTrimOffset) != nullptr;
    // The trace is told of the trim offset only when this call brought it in. If it was absent
    // before and present now, it is recorded once; if it was present before, or is still absent,
    // nothing is recorded.
    DeclareCoreRoughingParameters(*this, kTypeCoreRoughingLinkingPlan);
    if (!declared && FindParameter(MachParam::CoreRoughingTrimOffset))
        CLinkingDeclarationTrace::RecordDeclared(MachParam::CoreRoughingTrimOffset);
}

bool CCoreRoughingLinkingPlan::CreateOutputs(EvaPlan&)
{
    return CreateCoreRoughingOutputs(*this);
}

// The && keeps the order: the extension boundaries are not attempted when either area clearance
// output fails.
bool CCoreRoughingLinkingPlan::CreateCoreRoughingOutputs(CPlanBase& plan)
{
    return CAreaClearanceLinkingPlan::CreateAreaClearanceOutputs(plan) &&
           CreateOutputsInTurn(
               plan, {{kParamCoreRoughingExtensionBoundaries, kTypeTessBoundaryCollection}});
}

void CCoreRoughingLinkingPlan::DeclareLeadTrimmingParameters()
{
    // Differs from area clearance in 6940, which starts at 0 instead of 1, and in the extra row
    // 7526 below.
    std::vector<SParameterRow> rows =
        AreaClearanceLeadTrimmingRows(*this, {LinkingRow(6940, MachType::Int, kUnitPlain, "0")});
    // Default and check share the trim offset as lower limit, so the default can't fall below what
    // the check demands. With an adjusted cutter diameter of 10, an offset of 4 gives 5.5 and an
    // offset of 7 gives 7.
    rows.push_back(LinkingRow(7526, MachType::Real, kUnitDistance,
                              "max(ToolCutterDiameterAdjusted() * 0.55, CoreRoughingTrimOffset())",
                              "DDV_MinDistance(%1, CoreRoughingTrimOffset())"));
    DeclareLinkingRows(*this, rows);
}

void CCoreRoughingLinkingPlan::DeclareRampParameters()
{
    DeclareLinkingRows(*this, AreaClearanceRampRows({}));
}

void CCoreRoughingLinkingPlan::DeclareLinkParameters()
{
    DeclareLinkingRows(*this, AreaClearanceLinkRows(*this, {}));
}

CWaterlineLinkingPlan::CWaterlineLinkingPlan() : CGeneralLinkerPlan(kTypeWaterlineLinkingPlan)
{
    // The direction, ordering and profile ramp groups are this class's own. The link group isn't
    // overridden, so it stays that of the general linker and not the area clearance one.
    DeclareKindGroups([this] { DeclareDirectionStyle(); }, [this] { DeclareOrderingParameters(); },
                      [this] { DeclareProfileRampParameters(); }, true);
}

bool CWaterlineLinkingPlan::CreateOutputs(EvaPlan&)
{
    return CAreaClearanceLinkingPlan::CreateAreaClearanceOutputs(*this);
}

void CWaterlineLinkingPlan::DeclareDirectionStyle()
{
    // The two rows after 7356 are derived from the waterline direction style: style 0 gives 6768 =
    // 0 and 6763 false, style 1 gives 0 and true, style 2 gives 1 and false.
    const SParameterRow rows[] = {
        LinkingRow(7356, MachType::Int, kUnitPlain, "0"),
        LinkingRow(6768, MachType::Int, kUnitPlain,
                   "LinkWaterlineDirectionStyle() == 2 ? 1 /* birectional */ : 0 /* one way */"),
        LinkingRow(6763, MachType::Bool, kUnitPlain, "LinkWaterlineDirectionStyle() == 1"),
        LinkingRow(6766, MachType::Bool, kUnitPlain, "false"),
        LinkingRow(6725, MachType::Bool, kUnitPlain, "false"),
    };
    DeclareLinkingRows(*this, rows);
}

void CWaterlineLinkingPlan::DeclareOrderingParameters()
{
    // Each overlap edit is enabled by its own check box: the adjacent-level
    // range takes the same-level range's place in the group and the other
    // way round, but not its switch.
    std::vector<SParameterRow> rows = WithChangedRows(
        Without(AreaClearanceOrderingRows({}), {6798}),
        {
            LinkingRow(6972, MachType::Bool, kUnitPlain, "false"),
            LinkingRow(6926, MachType::Bool, kUnitPlain, "DisableIntelligentOrder()"),
            LinkingRow(7630, MachType::Int, kUnitPlain, "1", "%1 == 1", "!LinkSimpleOrder()"),
            LinkingRow(6931, MachType::Real, kUnitDistance, "2.2 * ToolShaftRadius()", kAtLeastZero,
                       "LinkORLimitRangeAdjacentLevel() && !LinkORWholeLevelBeforeNext()"),
            LinkingRow(6928, MachType::Real, kUnitDistance, "LinkORAdjacentLevelOverlap()",
                       kAtLeastZero, "LinkORLimitRangeSameLevel()"),
            LinkingRow(7398, MachType::Bool, kUnitPlain, "false"),
        });
    // The dependency between the overlaps runs the other way than in area clearance: here 6931 is
    // worked out from the shaft radius and 6928 copies the adjacent-level overlap. The swap moves
    // whole rows, so each keeps its own enabling condition. Both ids must still be in the list at
    // this point.
    std::iter_swap(RowOf(rows, 6928), RowOf(rows, 6931));
    DeclareLinkingRows(*this, rows);
}

void CWaterlineLinkingPlan::DeclareLeadTrimmingParameters()
{
    // Both rows are replaced as a whole, check included, which lifts the area clearance limit to
    // 0. A helix diameter of 8 gives 4 for 6909.
    DeclareLinkingRows(*this, AreaClearanceLeadTrimmingRows(
                                  *this, {
                                             LinkingRow(6909, MachType::Real, kUnitDistance,
                                                        "HelixDiameter() / 2.0 ", kAtLeastZero),
                                             LinkingRow(6962, MachType::Real, kUnitDistance,
                                                        "LinkVerticalLeadInRadius()", kAtLeastZero),
                                         }));
}

void CWaterlineLinkingPlan::DeclareRampParameters()
{
    // Starts from the grid ramp rows, not the area clearance ones, so edits to
    // AreaClearanceRampRows don't reach this kind. The angle in 6735 is bounded by 0 and 90 and
    // enabled only for surface ramp style 1.
    DeclareLinkingRows(
        *this,
        MakeGridRampRows({
            LinkingRow(6943, MachType::Real, kUnitDistance, "Stepdown() * 2", kAtLeastZero),
            LinkingRow(6735, MachType::Real, kUnitAngle, "5",
                       "DDV_MinRealEx(%1, 0) && DDV_MaxRealEx(%1, 90)", "SurfaceRampStyle() == 1"),
            LinkingRow(6784, MachType::Real, kUnitDistance, "0.0005", "DDV_MinRealEx(%1, 0)"),
            LinkingRow(7009, MachType::Real, kUnitDistance, "Stepdown()", kAtLeastZero),
            LinkingRow(7419, MachType::Real, kUnitDistance, "1000000", kAtLeastZero),
        }));
}

void CWaterlineLinkingPlan::DeclareWanderParameters()
{
    DeclareWanderGroup("true");
}

void CWaterlineLinkingPlan::DeclareProfileRampParameters()
{
    // Row 7865 defaults to false and its check, the negated value, refuses true. For 6729 a
    // ball-nosed tool with corner radius 5 gives 10, another tool with flat radius 5 gives 9.5.
    // Row 6777 is the height gained over the forward scan at the maximum ramp angle: 11 at 10
    // degrees is about 1.94. Row 6815 is taken out after the group is built.
    DeclareLinkingRows(
        *this,
        Without(
            ProfileRampRows({
                LinkingRow(7865, MachType::Bool, kUnitPlain, "false", "!%1"),
                LinkingRow(6734, MachType::Real, kUnitAngle, "10",
                           "DDV_MinReal(%1, 0) && DDV_MaxRealEx(%1, 90)"),
                LinkingRow(6729, MachType::Real, kUnitDistance,
                           "ToolIsBallNosed() ? 2.0 * ToolCornerRadius() : 1.9 * "
                           "ToolFlatRadius()",
                           kAtLeastZero),
                LinkingRow(6774, MachType::Real, kUnitDistance, "1.1 * ToolShaftRadius()",
                           kAtLeastZero),
                LinkingRow(6777, MachType::Real, kUnitDistance,
                           "ProfileRampScanForward() * tan(MaxRampAngle())", kAtLeastZero),
                LinkingRow(6731, MachType::Real, kUnitDistance, "HelixDiameter()", kAtLeastZero),
            }),
            {6815}));
}

CHorizontalAreaLinkingPlan::CHorizontalAreaLinkingPlan()
    : CGeneralLinkerPlan(kTypeHorizontalAreaLinkingPlan)
{
    DeclareKindGroups([this] { DeclareZLevelDirectionParameters(); },
                      [this] { DeclareOrderingParameters(); },
                      [this] { DeclareProfileRampParameters(); }, true);
}

bool CHorizontalAreaLinkingPlan::CreateOutputs(EvaPlan&)
{
    return CAreaClearanceLinkingPlan::CreateAreaClearanceOutputs(*this);
}

void CHorizontalAreaLinkingPlan::DeclareOrderingParameters()
{
    // Replaces both tests of the input plan by constants. They remain opposites, as in the shared
    // rows, but no longer depend on how the passes were made.
    DeclareLinkingRows(*this, AreaClearanceOrderingRows({
                                  LinkingRow(6798, MachType::Bool, kUnitPlain, "true"),
                                  LinkingRow(7398, MachType::Bool, kUnitPlain, "false"),
                              }));
}

void CHorizontalAreaLinkingPlan::DeclareLeadTrimmingParameters()
{
    // Row 6942 takes the larger vertical lead radius plus a tenth: radii of 2 and 3 give 3.3. Row
    // 6909 still starts at 0, but is replaced so that its check also accepts larger values.
    DeclareLinkingRows(
        *this,
        AreaClearanceLeadTrimmingRows(
            *this, {
                       LinkingRow(6942, MachType::Real, kUnitDistance,
                                  "max(LinkVerticalLeadInRadius(), LinkVerticalLeadOutRadius()) * "
                                  "1.1",
                                  kAtLeastZero),
                       LinkingRow(6909, MachType::Real, kUnitDistance, "0", kAtLeastZero),
                       LinkingRow(6962, MachType::Real, kUnitDistance, "LinkVerticalLeadInRadius()",
                                  kAtLeastZero),
                       LinkingRow(6804, MachType::Real, kUnitAngle, "5", kAtLeastZero),
                   }));
}

void CHorizontalAreaLinkingPlan::DeclareRampParameters()
{
    // Row 6943 is a plain 200 here, whatever trimming the passes had. Row 7401 follows the axial
    // offset of the input passes and, unlike the shared row, is given no check that insists on
    // true.
    DeclareLinkingRows(
        *this,
        Without(AreaClearanceRampRows({
                    LinkingRow(6943, MachType::Real, kUnitDistance, "200", kAtLeastZero),
                    LinkingRow(7401, MachType::Bool, kUnitPlain, "!InputPassesAxiallyOffset()"),
                }),
                {6970}));
}

void CHorizontalAreaLinkingPlan::DeclareLinkParameters()
{
    // A changed row takes the place of the whole shared row, so 6952 has to repeat its enabling
    // condition. Its default is a fixed 2, with no stepdown added.
    DeclareLinkingRows(
        *this,
        AreaClearanceLinkRows(
            *this, {
                       LinkingRow(6952, MachType::Real, kUnitDistance, "2", kAtLeastZero,
                                  "LinkRetractStyle() != 2"),
                       LinkingRow(6954, MachType::Real, kUnitAngle, "3", kAtLeastZero, "true",
                                  "Any vertical arcs - lead in, lead out, curl over, curl down or "
                                  "smoothing - in the linking motion, with an angle less than "
                                  "this, are not added.This prevents excessive numbers of very "
                                  "small arcs."),
                       LinkingRow(6956, MachType::Real, kUnitDistance, "1", kAtLeastZero),
                   }));
}

void CHorizontalAreaLinkingPlan::DeclareProfileRampParameters()
{
    // Uses the same test as row 7401 in this class's ramp group: axially offset passes make both
    // defaults false, other passes make both true. Keep the two in step.
    DeclareLinkingRows(*this, ProfileRampRows({
                                  LinkingRow(6815, MachType::Bool, kUnitPlain,
                                             "InputPassesAxiallyOffset() ? false : true"),
                              }));
}

CZigZagRoughingLinkingPlan::CZigZagRoughingLinkingPlan()
    : CGeneralLinkerPlan(kTypeZigZagRoughingLinkingPlan)
{
    DeclareKindGroups([this] { DeclareDirectionStyle(); }, [this] { DeclareOrderingParameters(); },
                      [this] { CGeneralLinkerPlan::DeclareProfileRampParameters(); }, true);
}

bool CZigZagRoughingLinkingPlan::CreateOutputs(EvaPlan&)
{
    return CAreaClearanceLinkingPlan::CreateAreaClearanceOutputs(*this);
}

void CZigZagRoughingLinkingPlan::DeclareDirectionStyle()
{
    // Row 8035 starts as the opposite of the climb milling choice, so the two directions differ by
    // default. Row 6763 can be edited only while the direction style is 0.
    const SParameterRow rows[] = {
        LinkingRow(7326, MachType::Bool, kUnitPlain, "true"),
        LinkingRow(8035, MachType::Bool, kUnitPlain, "!LinkClimbMilling()"),
        LinkingRow(6725, MachType::Bool, kUnitPlain, "false"),
        LinkingRow(6768, MachType::Int, kUnitPlain, "1"),
        LinkingRow(6766, MachType::Bool, kUnitPlain, "false"),
        LinkingRow(6763, MachType::Bool, kUnitPlain, "false", "true", "LinkDirectionStyle() == 0"),
    };
    DeclareLinkingRows(*this, rows);
}

void CZigZagRoughingLinkingPlan::DeclareOrderingParameters()
{
    // The range must cover the wider of two distances read from the input plan: with 6802 at 4 and
    // 6873 at 10, the choice is between 8.8 and 15, so 15 is used.
    std::vector<SParameterRow> rows = AreaClearanceOrderingRows({
        LinkingRow(
            6928, MachType::Real, kUnitDistance,
            "max(2.0 * EvaluateR(MachiningPasses(), 6802) * 1.1,EvaluateR(MachiningPasses(), "
            "6873) * 1.5)",
            kAtLeastZero, "LinkORLimitRangeSameLevel()"),
    });
    // Row 6927 isn't among the rows listed in AreaClearanceOrderingRows, so it has to come from
    // MakeOrderingRows, and its help must contain the phrase searched for below. Changing either
    // the row or that wording means changing this step. The reference points into rows, so nothing
    // may be added to or removed from the list while it is in use.
    CString& help = RowOf(rows, 6927)->help;
    const CString areaClearance = "Area Clearance Linking.";
    // Searches from the end, so only the last occurrence of the phrase is replaced.
    help.replace(help.rfind(areaClearance), areaClearance.size(), "zigzag roughing Linking.");
    DeclareLinkingRows(*this, rows);
}

void CZigZagRoughingLinkingPlan::DeclareLeadTrimmingParameters()
{
    DeclareLinkingRows(*this, AreaClearanceLeadTrimmingRows(*this, {}));
}

void CZigZagRoughingLinkingPlan::DeclareRampParameters()
{
    DeclareLinkingRows(*this, AreaClearanceRampRows({}));
}

void CZigZagRoughingLinkingPlan::DeclareLinkParameters()
{
    DeclareLinkingRows(*this, AreaClearanceLinkRows(*this, {}));
}

CDrillingCycleLinkingPlan::CDrillingCycleLinkingPlan()
    : CGeneralLinkerPlan(kTypeDrillingCycleLinkingPlan)
{
    // Declared ahead of the linker groups, so the hole depth comes first among the parameters this
    // constructor adds.
    DeclareDrillingDepth();
    // Takes the simple direction group and the combined ramp group in place of the Z level
    // direction and profile ramp groups.
    DeclareKindGroups([this] { DeclareSimpleDirectionParameters(); },
                      [this] { DeclareOrderingParameters(); },
                      [this] { DeclareCombinedRampParameters(); }, false);
}

bool CDrillingCycleLinkingPlan::CreateOutputs(EvaPlan&)
{
    return CAreaClearanceLinkingPlan::CreateAreaClearanceOutputs(*this);
}

void CDrillingCycleLinkingPlan::DeclareDrillingDepth()
{
    // The default reads the parameter with the same id from the input plan, so the depth follows
    // the drilling passes unless it is set here.
    const SParameterRow rows[] = {
        LinkingRow(7542, MachType::Real, kUnitDistance, "EvaluateR(MachiningPasses(), 7542)",
                   "true", "true",
                   "The depth of the hole with respect to the start from part (with additional "
                   "offset - DrillingStart).  Drilling data plan - the total drilling depth of "
                   "the hole."),
    };
    DeclareLinkingRows(*this, rows);
}

void CDrillingCycleLinkingPlan::DeclareOrderingParameters()
{
    // Only two ordering rows, built without MakeOrderingRows, which is why the help of 7630 is
    // passed in explicitly. Its check accepts only 1.
    const SParameterRow rows[] = {
        LinkingRow(6767, MachType::Bool, kUnitPlain, "false"),
        LinkingRow(7630, MachType::Int, kUnitPlain, "1", "%1 == 1", "true", OrderingTypeHelp()),
    };
    DeclareLinkingRows(*this, rows);
}

void CDrillingCycleLinkingPlan::DeclareLeadTrimmingParameters()
{
    // Built straight from the general linker's rows, so the area clearance rows that hold 6909 and
    // 6962 at 0 don't apply to this kind.
    DeclareLinkingRows(*this,
                       LeadTrimmingRows({
                           LinkingRow(6940, MachType::Int, kUnitPlain, "1"),
                           LinkingRow(6945, MachType::Real, kUnitDistance, "0", kAtLeastZero),
                       }));
}

void CDrillingCycleLinkingPlan::DeclareRampParameters()
{
    // A short list of its own; changes to the shared ramp rows don't affect drilling, apart from
    // the help text of 7870, which is the same constant.
    const SParameterRow rows[] = {
        LinkingRow(6943, MachType::Real, kUnitDistance, "0", kAtLeastZero),
        LinkingRow(6944, MachType::Bool, kUnitPlain, "false"),
        LinkingRow(7870, MachType::Int, kUnitPlain, "0", "true", "true", kCutterCompensationHelp),
    };
    DeclareLinkingRows(*this, rows);
}

void CDrillingCycleLinkingPlan::DeclareLinkParameters()
{
    // Used as the enabling condition of the rows below: they can't be edited, yet they are still
    // declared with a default. A clear distance of 5, for example, gives 5.5 for 6947. Row 6955 is
    // the exception among the changed rows and gets no such condition.
    const CString never = "false";
    DeclareLinkingRows(
        *this,
        AreaClearanceLinkRows(
            *this, {
                       LinkingRow(6947, MachType::Real, kUnitDistance, "LinkClearSurfaceBy()* 1.1",
                                  kAtLeastZero, never),
                       LinkingRow(6948, MachType::Real, kUnitDistance, "LinkCurlOverradius()",
                                  kAtLeastZero, never),
                       LinkingRow(6949, MachType::Real, kUnitDistance,
                                  "min(LinkVerticalLeadInRadius(), "
                                  "LinkVerticalLeadOutRadius())",
                                  kAtLeastZero, never),
                       LinkingRow(6951, MachType::Real, kUnitDistance, "2", kAtLeastZero, never),
                       LinkingRow(6955, MachType::Real, kUnitDistance, "0", kAtLeastZero),
                   }));
}

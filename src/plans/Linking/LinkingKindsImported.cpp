/*
 * Declares the parameters of the linking kinds for along-curve, imported and rest finishing
 * passes. Each group starts from a shared set of rows or a local table, with rows replaced by id,
 * and is handed to DeclareLinkingRows. Many texts are pieced together from smaller conditions, so
 * operator precedence inside the finished text matters. For imported passes nearly all of them
 * hang on one test, built once as text: whether the passes lie on constant Z levels. The first two
 * kinds also borrow the output creation of other plan classes.
 */
#include "plans/Linking/LinkingKindsImported.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "plans/Framework/ParameterCall.h"
#include "plans/Linking/ZLevelLinkingPlans.h"

namespace {
// Accepts 0 itself; %1 is replaced by the value being checked.
const char* const kAtLeastZero = "DDV_MinDistance(%1, 0)";
// The stricter form, which rejects 0. A default under this check must come out positive for every
// input, or the plan starts out invalid.
const char* const kAboveZero = "DDV_MinDistanceEx(%1, 0)";
const char* const kRampAngleCheck = "DDV_MinRealEx(%1, 0) && DDV_MaxRealEx(%1, 90)";
const char* const kOverLevelPasses = "two passes on different over levels";
const char* const kCutterCompensationHelp =
    "The cutter compensation applied to passes, 0 is Off, 1 is Left, 2 is Right";

const char* const kSmoothingAngleHelp =
    "Smoothing arcs are added to the shortest route motion (see the smoothing radius on the "
    "retracts page), except where the angle between two segments of the shortest route is more "
    "than this.<br/>The default of 175 degrees is slightly less than the 180 degrees of a "
    "straight line. A smaller value adds fewer arcs, only at sharp changes of direction, and can "
    "be set to suit how the machine tool handles arcs at rapid speed.";
const char* const kNarrowCutterHelp =
    "When linking, especially on vertical walls, the cutter would lift off to stay clear of "
    "surfaces that in theory it only brushes, so a very slightly smaller cutter is used. This "
    "value is the reduction of the cutter's size as a percentage of the machining tolerance.";
const char* const kMinArcAngleHelp =
    "Any vertical arcs - lead in, lead out, curl over, curl down or smoothing - in the linking "
    "motion, with an angle less than this, are not added. This prevents excessive numbers of very "
    "small arcs.";
const char* const kForceRetractRampHelp =
    "Whether to force a retract and then profile/helical ramp when connecting between toolpath "
    "levels. A retract will not be forced if the two toolpaths being connected are in the same "
    "pocket. Note. This parameter can only be modified when linking imported passes.";

// The rows in the order of the ids; every id must be among them.
std::vector<SParameterRow> Reordered(const std::vector<SParameterRow>& rows,
                                     std::initializer_list<std::int32_t> ids)
{
    // Copies the first row found for each id. A missing id throws, but a row whose id is not in
    // the list is dropped without notice, so a row added to the source group must be added to the
    // list too. Listing an id twice would give its row twice.
    std::vector<SParameterRow> ordered;
    for (const std::int32_t id : ids) {
        const auto found = std::find_if(rows.begin(), rows.end(),
                                        [id](const SParameterRow& row) { return row.id == id; });
        if (found == rows.end())
            throw std::logic_error("linking group lacks parameter " + std::to_string(id));
        ordered.push_back(*found);
    }
    return ordered;
}

// The helps the general link group leaves out, which these kinds carry.
std::vector<SParameterRow> WithLinkHelps(std::vector<SParameterRow> rows)
{
    // The rows come in by value, so the edits touch this copy only. A help text already present on
    // one of these ids is overwritten, and an id that is absent is simply not met.
    for (SParameterRow& row : rows) {
        if (row.id == 6950)
            row.help = kSmoothingAngleHelp;
        else if (row.id == 6953)
            row.help = kNarrowCutterHelp;
        else if (row.id == 6954)
            row.help = kMinArcAngleHelp;
    }
    return rows;
}

// Builds the text of a call that asks the passes plan whether its levels are constant. As the
// result is a single function call, callers can put a negation before it or join it with other
// conditions without adding parentheses.
CString ImportedTest()
{
    // Sixteen characters hold any 32-bit number: at most eleven with the sign, plus the
    // terminator.
    char id[16];
    std::snprintf(id, sizeof id, "%d", MachParam::PassesConstantZLevels);
    return "EvaluateB(" + MakeParameterCall(MachParam::MachiningPasses) + "," + id + ")";
}
}  // namespace

// ---------------------------------------------------------------------------
// Along-curve passes

CMachineAlongCurveLinkingPlan::CMachineAlongCurveLinkingPlan()
    : CGeneralLinkerPlan(kTypeMachineAlongCurveLinkingPlan)
{
    // The lambdas hand in the groups for which this kind has its own choice, and DeclareKindGroups
    // decides where they fall among the others. They capture this, so they may run only while the
    // plan exists.
    DeclareKindGroups([this] { DeclareSimpleDirectionParameters(); },
                      [this] { DeclareOrderingParameters(); },
                      [this] { DeclareCombinedRampParameters(); }, false);
}

bool CMachineAlongCurveLinkingPlan::CreateOutputs(EvaPlan&)
{
    // The other class is not a base of this one; its static function works on whatever plan it is
    // given. A change to the core roughing outputs therefore changes this kind too.
    return CCoreRoughingLinkingPlan::CreateCoreRoughingOutputs(*this);
}

void CMachineAlongCurveLinkingPlan::DeclareOrderingParameters()
{
    // Both overlap distances start at 0, and the stricter check is kept for 7395, which starts at
    // 0.3.
    DeclareLinkingRows(
        *this, MakeOrderingRows({
                   LinkingRow(6926, MachType::Bool, kUnitPlain, "true"),
                   LinkingRow(6767, MachType::Bool, kUnitPlain, "false"),
                   LinkingRow(6928, MachType::Real, kUnitDistance, "0", kAtLeastZero,
                              "LinkORLimitRangeSameLevel()"),
                   LinkingRow(6931, MachType::Real, kUnitDistance, "0", kAtLeastZero,
                              "LinkORLimitRangeAdjacentLevel() && !LinkORWholeLevelBeforeNext()"),
                   LinkingRow(8043, MachType::Bool, kUnitPlain, "true", "true",
                              "!LinkORWholeLevelBeforeNext()", OverLevelHelp(kOverLevelPasses)),
                   LinkingRow(7395, MachType::Real, kUnitDistance, "0.3", kAboveZero),
               }));
}

void CMachineAlongCurveLinkingPlan::DeclareLeadTrimmingParameters()
{
    // Row 6909 defaults to 2.0 when compensation is left or right (1 or 2) and to 0.0 when it is
    // off. Row 6962 copies HorizontalLeadInRadius(), so the lead-out follows the lead-in until it
    // is set by itself.
    DeclareLinkingRows(
        *this, LeadTrimmingRows({
                   LinkingRow(6940, MachType::Int, kUnitPlain, "1"),
                   LinkingRow(6945, MachType::Real, kUnitDistance, "0", kAtLeastZero),
                   LinkingRow(6909, MachType::Real, kUnitDistance,
                              "MachineAlongCurveCutterComp() != 0 ? 2.0 : 0.0", kAtLeastZero),
                   LinkingRow(6962, MachType::Real, kUnitDistance, "HorizontalLeadInRadius()",
                              kAtLeastZero),
               }));
}

void CMachineAlongCurveLinkingPlan::DeclareRampParameters()
{
    // The compensation is the nearest plan's up the input chain that declares
    // it; the lead extension exists only under compensation. The texts start
    // with a blank as they always have.
    const CString compensated = " ( MachineAlongCurveCutterComp() != 0 )";
    // With compensation on, the lead extension starts at 1.0 and must be above 0; with it off, the
    // default is 0.0, the check accepts nothing else and the row cannot be edited. Row 6970 never
    // defaults below 4.0: a clearance of 3 gives 3.3 and so 4.0, while 5 gives 5.5. The table
    // stands alone and takes nothing from the pattern kinds' ramp group.
    const SParameterRow rows[] = {
        LinkingRow(7870, MachType::Int, kUnitPlain,
                   "(EvaluateIRecursively(MachiningPasses(), 7870, 0))", "true", "true",
                   kCutterCompensationHelp),
        LinkingRow(7769, MachType::Real, kUnitDistance, compensated + " ? 1.0 : 0.0",
                   compensated + " ? DDV_MinDistanceEx(%1, 0.0) : (%1 == 0.0)", compensated,
                   "Extension to linking lead moves applied only when cutter compensation is "
                   "active"),
        LinkingRow(6943, MachType::Real, kUnitDistance, "0.0", kAtLeastZero),
        LinkingRow(6787, MachType::Real, kUnitDistance, "1", kAtLeastZero),
        LinkingRow(6970, MachType::Real, kUnitDistance, "max(4.0, 1.1 * ProfileLinkClearance())",
                   kAboveZero, "true",
                   "Resolution of scanning.  This is normally relative to the size of the cutter."),
    };
    DeclareLinkingRows(*this, rows);
}

void CMachineAlongCurveLinkingPlan::DeclareLinkParameters()
{
    // Rows with this condition still get a value, worked out from other parameters, but cannot be
    // edited.
    const CString never = "false";
    // The helps are added after the rows are merged, so they also reach rows taken unchanged from
    // the general group. Row 6947 follows the surface clearance with a tenth added, so 5 gives
    // 5.5. Row 6952 is the stepdown plus 2, so 3 gives 5, and can be edited unless
    // LinkRetractStyle() is 2.
    DeclareLinkingRows(
        *this, WithLinkHelps(LinkRows({
                   LinkingRow(6939, MachType::Int, kUnitPlain, "1"),
                   LinkingRow(6947, MachType::Real, kUnitDistance, "LinkClearSurfaceBy()* 1.1",
                              kAtLeastZero, never),
                   LinkingRow(6948, MachType::Real, kUnitDistance, "LinkCurlOverradius()",
                              kAtLeastZero, never),
                   LinkingRow(6949, MachType::Real, kUnitDistance,
                              "min(LinkVerticalLeadInRadius(), LinkVerticalLeadOutRadius())",
                              kAtLeastZero, never),
                   LinkingRow(6951, MachType::Real, kUnitDistance, "2", kAtLeastZero, never),
                   LinkingRow(6952, MachType::Real, kUnitDistance, "Stepdown() + 2.0", kAtLeastZero,
                              "LinkRetractStyle() != 2"),
                   LinkingRow(6956, MachType::Real, kUnitDistance, "0", kAtLeastZero),
               })));
}

// ---------------------------------------------------------------------------
// Imported passes

CImportedPassesLinkingPlan::CImportedPassesLinkingPlan()
    : CGeneralLinkerPlan(kTypeImportedPassesLinkingPlan), m_constantLevels(ImportedTest())
{
    // m_constantLevels is set in the initialiser list, before this body runs. The groups declared
    // from here paste it into their texts and would produce broken expressions if it were still
    // empty.
    DeclareKindGroups([this] { DeclarePassDirectionParameters(); },
                      [this] { DeclareOrderingParameters(); },
                      [this] { DeclareProfileRampParameters(); }, true);
}

bool CImportedPassesLinkingPlan::CreateOutputs(EvaPlan&)
{
    // As with the along-curve kind, a static function of an unrelated class does the work, here
    // the area clearance one.
    return CAreaClearanceLinkingPlan::CreateAreaClearanceOutputs(*this);
}

void CImportedPassesLinkingPlan::DeclarePassDirectionParameters()
{
    const CString& levels = m_constantLevels;
    // On constant levels the check on 6768 refuses styles 2 and 3; on other passes it accepts
    // them. Row 6725 can be edited on constant levels only, and 6763 whenever the style is not 1.
    const SParameterRow rows[] = {
        LinkingRow(6766, MachType::Bool, kUnitPlain, "false"),
        LinkingRow(6768, MachType::Int, kUnitPlain, "0",
                   "!( " + levels +
                       " && (LinkDirectionStyle() == 2 || LinkDirectionStyle() == 3) )"),
        LinkingRow(6725, MachType::Bool, kUnitPlain, "false", "true", levels),
        LinkingRow(6763, MachType::Bool, kUnitPlain, "false", "true", "LinkDirectionStyle() != 1"),
    };
    DeclareLinkingRows(*this, rows);
}

void CImportedPassesLinkingPlan::DeclareOrderingParameters()
{
    const CString& levels = m_constantLevels;
    // With a shaft radius of 5 and a LinkMaxStayOnSurface() of 8, this gives 11 on constant levels
    // and 6 otherwise. Both overlap rows use it as their whole default, so it needs no outer
    // parentheses.
    const CString overlap = levels + "? 2.2*ToolShaftRadius(): 0.75*LinkMaxStayOnSurface()";
    // Ordering type 2 counts only together with constant levels. The text has no parentheses of
    // its own, so add them wherever it is joined to operators that bind tighter than its own.
    const CString pocket = "LinkOrderingType() == 2 && " + levels;
    // The default of 7630 always passes its check: 2 is given on constant levels, where it is
    // allowed, and 1 elsewhere, where it is allowed too. Row 6805 must be true under type 2 on
    // constant levels and may take either value otherwise.
    const std::vector<SParameterRow> rows = MakeOrderingRows({
        LinkingRow(6767, MachType::Bool, kUnitPlain, "true"),
        LinkingRow(7630, MachType::Int, kUnitPlain, levels + " ? 2 : 1",
                   "LinkOrderingType() == 1 || (" + pocket + ")", "!LinkSimpleOrder()"),
        LinkingRow(6805, MachType::Bool, kUnitPlain, "true", pocket + " ? %1 : true"),
        LinkingRow(6928, MachType::Real, kUnitDistance, overlap, kAtLeastZero,
                   "LinkORLimitRangeSameLevel()"),
        LinkingRow(6926, MachType::Bool, kUnitPlain, "LinkOrderingType() == 2 ? true : false"),
        LinkingRow(6933, MachType::Bool, kUnitPlain, levels + " ? true : false"),
        LinkingRow(6929, MachType::Bool, kUnitPlain, levels + " ? true : false"),
        LinkingRow(6931, MachType::Real, kUnitDistance, overlap, kAtLeastZero,
                   "LinkORLimitRangeAdjacentLevel() && !LinkORWholeLevelBeforeNext()"),
        LinkingRow(8043, MachType::Bool, kUnitPlain, "true", "true",
                   "!LinkORWholeLevelBeforeNext()", OverLevelHelp(kOverLevelPasses)),
        LinkingRow(7395, MachType::Real, kUnitDistance, "0.3", kAboveZero),
    });
    // MakeOrderingRows puts a row whose id the raster group lacks at the front, so the sequence is
    // fixed explicitly here. The list must name every row that is to be declared, including those
    // taken over unchanged from the raster group.
    DeclareLinkingRows(
        *this, Reordered(rows, {6927, 6932, 6937, 6938, 7398, 6767, 7630, 6805, 6928, 6926, 6933,
                                6929, 6930, 6931, 8043, 8044, 6934, 6935, 6936, 7395, 7396, 7397}));
}

void CImportedPassesLinkingPlan::DeclareLeadTrimmingParameters()
{
    const CString& levels = m_constantLevels;
    // On constant levels a helix diameter of 8 gives 4 for row 6909; elsewhere the value is 0.0.
    // Rows 6909, 6962 and 6804 can be edited on constant levels only, while 6940 and 6945 stay
    // open for both sorts of passes.
    DeclareLinkingRows(
        *this,
        LeadTrimmingRows({
            LinkingRow(6940, MachType::Int, kUnitPlain, "1"),
            LinkingRow(6945, MachType::Real, kUnitDistance, levels + " ? 2.0 : 1.0", kAtLeastZero),
            LinkingRow(6909, MachType::Real, kUnitDistance, levels + " ? HelixDiameter()/2.0 : 0.0",
                       kAtLeastZero, levels),
            // The lead-out follows the vertical lead-in, not the helix as the
            // lead-in does; kept so, as plans made so far rely on it.
            LinkingRow(6962, MachType::Real, kUnitDistance,
                       levels + " ? LinkVerticalLeadInRadius(): 0.0", kAtLeastZero, levels),
            LinkingRow(6804, MachType::Real, kUnitAngle, "0", kAtLeastZero, levels),
        }));
}

void CImportedPassesLinkingPlan::DeclareRampParameters()
{
    const CString& levels = m_constantLevels;
    // True unless the levels are constant and Z profile ramping is on. The outer parentheses are
    // required, because the next line puts a negation in front of the whole text.
    const CString surface = "(!" + levels + " || !EnableZProfileRamp())";
    // The exact opposite of the surface condition, so the surface rows and the profile link rows
    // are never open for editing together. Constant levels with EnableZProfileRamp() true open the
    // profile rows; every other combination opens the surface rows.
    const CString profile = "!" + surface;
    const CString ramping = "SurfaceRampStyle() == 1 && " + surface;
    // On constant levels 6943 starts at 200.0; otherwise it is 0.0 or 2.0, depending on
    // LinkRampDownToPasses(). Row 7419 is practically without limit on constant levels and 2.1
    // times the tolerance elsewhere, so 0.01 gives 0.021.
    std::vector<SParameterRow> rows = MakeGridRampRows({
        LinkingRow(6943, MachType::Real, kUnitDistance,
                   levels + " ? 200.0 : (LinkRampDownToPasses() ? 0.0 : 2.0)", kAtLeastZero),
        LinkingRow(6785, MachType::Int, kUnitPlain, "1", "true", surface),
        LinkingRow(6735, MachType::Real, kUnitAngle, levels + " ? 5.0 : 30.0", kRampAngleCheck,
                   ramping),
        LinkingRow(6944, MachType::Bool, kUnitPlain, "true", "true", ramping),
        LinkingRow(6792, MachType::Int, kUnitPlain, "10", "DDV_MinInt(%1, 1)", surface),
        LinkingRow(6783, MachType::Real, kUnitPlain, "10",
                   "DDV_MinRealEx(%1, 0) && DDV_MaxRealEx(%1, 100)", surface),
        LinkingRow(6784, MachType::Real, kUnitDistance, "0.005", "DDV_MinRealEx(%1, 0)", surface),
        LinkingRow(7009, MachType::Real, kUnitDistance, "LinkMaxStayOnSurface() / 2.0",
                   "LinkMaxStayOnSurface() == 0 || DDV_MinRealEx(%1, 0)", surface),
        LinkingRow(7419, MachType::Real, kUnitDistance,
                   levels + " ? 1000000.0 : 2.1 * StepMachTolerance()", kAtLeastZero, surface),
        LinkingRow(7628, MachType::Bool, kUnitPlain, "false", "true", surface),
    });
    // Row 7293 is three times ProfileLinkRadius(), so a radius of 0.5 gives 1.5. The check on 7401
    // is the value itself, which means only true is accepted.
    const SParameterRow profileLinks[] = {
        LinkingRow(6780, MachType::Real, kUnitDistance, "0.5", kAtLeastZero, profile),
        LinkingRow(7293, MachType::Real, kUnitDistance, "3.0 * ProfileLinkRadius()", kAtLeastZero,
                   profile),
        LinkingRow(6787, MachType::Real, kUnitDistance, "1", kAtLeastZero, profile),
        LinkingRow(7401, MachType::Bool, kUnitPlain, "true", "%1", profile),
    };
    // The four rows go in just before the last one, which keeps its place at the end of the group.
    // Stepping back from the end needs a vector that is not empty, and the rows passed in above
    // guarantee that.
    rows.insert(rows.end() - 1, std::begin(profileLinks), std::end(profileLinks));
    DeclareLinkingRows(*this, rows);
}

void CImportedPassesLinkingPlan::DeclareLinkParameters()
{
    // Row 6956 is 1.0 on constant levels. Otherwise it takes value 6874 from the passes plan if
    // the input passes are offset axially, and 0.0 if not; the inner parentheses keep that second
    // choice together.
    DeclareLinkingRows(
        *this, WithLinkHelps(LinkRows({
                   LinkingRow(6939, MachType::Int, kUnitPlain, "1"),
                   LinkingRow(6956, MachType::Real, kUnitDistance,
                              m_constantLevels + " ? 1.0 : (InputPassesAxiallyOffset() ? "
                                                 "EvaluateR(MachiningPasses(), 6874) : 0.0)",
                              kAtLeastZero),
               })));
}

void CImportedPassesLinkingPlan::DeclareWanderParameters()
{
    // The joined text is a temporary that lives until the call returns, so the pointer is good for
    // the length of the call only.
    DeclareWanderGroup((m_constantLevels + " ? true : false").c_str());
}

void CImportedPassesLinkingPlan::DeclareProfileRampParameters()
{
    const CString& levels = m_constantLevels;
    // False is always accepted, and true only on constant levels, so an option left on is reported
    // once the passes no longer qualify.
    const CString onLevels = "!%1 || " + levels;
    const CString zRamps = "EnableZProfileRamp()";
    // Row 7402 is the reverse case: true is accepted only off constant levels. Row 6798 is held at
    // false by both its check and its condition. Row 6729 depends on the tool: a ball nose with a
    // corner radius of 5 gives 10, another tool with a flat radius of 5 gives 9.5. Row 6761 is the
    // drop over one helix turn, circumference times the tangent of the ramp angle: a diameter of
    // 10 and a tangent of 0.035 give about 1.1.
    const SParameterRow rows[] = {
        LinkingRow(7402, MachType::Bool, kUnitPlain,
                   levels + " ? false : InputPassesAxiallyOffset()", "!%1 || ! (" + levels + ")"),
        LinkingRow(6774, MachType::Real, kUnitDistance, "1.1 * ToolShaftRadius()", kAboveZero),
        LinkingRow(6777, MachType::Real, kUnitDistance,
                   "ProfileRampScanForward() * tan(MaxRampAngle())", kAboveZero),
        LinkingRow(7865, MachType::Bool, kUnitPlain, "false", onLevels, levels, ZProfileRampHelp()),
        LinkingRow(6815, MachType::Bool, kUnitPlain, "false", onLevels, levels,
                   kForceRetractRampHelp),
        LinkingRow(6798, MachType::Bool, kUnitPlain, "false", "!%1", "false"),
        LinkingRow(6734, MachType::Real, kUnitAngle, "2.0", kRampAngleCheck, levels),
        LinkingRow(6740, MachType::Real, kUnitDistance, levels + " ? 3.0 : 0.0", kAtLeastZero,
                   levels),
        LinkingRow(6744, MachType::Int, kUnitPlain, "1", "true", zRamps),
        LinkingRow(6729, MachType::Real, kUnitDistance,
                   "ToolIsBallNosed() ? 2.0 * ToolCornerRadius() : 1.9 * ToolFlatRadius()",
                   kAtLeastZero, zRamps),
        LinkingRow(6731, MachType::Real, kUnitDistance, "HelixDiameter()", kAboveZero, zRamps),
        LinkingRow(6761, MachType::Real, kUnitDistance,
                   "HelixDiameter() * Pi() * tan(MaxRampAngle())", "true", zRamps),
    };
    DeclareLinkingRows(*this, rows);
}

// ---------------------------------------------------------------------------
// Rest finishing passes

namespace {
// The rest finishing plan's values up the chain, 1 where no plan has them.
const char* const kRestAreasAre1 = "((EvaluateIRecursively(MachiningPasses(), 8131, 1)) == 1)";
// The fallback of 1 makes this test false and the one above true when no plan up the chain has the
// value.
const char* const kRestAreasAre2 = "((EvaluateIRecursively(MachiningPasses(), 8131, 1)) == 2)";
// With the fallback of 1 this comes out false, so spiral connections are assumed where no plan
// says otherwise. The text ends in a conditional without outer parentheses, so anything appended
// to it joins its last branch.
const char* const kNoSpiralConnections =
    "((EvaluateIRecursively(MachiningPasses(), 8130, 1)) == 0) ? true : false";
}  // namespace

CRestFinishingPassesLinkingPlan::CRestFinishingPassesLinkingPlan()
    : CGridLinkingPlan(kTypeRestFinishingPassesLinkingPlan)
{
    // The kind has its own direction group for shallow and steep areas, so it is placed by hand
    // between the standard groups, as the pencil kind does.
    DeclareFilterAndMillingGroups();
    DeclarePassDirectionParameters();
    DeclareGroupsAfterDirection();
}

void CRestFinishingPassesLinkingPlan::Load(EntityArchive& archive)
{
    // This class's own version word comes before the grid record and must be consumed first;
    // otherwise the grid load would start one word too early.
    ReadClassVersion(archive);
    CGridLinkingPlan::Load(archive);
}

void CRestFinishingPassesLinkingPlan::DeclarePassDirectionParameters()
{
    // Under spiral connections the shallow areas link both ways; a style
    // that breaks this stays editable so that it can be put right.
    const CString bidirectional =
        CString(kNoSpiralConnections) + " ? true : (LinkDirectionStyle() == 1)";
    // Opens the shallow rows unless the rest areas value is 1; the steep row below is closed in
    // the same way by the value 2.
    const CString shallowOpen = CString("(") + kRestAreasAre1 + "==false)";
    // Without spiral connections any shallow style passes and the row stays open. With them only
    // style 1 passes: at 1 the row is closed, while at 0 it fails the check but can be edited. Row
    // 6763 reverses a one-way direction, so it is open only at style 0.
    const SParameterRow rows[] = {
        LinkingRow(6766, MachType::Bool, kUnitPlain, "false", "true", "true",
                   "Linking order reversal"),
        LinkingRow(6768, MachType::Int, kUnitPlain, "1", bidirectional,
                   shallowOpen + " && ((" + kNoSpiralConnections + "==true) || (" + bidirectional +
                       "==false))",
                   "Shallow areas linking direction style"),
        LinkingRow(6763, MachType::Bool, kUnitPlain, "false", "true",
                   shallowOpen + " && (LinkDirectionStyle() == 0)",
                   "Reverse shallow areas ONE_WAY linking direction"),
        LinkingRow(7356, MachType::Int, kUnitPlain, "0", "true",
                   CString("(") + kRestAreasAre2 + "==false)",
                   "Steep areas linking direction style"),
    };
    DeclareLinkingRows(*this, rows);
}

void CRestFinishingPassesLinkingPlan::DeclareOrderingParameters()
{
    // A shaft radius of 5 gives an overlap of 11, used for both the same level and the adjacent
    // level.
    const CString shaftRadii = "2.2 * ToolShaftRadius()";
    DeclareLinkingRows(
        *this, MakeOrderingRows({
                   LinkingRow(6767, MachType::Bool, kUnitPlain, "false"),
                   LinkingRow(6928, MachType::Real, kUnitDistance, shaftRadii, kAtLeastZero,
                              "LinkORLimitRangeSameLevel()"),
                   LinkingRow(6931, MachType::Real, kUnitDistance, shaftRadii, kAtLeastZero,
                              "LinkORLimitRangeAdjacentLevel() && !LinkORWholeLevelBeforeNext()"),
                   LinkingRow(8043, MachType::Bool, kUnitPlain, "false", "true",
                              "!LinkORWholeLevelBeforeNext()", OverLevelHelp(kOverLevelPasses)),
                   LinkingRow(6934, MachType::Bool, kUnitPlain, "false"),
                   LinkingRow(6935, MachType::Bool, kUnitPlain, "false"),
               }));
}

void CRestFinishingPassesLinkingPlan::DeclareRampParameters()
{
    // The one replaced row takes its default from value 6747 of the passes plan and follows it
    // when that plan changes; the rest of the group is the pattern kinds' own.
    DeclareLinkingRows(*this, MakeGridRampRows({
                                  LinkingRow(6943, MachType::Real, kUnitDistance,
                                             "EvaluateR(MachiningPasses(), 6747)", kAtLeastZero),
                              }));
}

/*
 * Builds the parameter rows of the linking plans whose passes form a grid, and reads and writes
 * those plans. Row builders put together the ordering and ramp groups, let a kind replace single
 * rows, and hand the result to DeclareLinkingRows, which keeps the first declaration of an id. A
 * kind's constructor runs the groups in a fixed order: filters and milling, direction, ordering,
 * lead trimming, ramps, links, wandering and profile ramps. Defaults, validations and enabled
 * states are expression texts, so one row can depend on the current value of another. Saving and
 * loading keep a version word for the kind in front of the grid record.
 */
#include "plans/Linking/GridLinkingPlan.h"

#include <algorithm>

#include "Database/EntityArchive.h"
#include "plans/Framework/PlanWords.h"

namespace {
// Archives of exactly this version hold no version word for the grid kind; LoadGridKind must not
// try to read one from them, or everything after it would be read from the wrong place.
constexpr int kUnwordedMajor = 4;
constexpr int kUnwordedMinor = 0;

const char* const kOrderingTypeHelp =
    "The type of linking to be performed. There are currently 3 types of linking allowed. 0 = "
    "Simple Ordering (The passes are linked in the order supplied). 1 = Adjacent Ordering (The "
    "passes are linked so that the nearest passs on the same level or adjacent level is used). 2 "
    "= Pocket Ordering (The passes are linked so that each pocket is machined from top to "
    "bottom).";
const char* const kSameLevelHelp =
    "If this is turned off, the cutter can go from one machining pass to another on the same "
    "level, however far away it is, provided it is nearer than the overlapping passes on adjacent "
    "levels.<br/>If you turn this on, the cutter can only go to machining passes on the same "
    "level within this distance. This encourages the cutter to have a wide ordering rather than "
    "a deep one.<br/>The default value depends on the type of machining passes being linked and "
    "their stepover, but can be set manually using the box adjacent to this option.<br/>Note "
    "that this option is not available for Area Clearance Linking.";
const char* const kUseApproachHelp =
    "The Limit same level overlap is usually measured from the end of the current pass to the "
    "start of other ones on the same level. Ticking this instead measures the closest approach "
    "point between the two passes.";
const char* const kAdjacentLevelHelp =
    "This is how near two passes need to be to be considered overlapping, and hence be machined "
    "next to each other. Unlike Limit same level overlap, it is always measured as a closest "
    "approach. The default value depends on the type of machining passes, and their stepover, "
    "but can be set manually using the box adjacent to this option.";
const char* const kCoagulateHelp =
    "With this unticked, the up passes and the down passes are linked in essentially separate "
    "clumps. With it turned on, the up and down passes are more glued together, especially where "
    "the passes sideways adjacent to each other alternate between up and down.";
const char* const kPrerequisiteStackHelp =
    "When machining, the cutter will often intend to machine a pass, but can't do so straight "
    "away as it has prerequisite passes. These are passes which overlap it in the opposite "
    "direction to the prevailing ordering direction (chosen in the general page of this "
    "dialogue). When this happens, the furthest away prerequisite is machined first. By default, "
    "anything can then be machined. If you turn on the back stack, the passes are instead "
    "machined forwards back to the original one that was intended to be machined.";
const char* const kRampStepsHelp =
    "From the requested ramp angle and the distance between the passes we want to connect, we "
    "can calculate a theoretical distance by which we would have to advance along the pass with "
    "this angle. This distance is divided into \"Number of steps\" steps and for each of these we "
    "advance along the pass and calculate the new ramp angle, until we are close enough to the "
    "required angle.";
const char* const kRampAngleDiffHelp =
    "The Ramp angle delta (%) is used as follows: The passes are machined twice, once with the "
    "requested overthickness, and once with a thickness which has been increased by the "
    "defragmentation thickness. So when there is a section that is machined with this even "
    "bigger cutter, there may be some bits along that section which are picked up by the "
    "requested cutter.";

}  // namespace

// Gives code outside this file the text held in the unnamed namespace. The pointer is to a string
// literal, so it stays valid for the whole run and must not be freed.
const char* OrderingTypeHelp()
{
    return kOrderingTypeHelp;
}

const char* AdjacentLevelHelp()
{
    return kAdjacentLevelHelp;
}

// Puts the given words into the sentence on overlap: "two passes on different levels" yields "This
// is how near two passes on different levels need to be". With "two passes" the result equals the
// text of AdjacentLevelHelp, so a change of wording belongs in both.
CString OverLevelHelp(const char* passes)
{
    return CString("This is how near ") + passes +
           " need to be to be considered overlapping, and hence be machined next to each other. "
           "Unlike Limit same level overlap, it is always measured as a closest approach. The "
           "default value depends on the type of machining passes, and their stepover, but can be "
           "set manually using the box adjacent to this option.";
}

// Builds the ordering group with the given rows put in place of those with the same id. A
// replacement must state its validation and enabled texts again where they matter, because
// LinkingRow sets both to "true" when they are left out; a help text left out is kept from the row
// here.
std::vector<SParameterRow> MakeOrderingRows(std::initializer_list<SParameterRow> changed)
{
    // Default of both the same level and the adjacent level distance. It is evaluated from the
    // passes being linked: if they give 2 for 6873, both distances start at 3.
    const CString stepover = "EvaluateR(MachiningPasses(), 6873) * 1.5";
    // Shared by the rows that limit the range towards other levels: they are disabled while whole
    // levels are finished before the next one.
    const CString notWhole = "!LinkORWholeLevelBeforeNext()";
    // In validations %1 stands for the entered value. This check lets zero through, while the Ex
    // form below demands more than zero.
    const CString atLeastZero = "DDV_MinDistance(%1, 0)";
    const CString aboveZero = "DDV_MinDistanceEx(%1, 0)";
    // 7630 accepts no value but 1, although its help describes three types. 8044 starts at 2.2
    // shaft radii, so a radius of 5 gives 11, a little more than the shaft diameter. The default
    // of 6934 is false for direction styles 0 and 1, and follows LinkDMMaintainDirection for 2 and
    // 3. The last rows build on the adjacent level overlap: an overlap of 3 gives 0.45 for 7395,
    // and 1.5 plus the cluster curve tolerance for 7397.
    return WithChangedRows(
        {
            LinkingRow(6926, MachType::Bool, kUnitPlain, "false"),
            LinkingRow(6805, MachType::Bool, kUnitPlain, "!LinkReverseOrder()"),
            LinkingRow(6767, MachType::Bool, kUnitPlain, "false", "true",
                       "! EvaluateB(MachiningPasses(), 8045)"),
            LinkingRow(7630, MachType::Int, kUnitPlain, "1", "%1 == 1", "!LinkSimpleOrder()",
                       kOrderingTypeHelp),
            LinkingRow(6927, MachType::Bool, kUnitPlain, "true", "true", "true", kSameLevelHelp),
            LinkingRow(6928, MachType::Real, kUnitDistance, stepover, atLeastZero,
                       "LinkORLimitRangeSameLevel()", "See LinkORLimitRangeSameLevel."),
            LinkingRow(6929, MachType::Bool, kUnitPlain, "false", "true", "true", kUseApproachHelp),
            LinkingRow(6930, MachType::Bool, kUnitPlain, "true", "true", notWhole,
                       kAdjacentLevelHelp),
            LinkingRow(6931, MachType::Real, kUnitDistance, stepover, atLeastZero,
                       "LinkORLimitRangeAdjacentLevel() && !LinkORWholeLevelBeforeNext()",
                       "See LinkORLimitRangeAdjacentLevel."),
            LinkingRow(8043, MachType::Bool, kUnitPlain, "true", "true", notWhole,
                       OverLevelHelp("two passes on different levels")),
            LinkingRow(8044, MachType::Real, kUnitDistance, "2.2 * ToolShaftRadius()", atLeastZero,
                       "LinkORLimitRangeOverLevel()", "See LinkORLimitRangeOverLevel."),
            LinkingRow(6932, MachType::Bool, kUnitPlain, "true"),
            LinkingRow(6933, MachType::Bool, kUnitPlain, "false"),
            LinkingRow(6934, MachType::Bool, kUnitPlain,
                       "(LinkDirectionStyle() == 2 || LinkDirectionStyle() == 3) && "
                       "LinkDMMaintainDirection()"),
            LinkingRow(6935, MachType::Bool, kUnitPlain, "true"),
            LinkingRow(6936, MachType::Bool, kUnitPlain, "LinkORLocalNorth()"),
            LinkingRow(6937, MachType::Bool, kUnitPlain, "false", "true", "true", kCoagulateHelp),
            LinkingRow(6938, MachType::Bool, kUnitPlain, "false", "true", "true",
                       kPrerequisiteStackHelp),
            LinkingRow(7398, MachType::Bool, kUnitPlain, "false"),
            LinkingRow(7395, MachType::Real, kUnitDistance,
                       "0.3 * LinkORAdjacentLevelOverlap() / 2.0", aboveZero),
            LinkingRow(7396, MachType::Real, kUnitDistance, "1.0", aboveZero),
            LinkingRow(7397, MachType::Real, kUnitDistance,
                       "LinkORAdjacentLevelOverlap() / 2.0 + LinkORClusterCurveTolerance()",
                       aboveZero),
        },
        changed);
}

// Builds the surface ramp group shared by the grid kinds, with the same replacement rules as
// MakeOrderingRows.
std::vector<SParameterRow> MakeGridRampRows(std::initializer_list<SParameterRow> changed)
{
    const CString atLeastZero = "DDV_MinDistance(%1, 0)";
    const CString aboveZero = "DDV_MinRealEx(%1, 0)";
    // 6943 starts at zero when ramping down to the passes, otherwise at twice the value of 6873,
    // so 2 gives 4. The angle 6735 is disabled and keeps its default of 10. 6792 must be at least
    // 1 because the ramp distance is divided by this number of steps. 7870 has no range check, so
    // the evaluator may meet values other than the three its help names.
    return WithChangedRows(
        {
            LinkingRow(6943, MachType::Real, kUnitDistance,
                       "LinkRampDownToPasses() ? 0.0 : (EvaluateR(MachiningPasses(), 6873) * 2)",
                       atLeastZero),
            LinkingRow(6785, MachType::Int, kUnitPlain, "1"),
            LinkingRow(6735, MachType::Real, kUnitAngle, "10",
                       "DDV_MinRealEx(%1, 0) && DDV_MaxRealEx(%1, 90)", "false"),
            LinkingRow(6944, MachType::Bool, kUnitPlain, "true", "true", "SurfaceRampStyle() == 1"),
            LinkingRow(6792, MachType::Int, kUnitPlain, "10", "DDV_MinInt(%1, 1)", "true",
                       kRampStepsHelp),
            // At 100 % or more the reduced ramp tangent is no longer positive.
            LinkingRow(6783, MachType::Real, kUnitPlain, "10",
                       "DDV_MinRealEx(%1, 0) && DDV_MaxRealEx(%1, 100)", "true",
                       kRampAngleDiffHelp),
            LinkingRow(6784, MachType::Real, kUnitDistance, "0.005", aboveZero, "true",
                       "The spline curve used for the ramping motion is tessellated to this "
                       "accuracy."),
            LinkingRow(7009, MachType::Real, kUnitDistance, "EvaluateR(MachiningPasses(), 6873)",
                       atLeastZero),
            LinkingRow(7419, MachType::Real, kUnitDistance, "2.1 * StepMachTolerance()",
                       atLeastZero),
            LinkingRow(7628, MachType::Bool, kUnitPlain, "false"),
            LinkingRow(7870, MachType::Int, kUnitPlain, "0", "true", "true",
                       "The cutter compensation applied to passes, 0 is Off, 1 is Left, 2 is "
                       "Right"),
        },
        changed);
}

// Stores no values of its own: the archive receives this class's version word and then the record
// of the general linker plan. Load must mirror that order.
void CGridLinkingPlan::Save(EntityArchive& archive)
{
    SaveOverBase(archive);
}

void CGridLinkingPlan::Load(EntityArchive& archive)
{
    LoadOverBase(archive);
}

// For the Save of a concrete kind: writes the kind's word first, then the grid record.
// ReadClassVersion accepts nothing but 1, so a higher kClassVersion needs a matching change in the
// reader.
void CGridLinkingPlan::SaveGridKind(EntityArchive& archive)
{
    archive.WriteValue(kClassVersion);
    // The qualified name bypasses virtual dispatch. A plain Save call would come back to the
    // kind's own override and recurse without end.
    CGridLinkingPlan::Save(archive);
}

// Counterpart of SaveGridKind, able to read archives with and without the kind's word.
void CGridLinkingPlan::LoadGridKind(EntityArchive& archive)
{
    int major = 0;
    int minor = 0;
    int build = 0;
    // When the archive cannot tell its version, GetVersion fails and the word is expected, as in
    // the archives written by SaveGridKind.
    const bool unworded = archive.GetVersion(major, minor, build) && major == kUnwordedMajor &&
                          minor == kUnwordedMinor;
    if (!unworded)
        ReadClassVersion(archive);
    CGridLinkingPlan::Load(archive);
}

void CGridLinkingPlan::DeclareRampParameters()
{
    DeclareLinkingRows(*this, MakeGridRampRows({}));
}

namespace {
// The direction group, differing between kinds in the default style alone. The style is passed as
// text because defaults are expressions. 6763 is enabled for style 0 only, so it is open in a one
// way plan and disabled in a bidirectional one until the style changes.
void DeclareDirectionStyle(CPlanBase& plan, const char* style)
{
    const SParameterRow rows[] = {
        LinkingRow(6766, MachType::Bool, kUnitPlain, "false"),
        LinkingRow(6768, MachType::Int, kUnitPlain, style),
        LinkingRow(6763, MachType::Bool, kUnitPlain, "false", "true", "LinkDirectionStyle() == 0"),
    };
    DeclareLinkingRows(plan, rows);
}
}  // namespace

void CGridLinkingPlan::DeclareOneWayDirectionStyle()
{
    DeclareDirectionStyle(*this, "0");
}

void CGridLinkingPlan::DeclareBidirectionalDirectionStyle()
{
    DeclareDirectionStyle(*this, "1");
}

// The base method of this name is not virtual, so a call through a CGeneralLinkerPlan reference
// declares the base's group instead of this one.
void CGridLinkingPlan::DeclareProfileRampParameters()
{
    // A shaft radius of 5 gives 5.5 for 6774. The default of 6777 is the height climbed over the
    // scan distance at the steepest ramp: 5.5 at 2 degrees gives about 0.19. 7865 validates with
    // "!%1", so true is refused and the value stays false.
    const SParameterRow rows[] = {
        LinkingRow(7402, MachType::Bool, kUnitPlain, "InputPassesAxiallyOffset()"),
        LinkingRow(6734, MachType::Real, kUnitAngle, "2",
                   "DDV_MinRealEx(%1, 0) && DDV_MaxRealEx(%1, 90)"),
        LinkingRow(6774, MachType::Real, kUnitDistance, "1.1 * ToolShaftRadius()",
                   "DDV_MinDistanceEx(%1, 0)"),
        LinkingRow(6777, MachType::Real, kUnitDistance,
                   "ProfileRampScanForward() * tan(MaxRampAngle())", "DDV_MinDistanceEx(%1, 0)"),
        LinkingRow(7865, MachType::Bool, kUnitPlain, "false", "!%1", "true", ZProfileRampHelp()),
    };
    DeclareLinkingRows(*this, rows);
}

// Call this from the constructor of the concrete kind, not from that of CGridLinkingPlan: during a
// base constructor, virtual calls do not reach the overrides of the derived class.
void CGridLinkingPlan::DeclareGridGroups(bool bidirectional)
{
    DeclareFilterAndMillingGroups();
    if (bidirectional)
        DeclareBidirectionalDirectionStyle();
    else
        DeclareOneWayDirectionStyle();
    DeclareGroupsAfterDirection();
}

// Kept apart from the direction group so that it can follow any choice of direction. Since the
// first declaration of an id wins, reordering these calls can change which default a shared id
// gets.
void CGridLinkingPlan::DeclareGroupsAfterDirection()
{
    DeclareOrderingParameters();
    DeclareLeadTrimmingParameters();
    DeclareRampParameters();
    DeclareLinkParameters();
    DeclareWanderParameters();
    DeclareProfileRampParameters();
}

CRasterLinkingPlan::CRasterLinkingPlan() : CGridLinkingPlan(kTypeRasterLinkingPlan)
{
    // By now the object counts as a CRasterLinkingPlan, so the ramp and ordering overrides below
    // are the ones that run.
    DeclareGridGroups(true);
}

void CRasterLinkingPlan::DeclareRampParameters()
{
    // Turns the default of 7628 from false to true; the other ramp rows stay as MakeGridRampRows
    // gives them.
    DeclareLinkingRows(*this,
                       MakeGridRampRows({LinkingRow(7628, MachType::Bool, kUnitPlain, "true")}));
}

void CRasterLinkingPlan::DeclareOrderingParameters()
{
    DeclareOrderingGroup();
}

// Passes no changes, so raster linking takes the shared ordering defaults as they are.
void CRasterLinkingPlan::DeclareOrderingGroup()
{
    DeclareLinkingRows(*this, MakeOrderingRows({}));
}

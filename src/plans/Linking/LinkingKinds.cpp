/*
 * Declares the parameter groups of the pattern linking kinds and of the kind that holds common
 * settings only. A constructor starts the declaration, and the group methods take a standard set
 * of rows, replace those whose ids differ for the kind, and pass the result to DeclareLinkingRows.
 * Defaults, checks and editing conditions are texts in the plan's expression language, not C++
 * evaluated here, so an error in one does not show at compile time. In a check, %1 stands for the
 * parameter's own value.
 */
#include "plans/Linking/LinkingKinds.h"

namespace {
// The larger of the passes plan's horizontal and vertical stepovers.
const char* const kLargerStepover =
    "max(EvaluateR(MachiningPasses(), 7085), EvaluateR(MachiningPasses(), 7086))";

// Sets row 6767 to false for the kinds that share this setting; it carries no check or condition
// of its own.
SParameterRow AlwaysSimpleOrder()
{
    return LinkingRow(6767, MachType::Bool, kUnitPlain, "false");
}

SParameterRow SpiralLikeExclusion()
{
    return LinkingRow(7628, MachType::Bool, kUnitPlain, "true");
}

SParameterRow UnlimitedVerticalChange()
{
    // The default is a very large distance, so in ordinary work the limit does not take effect,
    // while the check still accepts a smaller value down to 0.
    return LinkingRow(7419, MachType::Real, kUnitDistance, "1000000", "DDV_MinDistance(%1, 0)");
}

// Only the help's wording varies between callers. The row starts as true and can be edited only
// while LinkORWholeLevelBeforeNext() is false.
SParameterRow OverLevelRow(const char* passes)
{
    return LinkingRow(8043, MachType::Bool, kUnitPlain, "true", "true",
                      "!LinkORWholeLevelBeforeNext()", OverLevelHelp(passes));
}

// No range limits for the orderer, and always northwards.
std::vector<SParameterRow> OpenRangeOrderingRows(const char* overLevelPasses)
{
    const CString atLeastZero = "DDV_MinDistance(%1, 0)";
    const CString notWhole = "!LinkORWholeLevelBeforeNext()";
    // Both distances start at 0 and may stay there, whereas 7395 uses the stricter check and
    // starts at 0.3. The condition on 6931 needs two things at once: the adjacent level limit on
    // and the whole-level option off.
    return MakeOrderingRows({
        LinkingRow(6805, MachType::Bool, kUnitPlain, "true"),
        AlwaysSimpleOrder(),
        LinkingRow(6927, MachType::Bool, kUnitPlain, "false"),
        LinkingRow(6928, MachType::Real, kUnitDistance, "0", atLeastZero,
                   "LinkORLimitRangeSameLevel()"),
        LinkingRow(6930, MachType::Bool, kUnitPlain, "false", "true", notWhole),
        LinkingRow(6931, MachType::Real, kUnitDistance, "0", atLeastZero,
                   "LinkORLimitRangeAdjacentLevel() && !LinkORWholeLevelBeforeNext()"),
        LinkingRow(8043, MachType::Bool, kUnitPlain, "false", "true", notWhole,
                   OverLevelHelp(overLevelPasses)),
        LinkingRow(6934, MachType::Bool, kUnitPlain, "false"),
        LinkingRow(7395, MachType::Real, kUnitDistance, "0.3", "DDV_MinDistanceEx(%1, 0)"),
    });
}

const char* const kOverLevelPasses = "two passes on different over levels";
}  // namespace

CBoundaryLinkingPlan::CBoundaryLinkingPlan() : CGridLinkingPlan(kTypeBoundaryLinkingPlan)
{
    // The call belongs in this constructor and not in the base's: while a base constructor runs,
    // virtual calls do not reach this class's overrides, and the standard groups would be declared
    // instead. The argument false picks the one-way direction style.
    DeclareGridGroups(false);
}

void CBoundaryLinkingPlan::DeclareOrderingParameters()
{
    DeclareLinkingRows(*this, OpenRangeOrderingRows("two over level passes"));
}

void CBoundaryLinkingPlan::DeclareRampParameters()
{
    // Row 7009 defaults to half of LinkMaxStayOnSurface(), so 10 gives 5. At 0 the half is 0 too,
    // which the strict check would reject; the first part of the condition lets it through. Row
    // 6735 has a fixed 30 that cannot be edited, as its condition is false.
    DeclareLinkingRows(
        *this, MakeGridRampRows({
                   LinkingRow(6943, MachType::Real, kUnitDistance,
                              "LinkRampDownToPasses() ? 0.0 : 2.0", "DDV_MinDistance(%1, 0)"),
                   LinkingRow(6785, MachType::Int, kUnitPlain, "0"),
                   LinkingRow(6735, MachType::Real, kUnitAngle, "30",
                              "DDV_MinRealEx(%1, 0) && DDV_MaxRealEx(%1, 90)", "false"),
                   LinkingRow(7009, MachType::Real, kUnitDistance, "LinkMaxStayOnSurface() / 2.0",
                              "LinkMaxStayOnSurface() == 0 || DDV_MinRealEx(%1, 0)"),
               }));
}

void CBoundaryLinkingPlan::DeclareWanderParameters()
{
    // The qualified name goes straight to the general plan's version; without it the call would
    // come back to this override and recurse without end.
    CGeneralLinkerPlan::DeclareWanderParameters();
}

CRadialLinkingPlan::CRadialLinkingPlan() : CGridLinkingPlan(kTypeRadialLinkingPlan)
{
    // The argument true picks the bi-directional direction style.
    DeclareGridGroups(true);
}

void CRadialLinkingPlan::DeclareOrderingParameters()
{
    // Row 8043 has the same value and condition as OverLevelRow gives, but takes its help from
    // AdjacentLevelHelp.
    DeclareLinkingRows(*this, MakeOrderingRows({
                                  AlwaysSimpleOrder(),
                                  LinkingRow(8043, MachType::Bool, kUnitPlain, "true", "true",
                                             "!LinkORWholeLevelBeforeNext()", AdjacentLevelHelp()),
                              }));
}

void CRadialLinkingPlan::DeclareRampParameters()
{
    DeclareLinkingRows(*this, MakeGridRampRows({SpiralLikeExclusion()}));
}

CSpiralLinkingPlan::CSpiralLinkingPlan() : CGridLinkingPlan(kTypeSpiralLinkingPlan)
{
    DeclareGridGroups(false);
}

void CSpiralLinkingPlan::DeclareOrderingParameters()
{
    DeclareLinkingRows(*this, MakeOrderingRows({AlwaysSimpleOrder()}));
}

void CSpiralLinkingPlan::DeclareRampParameters()
{
    DeclareLinkingRows(*this, MakeGridRampRows({UnlimitedVerticalChange(), SpiralLikeExclusion()}));
}

CConstantStepoverLinkingPlan::CConstantStepoverLinkingPlan()
    : CGridLinkingPlan(kTypeConstantStepoverLinkingPlan)
{
    DeclareGridGroups(false);
}

void CConstantStepoverLinkingPlan::DeclareOrderingParameters()
{
    // A CString is needed here because the constant is a plain pointer, and two C strings cannot
    // be joined with a plus sign.
    const CString larger = kLargerStepover;
    // Stepovers of 2 and 3 make the larger one 3, so 6928 defaults to 4.5. Row 6931 takes
    // LinkORSameLevelOverlap() as its default, so it follows that value instead of repeating the
    // formula.
    DeclareLinkingRows(
        *this, MakeOrderingRows({
                   LinkingRow(6972, MachType::Bool, kUnitPlain, "false"),
                   LinkingRow(6926, MachType::Bool, kUnitPlain, "DisableIntelligentOrder()"),
                   LinkingRow(6805, MachType::Bool, kUnitPlain, "LinkReverseOrder()"),
                   AlwaysSimpleOrder(),
                   LinkingRow(6928, MachType::Real, kUnitDistance, larger + " * 1.5",
                              "DDV_MinDistance(%1, 0)", "LinkORLimitRangeSameLevel()",
                              "See LinkORLimitRangeSameLevel."),
                   LinkingRow(6931, MachType::Real, kUnitDistance, "LinkORSameLevelOverlap()",
                              "DDV_MinDistance(%1, 0)",
                              "LinkORLimitRangeAdjacentLevel() && !LinkORWholeLevelBeforeNext()",
                              "See LinkORLimitRangeAdjacentLevel."),
                   OverLevelRow(kOverLevelPasses),
                   LinkingRow(6933, MachType::Bool, kUnitPlain, "true"),
                   LinkingRow(6935, MachType::Bool, kUnitPlain, "false"),
               }));
}

void CConstantStepoverLinkingPlan::DeclareRampParameters()
{
    const CString larger = kLargerStepover;
    // With a larger stepover of 3, row 7009 defaults to 2.25. Both stepover-based defaults are
    // read from the passes plan when evaluated, so they follow a change made there.
    DeclareLinkingRows(
        *this,
        MakeGridRampRows({
            LinkingRow(6943, MachType::Real, kUnitDistance,
                       larger + " * sqrt(1.0 + 1.0 / tan(1.0))", "DDV_MinDistance(%1, 0)"),
            LinkingRow(6735, MachType::Real, kUnitAngle, "30",
                       "DDV_MinRealEx(%1, 0) && DDV_MaxRealEx(%1, 90)", "SurfaceRampStyle() == 1"),
            LinkingRow(6784, MachType::Real, kUnitDistance, "0.0005", "DDV_MinRealEx(%1, 0)",
                       "true",
                       "The spline curve used for the ramping motion is tessellated to this "
                       "accuracy."),
            LinkingRow(7009, MachType::Real, kUnitDistance, larger + " * 0.75",
                       "DDV_MinDistance(%1, 0)"),
            UnlimitedVerticalChange(),
            SpiralLikeExclusion(),
        }));
}

void CConstantStepoverLinkingPlan::DeclareWanderParameters()
{
    // The argument is the text of a default expression, not a C++ bool; the imported kind passes a
    // conditional here.
    DeclareWanderGroup("true");
}

CPencilLinkingPlan::CPencilLinkingPlan() : CGridLinkingPlan(kTypePencilLinkingPlan)
{
    // DeclareGridGroups would bring in one of the two standard direction styles, so the sequence
    // is spelled out, with this kind's own direction group between the filter and milling groups
    // and the rest.
    DeclareFilterAndMillingGroups();
    DeclareDirectionParameters();
    DeclareGroupsAfterDirection();
}

void CPencilLinkingPlan::DeclareDirectionParameters()
{
    // Row 6768 turns the pencil style into the general direction style while leaving out 1, the
    // both-ways value: 0 stays 0, 1 becomes 2 and 2 becomes 3. Row 6763 starts as the opposite of
    // LinkClimbMilling().
    const SParameterRow rows[] = {
        LinkingRow(6766, MachType::Bool, kUnitPlain, "false"),
        LinkingRow(7355, MachType::Int, kUnitPlain, "2 - 1"),
        LinkingRow(7326, MachType::Bool, kUnitPlain, "true"),
        LinkingRow(6763, MachType::Bool, kUnitPlain, "!LinkClimbMilling()"),
        LinkingRow(6768, MachType::Int, kUnitPlain,
                   "LinkPencilDirectionStyle() > 0 ? LinkPencilDirectionStyle() + 1 : "
                   "LinkPencilDirectionStyle()"),
    };
    DeclareLinkingRows(*this, rows);
}

void CPencilLinkingPlan::DeclareOrderingParameters()
{
    DeclareLinkingRows(*this, OpenRangeOrderingRows(kOverLevelPasses));
}

void CPencilLinkingPlan::DeclareRampParameters()
{
    // Unlike the boundary kind, 6943 is a fixed 2 whatever LinkRampDownToPasses() says, and the
    // angle of 10 can be edited when SurfaceRampStyle() is 1.
    DeclareLinkingRows(
        *this,
        MakeGridRampRows({
            LinkingRow(6943, MachType::Real, kUnitDistance, "2", "DDV_MinDistance(%1, 0)"),
            LinkingRow(6785, MachType::Int, kUnitPlain, "0"),
            LinkingRow(6735, MachType::Real, kUnitAngle, "10",
                       "DDV_MinRealEx(%1, 0) && DDV_MaxRealEx(%1, 90)", "SurfaceRampStyle() == 1"),
            LinkingRow(7009, MachType::Real, kUnitDistance, "LinkMaxStayOnSurface() / 2.0",
                       "LinkMaxStayOnSurface() == 0 || DDV_MinRealEx(%1, 0)"),
            UnlimitedVerticalChange(),
        }));
}

CMorphedLinkingPlan::CMorphedLinkingPlan() : CGridLinkingPlan(kTypeMorphedLinkingPlan)
{
    DeclareGridGroups(false);
}

void CMorphedLinkingPlan::DeclareOrderingParameters()
{
    DeclareLinkingRows(*this,
                       MakeOrderingRows({AlwaysSimpleOrder(), OverLevelRow(kOverLevelPasses)}));
}

void CMorphedLinkingPlan::DeclareRampParameters()
{
    DeclareLinkingRows(*this, MakeGridRampRows({UnlimitedVerticalChange()}));
}

CCommonParametersLinkingPlan::CCommonParametersLinkingPlan()
    : CGeneralLinkerPlan(kTypeCommonParametersLinkingPlan)
{
    DeclareLeadTrimmingParameters();
    // This reaches the class's own empty override, so no ramp rows are added.
    DeclareRampParameters();
    DeclareLinkParameters();
    DeclareWanderParameters();
}

void CCommonParametersLinkingPlan::Save(EntityArchive& archive)
{
    // Load reads the record back in the order written here, so change the two together.
    SaveOverBase(archive);
}

// Its record carries its own version word before the base's, so the base's
// one-word load alone would take that word for the base's and fail.
void CCommonParametersLinkingPlan::Load(EntityArchive& archive)
{
    LoadOverBase(archive);
}

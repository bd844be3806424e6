/*
 * Checks that plans created through the database factory declare an expected list of parameters,
 * in the expected order and with the expected texts. For one plan kind, a golden function copies a
 * shared table and edits it by parameter id, or joins several groups of rows. The test creates the
 * plan while a trace is alive, then hands the plan, the traced ids and the golden rows to
 * ExpectDeclaredRows. Expressions are compared as text, not by value, so spacing and redundant
 * conditions count.
 */
#include <gtest/gtest.h>

#include <memory>

#include "LinkingKindRows.h"
#include "Database/DatabaseFactory.h"
#include "plans/Framework/PlanBase.h"
#include "plans/Linking/LinkingKinds.h"
#include "plans/Linking/ZLevelLinkingPlans.h"

namespace {
// clang-format off
GoldenRows CoreRoughingGolden()
{
    GoldenRows rows = AreaClearanceGolden();
    Find(rows, 6940)->defaultText = "0";
    // The default is 0.55 of the cutter diameter but not below the trim offset, the same floor the
    // validation uses. With diameter 10 and trim offset 2 it is max(5.5, 2) = 5.5; with trim
    // offset 6 it is 6.
    InsertAfter(rows, 6804, {7526, "CoreRoughingExtensionOffset", "real", "distance", "max(ToolCutterDiameterAdjusted() * 0.55, CoreRoughingTrimOffset())", "DDV_MinDistance(%1, CoreRoughingTrimOffset())", "true", kU});
    // This row must come last, although the extension offset above already refers to it by name.
    return Append(rows, {{7524, "CoreRoughingTrimOffset", "real", "distance", "EvaluateR(MachiningPasses(), 7524)", "DDV_MinDistance(%1, 0)", "true", kU}});
}

GoldenRows HorizontalAreaGolden()
{
    GoldenRows rows = AreaClearanceGolden();
    Find(rows, 6798)->defaultText = "true";
    Find(rows, 7398)->defaultText = "false";
    Find(rows, 6942)->enabled = "true";
    // The area clearance rows accept only 0.0 for both horizontal radii, so the validation has to
    // change along with the default. The lead-out follows LinkVerticalLeadInRadius, 2 by default,
    // which %1 == 0.0 would reject.
    Replace(rows, {6909, "HorizontalLeadInRadius", "real", "distance", "0", "DDV_MinDistance(%1, 0)", "true", kU});
    Replace(rows, {6962, "HorizontalLeadOutRadius", "real", "distance", "LinkVerticalLeadInRadius()", "DDV_MinDistance(%1, 0)", "true", kU});
    Find(rows, 6804)->defaultText = "5";
    Find(rows, 6943)->defaultText = "200";
    // The base validation %1 accepts only true, while this default is false for axially offset
    // input, so default and validation change together.
    Replace(rows, {7401, "ProfileLinkAllowOvershoot", "bool", "plain", "!InputPassesAxiallyOffset()", "true", "true", kU});
    Remove(rows, 6970);
    Find(rows, 6952)->defaultText = "2";
    // The help is matched character for character, so added.This without a space is part of the
    // expected text.
    Find(rows, 6954)->help = "Any vertical arcs - lead in, lead out, curl over, curl down or smoothing - in the linking motion, with an angle less than this, are not added.This prevents excessive numbers of very small arcs.";
    Find(rows, 6956)->defaultText = "1";
    // The base validation !%1 would refuse the true that this default gives for input without an
    // axial offset.
    Replace(rows, {6815, "LinkForceRetractRampMotion", "bool", "plain", "InputPassesAxiallyOffset() ? false : true", "true", "true", kForceRetractRampHelp});
    return rows;
}

GoldenRows ZigZagRoughingGolden()
{
    GoldenRows rows = AreaClearanceGolden();
    // The old direction rows must go before the new group comes in, or these five ids would appear
    // twice and Find would return whichever stands first.
    for (const std::int32_t id : {6768, 6766, 7326, 6763, 6725})
        Remove(rows, id);
    // LinkReverseDirection does not follow LinkClimbMilling here: it defaults to false and is
    // enabled only for direction style 0, while the default style is 1. Link2ndReverseDirection
    // follows climb milling instead, giving !true = false.
    const GoldenRows direction = {
        {7326, "LinkClimbMilling", "bool", "plain", "true", "true", "true", kU},
        {8035, "Link2ndReverseDirection", "bool", "plain", "!LinkClimbMilling()", "true", "true", kU},
        {6725, "LinkByZLevel", "bool", "plain", "false", "true", "true", kU},
        {6768, "LinkDirectionStyle", "int", "plain", "1", "true", "true", kU},
        {6766, "LinkReverseOrder", "bool", "plain", "false", "true", "true", kU},
        {6763, "LinkReverseDirection", "bool", "plain", "false", "true", "LinkDirectionStyle() == 0", kU},
    };
    // Row 6798 opens the ordering group, so inserting before it puts the new rows where the
    // removed ones stood.
    rows.insert(Find(rows, 6798), direction.begin(), direction.end());
    // The row keeps only a pointer to its help, so the edited string is static and outlives the
    // returned table. If the phrase were gone from the raster help, rfind would give npos and
    // replace would throw std::out_of_range instead of leaving the text unedited.
    static const std::string help = [] {
        std::string text = RasterHelp(6927);
        const std::string last = "Area Clearance Linking.";
        return text.replace(text.rfind(last), last.size(), "zigzag roughing Linking.");
    }();
    Find(rows, 6927)->help = help.c_str();
    // If 6802 evaluates to 10 and 6873 to 20, this is max(22, 30) = 30. LinkORAdjacentLevelOverlap
    // refers to this row and follows it.
    Find(rows, 6928)->defaultText = "max(2.0 * EvaluateR(MachiningPasses(), 6802) * 1.1,EvaluateR(MachiningPasses(), 6873) * 1.5)";
    return rows;
}

// The general linker's own link group, as every kind but the raster kind has it.
GoldenRows BaseLinkGolden()
{
    GoldenRows rows = RasterRows(6939, 7338);
    // The constant conditions work out to 1 and true, but they must not be simplified: a plain 1
    // or true would fail the text comparison.
    Replace(rows, {6939, "LinkRetractStyle", "int", "plain", "false ? 2 : 1", "true", "false ? false : true", kU});
    Replace(rows, {6956, "LinkRampHeightOffset", "real", "distance", "InputPassesAxiallyOffset() ? EvaluateR(MachiningPasses(), 6874) : 0.0", "DDV_MinDistance(%1, 0)", "true", kU});
    return rows;
}

GoldenRows WaterlineGolden()
{
    // DisableIntelligentOrder takes the place of row 6798. It is assigned through Find because
    // Replace looks up the new row's id, and 6972 is not in this group yet.
    GoldenRows ordering = AreaClearanceOrderingGolden();
    *Find(ordering, 6798) = {6972, "DisableIntelligentOrder", "bool", "plain", "false", "true", "true", kU};
    Find(ordering, 6926)->defaultText = "DisableIntelligentOrder()";
    // Default and validation move together, as the base row accepts only 2.
    Find(ordering, 7630)->defaultText = "1";
    Find(ordering, 7630)->validation = "%1 == 1";
    // Each overlap edit follows its own check box.
    Replace(ordering, {6928, "LinkORAdjacentLevelOverlap", "real", "distance", "2.2 * ToolShaftRadius()", "DDV_MinDistance(%1, 0)", "LinkORLimitRangeAdjacentLevel() && !LinkORWholeLevelBeforeNext()", "See LinkORLimitRangeAdjacentLevel."});
    // The two overlap rows trade places while each id stays with its name. Id 0 parks the first
    // row, because giving it 6931 at once would make the next Replace hit it instead of the second
    // row. The order becomes 6927, 6931, 6929, 6930, 6928.
    Find(ordering, 6928)->id = 0;
    // The dependency runs opposite to area clearance: here the same-level overlap copies the
    // adjacent-level one. With a shaft radius of 5 both default to 2.2 * 5 = 11.
    Replace(ordering, {6931, "LinkORSameLevelOverlap", "real", "distance", "LinkORAdjacentLevelOverlap()", "DDV_MinDistance(%1, 0)", "LinkORLimitRangeSameLevel()", "See LinkORLimitRangeSameLevel."});
    Find(ordering, 6931)->id = 6928;
    Find(ordering, 0)->id = 6931;
    Find(ordering, 7398)->defaultText = "false";

    GoldenRows lead = AreaClearanceLeadGolden();
    // The trailing space in the default text is part of the match. A ball-nosed tool with corner
    // radius 5 has a helix diameter of 10 and so a lead-in of 5.
    Replace(lead, {6909, "HorizontalLeadInRadius", "real", "distance", "HelixDiameter() / 2.0 ", "DDV_MinDistance(%1, 0)", "true", kU});
    Replace(lead, {6962, "HorizontalLeadOutRadius", "real", "distance", "LinkVerticalLeadInRadius()", "DDV_MinDistance(%1, 0)", "true", kU});

    GoldenRows wander = RasterRows(7857, 6959);
    Find(wander, 7857)->defaultText = "true";
    // One setting drives two direction rows. LinkWaterlineDirectionStyle 0 gives direction style 0
    // without reversal, 1 gives style 0 with LinkReverseDirection true, and 2 gives style 1
    // without reversal. The remarks inside that default text belong to the string. The sequence of
    // groups is the order in which the plan must declare them.
    return Joined({
        LeadingRows("0.02"),
        {
            {7356, "LinkWaterlineDirectionStyle", "int", "plain", "0", "true", "true", kU},
            {6768, "LinkDirectionStyle", "int", "plain", "LinkWaterlineDirectionStyle() == 2 ? 1 /* birectional */ : 0 /* one way */", "true", "true", kU},
            {6763, "LinkReverseDirection", "bool", "plain", "LinkWaterlineDirectionStyle() == 1", "true", "true", kU},
            {6766, "LinkReverseOrder", "bool", "plain", "false", "true", "true", kU},
            {6725, "LinkByZLevel", "bool", "plain", "false", "true", "true", kU},
        },
        ordering, lead,
        {
            {6943, "LinkMaxStayOnSurface", "real", "distance", "Stepdown() * 2", "DDV_MinDistance(%1, 0)", "true", kU},
            {6785, "SurfaceRampStyle", "int", "plain", "1", "true", "true", kU},
            {6735, "SurfaceRampAngle", "real", "angle", "5", "DDV_MinRealEx(%1, 0) && DDV_MaxRealEx(%1, 90)", "SurfaceRampStyle() == 1", kU},
            {6944, "LinkSurfaceRampSmooth", "bool", "plain", "true", "true", "SurfaceRampStyle() == 1", kU},
            {6792, "SurfaceRampSteps", "int", "plain", "10", "DDV_MinInt(%1, 1)", "true", RasterHelp(6792)},
            {6783, "SurfaceRampAngleDiff", "real", "plain", "10", "DDV_MinRealEx(%1, 0) && DDV_MaxRealEx(%1, 100)", "true", RasterHelp(6783)},
            {6784, "SurfaceRampMaxDeviation", "real", "distance", "0.0005", "DDV_MinRealEx(%1, 0)", "true", "The spline curve used for the ramping motion is tessellated to this accuracy."},
            {7009, "SurfaceRampTangentFactor", "real", "distance", "Stepdown()", "DDV_MinDistance(%1, 0)", "true", kU},
            {7419, "SurfaceRampMaxVerticalChange", "real", "distance", "1000000", "DDV_MinDistance(%1, 0)", "true", kU},
            {7628, "SurfaceRampExludeSameLevel", "bool", "plain", "false", "true", "true", kU},
            {7870, "MachineAlongCurveCutterComp", "int", "plain", "0", "true", "true", "The cutter compensation applied to passes, 0 is Off, 1 is Left, 2 is Right"},
        },
        BaseLinkGolden(), wander,
        {
            {7402, "LinkRampDownToPasses", "bool", "plain", "false", "!%1", "true", kU},
            {7865, "EnableZProfileRamp", "bool", "plain", "false", "!%1", "true", kZProfileRampHelp},
            {6734, "MaxRampAngle", "real", "angle", "10", "DDV_MinReal(%1, 0) && DDV_MaxRealEx(%1, 90)", "true", kU},
            {6740, "RampHeightOffset", "real", "distance", "3", "DDV_MinDistance(%1, 0)", "true", kU},
            {6729, "HelixDiameter", "real", "distance", "ToolIsBallNosed() ? 2.0 * ToolCornerRadius() : 1.9 * ToolFlatRadius()", "DDV_MinDistance(%1, 0)", "true", kU},
            {6744, "ProfileRampStyle", "int", "plain", "1", "true", "true", kU},
            {6761, "DropPerHelixRevolution", "real", "distance", "HelixDiameter() * Pi() * tan(MaxRampAngle())", "true", "true", kU},
            {6774, "ProfileRampScanForward", "real", "distance", "1.1 * ToolShaftRadius()", "DDV_MinDistance(%1, 0)", "true", kU},
            {6777, "ProfileRampDropPerStep", "real", "distance", "ProfileRampScanForward() * tan(MaxRampAngle())", "DDV_MinDistance(%1, 0)", "true", kU},
            {6731, "MinProfileRampDiameter", "real", "distance", "HelixDiameter()", "DDV_MinDistance(%1, 0)", "true", kU},
            kMinProfileDiameterRow,
        },
    });
}

// The raster table as a pattern kind other than the raster kind has it: no
// stacked-passes texts, no same-level ramp exclusion.
GoldenRows UnstackedRasterGolden()
{
    GoldenRows rows(std::begin(kRasterLinkingRows), std::end(kRasterLinkingRows));
    Replace(rows, {6940, "LinkTrimmingStyle", "int", "plain", "false ? 0 : 1", "true", "false ? false : true", kU});
    // Replace has just overwritten the help with kU, so the raster text is put back after it; the
    // other order would lose it.
    Find(rows, 6940)->help = RasterHelp(6940);
    // The base link rows are a slice of the same table, so their ids are found and replaced in
    // place, without changing the order.
    for (const SGoldenRow& row : BaseLinkGolden())
        Replace(rows, row);
    Find(rows, 7628)->defaultText = "false";
    Find(rows, 6767)->enabled = "true";
    // Static for the row's sake, which holds a bare pointer to the text. A phrase that cannot be
    // found makes replace throw.
    static const std::string overLevels = [] {
        std::string text = RasterHelp(8043);
        const std::string passes = "two passes on different levels";
        return text.replace(text.find(passes), passes.size(), "two passes on different over levels");
    }();
    Find(rows, 8043)->help = overLevels.c_str();
    Find(rows, 7419)->defaultText = "1000000";
    return rows;
}

GoldenRows MorphedGolden()
{
    GoldenRows rows = UnstackedRasterGolden();
    Find(rows, 6768)->defaultText = "0";
    return rows;
}

GoldenRows PencilGolden()
{
    GoldenRows rows = UnstackedRasterGolden();
    // Both rows return below with new texts and places. Removing them first lets the later
    // InsertAfter calls anchor on the new rows.
    Remove(rows, 6768);
    Remove(rows, 6763);
    // After this one, each insertion anchors on the row added just before it, so the four calls
    // must keep their sequence. Row 6766 ends up followed by 7355, 7326, 6763, 6768.
    InsertAfter(rows, 6766, {7355, "LinkPencilDirectionStyle", "int", "plain", "2 - 1", "true", "true", kU});
    InsertAfter(rows, 7355, {7326, "LinkClimbMilling", "bool", "plain", "true", "true", "true", kU});
    InsertAfter(rows, 7326, {6763, "LinkReverseDirection", "bool", "plain", "!LinkClimbMilling()", "true", "true", kU});
    // Pencil styles above 0 are shifted up by one and 0 stays 0. The default 2 - 1 gives 1, which
    // maps to direction style 2.
    InsertAfter(rows, 6763, {6768, "LinkDirectionStyle", "int", "plain", "LinkPencilDirectionStyle() > 0 ? LinkPencilDirectionStyle() + 1 : LinkPencilDirectionStyle()", "true", "true", kU});
    Find(rows, 6805)->defaultText = "true";
    Find(rows, 6927)->defaultText = "false";
    Find(rows, 6928)->defaultText = "0";
    Find(rows, 6930)->defaultText = "false";
    Find(rows, 6931)->defaultText = "0";
    Find(rows, 8043)->defaultText = "false";
    Find(rows, 6934)->defaultText = "false";
    Find(rows, 7395)->defaultText = "0.3";
    Find(rows, 6943)->defaultText = "2";
    Find(rows, 6785)->defaultText = "0";
    Find(rows, 6735)->enabled = "SurfaceRampStyle() == 1";
    Find(rows, 7009)->defaultText = "LinkMaxStayOnSurface() / 2.0";
    // The default is half the stay-on-surface distance, 2 / 2 = 1. With that distance at 0 the
    // factor is 0 too, and the first clause accepts it whatever the second would say.
    Find(rows, 7009)->validation = "LinkMaxStayOnSurface() == 0 || DDV_MinRealEx(%1, 0)";
    return rows;
}

GoldenRows DrillingCycleGolden()
{
    GoldenRows rows = LeadingRows("0.02");
    // Both texts read the extents of output 0 of Surfaces(). The X text serves ids 6753 and 7391,
    // the Y text 6754 and 7392.
    const char* lowerX = "GetXPosition(GetSinglet(GetExtentsEx(GetPlanOutputByIndex(Surfaces(), 0), 0, 0, 0), 0))";
    const char* lowerY = "GetYPosition(GetSinglet(GetExtentsEx(GetPlanOutputByIndex(Surfaces(), 0), 0, 0, 0), 0))";
    for (const std::int32_t id : {6753, 7391})
        Find(rows, id)->defaultText = lowerX;
    for (const std::int32_t id : {6754, 7392})
        Find(rows, id)->defaultText = lowerY;
    InsertAfter(rows, 6795, {7542, "DrillingDepth", "real", "distance", "EvaluateR(MachiningPasses(), 7542)", "true", "true", "The depth of the hole with respect to the start from part (with additional offset - DrillingStart).  Drilling data plan - the total drilling depth of the hole."});
    GoldenRows links = AreaClearanceLinkGolden();
    // Area clearance enables these four rows for retract style 0; here they are disabled for any
    // style, with defaults and validations unchanged.
    for (const std::int32_t id : {6947, 6948, 6949, 6951})
        Find(links, id)->enabled = "false";
    Find(links, 6955)->defaultText = "0";
    // A vertical lead-in radius of 0 carries through: lead-out 0, allowed trimming max(0, 0) * 1.1
    // = 0, overlap difference 0 / 100 = 0. LinkMaxStayOnSurface is 0 as well, so the tangent
    // factor is 0 and passes by the first clause of its validation. Unlike in the waterline table,
    // the surface ramp rows follow the profile ramp rows.
    return Joined({
        rows,
        {
            {6768, "LinkDirectionStyle", "int", "plain", "0", "true", "true", kU},
            {6766, "LinkReverseOrder", "bool", "plain", "false", "true", "true", kU},
            {6763, "LinkReverseDirection", "bool", "plain", "false", "true", "true", kU},
            {6767, "LinkSimpleOrder", "bool", "plain", "false", "true", "true", kU},
            {7630, "LinkOrderingType", "int", "plain", "1", "%1 == 1", "true", RasterHelp(7630)},
            {6940, "LinkTrimmingStyle", "int", "plain", "1", "true", "true", kU},
            {6941, "LinkTrimMinOverlapDiff", "real", "distance", "LinkMaxAllowedTrimming() / 100", "DDV_MinDistance(%1, 0)", "true", RasterHelp(6941)},
            {6942, "LinkMaxAllowedTrimming", "real", "distance", "max(LinkVerticalLeadInRadius(), LinkVerticalLeadOutRadius()) * 1.1", "DDV_MinDistance(%1, 0)", "LinkTrimmingStyle() != 0", kU},
            {6945, "LinkVerticalLeadInRadius", "real", "distance", "0", "DDV_MinDistance(%1, 0)", "true", kU},
            {6946, "LinkVerticalLeadOutRadius", "real", "distance", "LinkVerticalLeadInRadius()", "DDV_MinDistance(%1, 0)", "true", kU},
            {6909, "HorizontalLeadInRadius", "real", "distance", "0.0", "DDV_MinDistance(%1, 0)", "true", kU},
            {6962, "HorizontalLeadOutRadius", "real", "distance", "0.0", "DDV_MinDistance(%1, 0)", "true", kU},
            {6804, "LiftAngle", "real", "angle", "0", "DDV_MinDistance(%1, 0)", "true", kU},
            {6943, "LinkMaxStayOnSurface", "real", "distance", "0", "DDV_MinDistance(%1, 0)", "true", kU},
            {6944, "LinkSurfaceRampSmooth", "bool", "plain", "false", "true", "true", kU},
            {7870, "MachineAlongCurveCutterComp", "int", "plain", "0", "true", "true", "The cutter compensation applied to passes, 0 is Off, 1 is Left, 2 is Right"},
        },
        links, RasterRows(7857, 6959),
        {
            {7402, "LinkRampDownToPasses", "bool", "plain", "false", "!%1", "true", kU},
            {6734, "MaxRampAngle", "real", "angle", "2", "DDV_MinRealEx(%1, 0) && DDV_MaxRealEx(%1, 90)", "true", kU},
            {6740, "RampHeightOffset", "real", "distance", "3", "DDV_MinDistance(%1, 0)", "true", kU},
            {6729, "HelixDiameter", "real", "distance", "((ToolShaftRadius() == ToolCornerRadius()) ? (2.0 * ToolShaftRadius()) : (1.9 * ToolFlatRadius()))", "DDV_MinDistanceEx(%1, 0)", "true", kU},
            {6744, "ProfileRampStyle", "int", "plain", "1", "true", "true", kU},
            {6761, "DropPerHelixRevolution", "real", "distance", "HelixDiameter() * Pi() * tan(MaxRampAngle())", "true", "true", kU},
            {6774, "ProfileRampScanForward", "real", "distance", "1.1 * ToolShaftRadius()", "DDV_MinDistanceEx(%1, 0)", "true", kU},
            {6777, "ProfileRampDropPerStep", "real", "distance", "ProfileRampScanForward() * tan(MaxRampAngle())", "DDV_MinDistanceEx(%1, 0)", "true", kU},
            {6731, "MinProfileRampDiameter", "real", "distance", "HelixDiameter()", "DDV_MinDistanceEx(%1, 0)", "true", kU},
            {6785, "SurfaceRampStyle", "int", "plain", "0", "true", "true", kU},
            {6735, "SurfaceRampAngle", "real", "angle", "10", "DDV_MinRealEx(%1, 0) && DDV_MaxRealEx(%1, 90)", "true", kU},
            {6792, "SurfaceRampSteps", "int", "plain", "10", "DDV_MinInt(%1, 1)", "true", RasterHelp(6792)},
            {6783, "SurfaceRampAngleDiff", "real", "plain", "10", "DDV_MinRealEx(%1, 0) && DDV_MaxRealEx(%1, 100)", "true", RasterHelp(6783)},
            {6784, "SurfaceRampMaxDeviation", "real", "distance", "0.005", "DDV_MinRealEx(%1, 0)", "true", "The spline curve used for the ramping motion is tessellated to this accuracy."},
            {7009, "SurfaceRampTangentFactor", "real", "distance", "LinkMaxStayOnSurface() / 2.0", "LinkMaxStayOnSurface() == 0 || DDV_MinRealEx(%1, 0)", "true", kU},
            {7419, "SurfaceRampMaxVerticalChange", "real", "distance", "1000000", "DDV_MinDistance(%1, 0)", "true", kU},
            {7628, "SurfaceRampExludeSameLevel", "bool", "plain", "false", "true", "true", kU},
            {7865, "EnableZProfileRamp", "bool", "plain", "false", "!%1", "true", kZProfileRampHelp},
        },
    });
}
// clang-format on

}  // namespace

// A failed expectation in one kind does not stop the kinds after it. An exception does, for
// instance a throw from Find while a golden table is being built.
TEST(CLinkingKinds, DeclareTheGoldenRowsInOrder)
{
    struct Case
    {
        std::int32_t kind;
        GoldenRows (*golden)();
    };
    for (const Case c : {Case{kTypeAreaClearanceLinkingPlan, &AreaClearanceGolden},
                         Case{kTypeCoreRoughingLinkingPlan, &CoreRoughingGolden},
                         Case{kTypeHorizontalAreaLinkingPlan, &HorizontalAreaGolden},
                         Case{kTypeZigZagRoughingLinkingPlan, &ZigZagRoughingGolden},
                         Case{kTypeWaterlineLinkingPlan, &WaterlineGolden},
                         Case{kTypePencilLinkingPlan, &PencilGolden},
                         Case{kTypeMorphedLinkingPlan, &MorphedGolden},
                         Case{kTypeDrillingCycleLinkingPlan, &DrillingCycleGolden}}) {
        // Adds the kind number to a failure message, since the kinds share one test body.
        SCOPED_TRACE(c.kind);
        // The trace has to exist before the factory creates the plan, as the declared ids are read
        // from it afterwards. A new one per pass keeps the kinds apart.
        CLinkingDeclarationTrace trace;
        const std::unique_ptr<CEntityBase> entity = CDatabaseFactory::Instance().Create(c.kind);
        // The reference cast throws std::bad_cast if the created entity is not a general linker
        // plan.
        const auto& plan = dynamic_cast<const CGeneralLinkerPlan&>(*entity);
        // The temporary vector from golden() lives until the end of this statement, long enough
        // for the span that the callee reads.
        ExpectDeclaredRows(plan, trace.Ids(), c.golden());
    }
}

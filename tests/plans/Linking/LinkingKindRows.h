/*
 * Builds tables of expected parameter declarations for linking plans and compares them with a real
 * plan. Small helpers edit a vector of rows by id, so one kind's table can be derived from
 * another's. The smaller AreaClearance functions return one group of rows apiece, and
 * AreaClearanceGolden joins them with slices of the raster table in declaration order.
 * ExpectDeclaredRows takes such a table together with the recorded ids and the plan. Rows point to
 * their texts rather than own them, so a text built at run time must outlive the rows using it.
 */
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "RasterLinkingRows.h"
#include "plans/Framework/PlanBase.h"
#include "plans/MachiningParameters/MachiningBasePlan.h"

// The golden declarations of the linking kinds other than the pattern kinds
// of the raster table, each built as its Part gives it: a whole table, or a
// sibling's with rows changed, added or left out.

inline constexpr const char* kU = "Kavrel undocumented parameter";

// Returns a reference into the shared table, not a copy. An unknown id throws, so a mistyped
// number cannot pass as an empty row.
inline const SGoldenRow& RasterRow(std::int32_t id)
{
    for (const SGoldenRow& row : kRasterLinkingRows)
        if (row.id == id)
            return row;
    throw std::logic_error("no raster row " + std::to_string(id));
}

inline const char* RasterHelp(std::int32_t id)
{
    return RasterRow(id).help;
}

using GoldenRows = std::vector<SGoldenRow>;

// Returns the first match, so ids should be unique while a table is edited. A missing id throws
// instead of giving end(), which lets callers dereference the result unchecked. Use the iterator
// at once: a later insert or erase may invalidate it.
inline GoldenRows::iterator Find(GoldenRows& rows, std::int32_t id)
{
    const auto found = std::find_if(rows.begin(), rows.end(),
                                    [id](const SGoldenRow& row) { return row.id == id; });
    if (found == rows.end())
        throw std::logic_error("no golden row " + std::to_string(id));
    return found;
}

// Looks up by the new row's id and overwrites the whole row, which keeps its position. Changing an
// id therefore takes an assignment through Find instead.
inline GoldenRows& Replace(GoldenRows& rows, const SGoldenRow& row)
{
    *Find(rows, row.id) = row;
    return rows;
}

inline GoldenRows& Remove(GoldenRows& rows, std::int32_t id)
{
    rows.erase(Find(rows, id));
    return rows;
}

// Find does not return end(), so adding 1 gives a valid position even after the last row.
inline GoldenRows& InsertAfter(GoldenRows& rows, std::int32_t after, const SGoldenRow& row)
{
    rows.insert(Find(rows, after) + 1, row);
    return rows;
}

inline GoldenRows& Append(GoldenRows& rows, std::initializer_list<SGoldenRow> more)
{
    rows.insert(rows.end(), more);
    return rows;
}

// The raster rows from the first id to the last, both included.
inline GoldenRows RasterRows(std::int32_t first, std::int32_t last)
{
    GoldenRows rows;
    // The slice goes by table position, not by id value, as in 7857 to 6959. Unlike Find, nothing
    // here throws: an unknown first id, or a last id that stands earlier, gives an empty result,
    // and an unknown last id lets the slice run to the end of the table.
    bool in = false;
    for (const SGoldenRow& row : kRasterLinkingRows) {
        in = in || row.id == first;
        if (in)
            rows.push_back(row);
        // Tested after the push so that the last row is included.
        if (row.id == last)
            break;
    }
    return rows;
}

// The constructor's rows, the short-pass, spike and down and up milling
// groups: as the raster kind's, with the kind's shortest pass.
inline GoldenRows LeadingRows(const char* minPassLength)
{
    GoldenRows rows = RasterRows(6832, 6917);
    // Row 6919 must lie inside the slice, or Find throws. The text is not copied; string literals
    // serve well here.
    Find(rows, 6919)->defaultText = minPassLength;
    return rows;
}

// clang-format off
inline const SGoldenRow kZLevelDirectionRows[] = {
    {6768, "LinkDirectionStyle", "int", "plain", "0", "true", "true", kU},
    {6766, "LinkReverseOrder", "bool", "plain", "false", "true", "true", kU},
    {7326, "LinkClimbMilling", "bool", "plain", "true", "true", "true", kU},
    {6763, "LinkReverseDirection", "bool", "plain", "!LinkClimbMilling()", "true", "true", kU},
    {6725, "LinkByZLevel", "bool", "plain", "false", "true", "true", kU},
};

// The overlap defaults form a chain. If parameter 6802 of the passes is 10, the same-level overlap
// is 2.0 * 10 * 1.1 = 22 and the adjacent-level one copies it. The weave resolution is then 0.3 *
// 22 / 2 = 3.3 and the weave offset 22 / 2 + 1 = 12. The defaults of 6798 and 7398 are logical
// opposites, so a table that changes one should look at the other.
inline GoldenRows AreaClearanceOrderingGolden()
{
    return {
        {6798, "ExcludeFirstLevel", "bool", "plain", "(PlanTypeNumber(MachiningPasses()) == EntityTypeNumber(MachiningPasses())) && !(EvaluateB(MachiningPasses(), 6990) && EvaluateB(MachiningPasses(), 7399))", "true", "true", kU},
        {6926, "LinkORWholeLevelBeforeNext", "bool", "plain", "true", "true", "true", kU},
        {6805, "LinkHeadNorthwards", "bool", "plain", "true", "true", "true", kU},
        {6767, "LinkSimpleOrder", "bool", "plain", "false", "true", "true", kU},
        {7630, "LinkOrderingType", "int", "plain", "2", "%1 == 2", "!LinkSimpleOrder()", RasterHelp(7630)},
        {6927, "LinkORLimitRangeSameLevel", "bool", "plain", "true", "true", "true", RasterHelp(6927)},
        {6928, "LinkORSameLevelOverlap", "real", "distance", "2.0 * EvaluateR(MachiningPasses(), 6802) * 1.1", "DDV_MinDistance(%1, 0)", "LinkORLimitRangeSameLevel()", "See LinkORLimitRangeSameLevel."},
        {6929, "LinkORSameLevelUseApproach", "bool", "plain", "true", "true", "true", RasterHelp(6929)},
        {6930, "LinkORLimitRangeAdjacentLevel", "bool", "plain", "true", "true", "!LinkORWholeLevelBeforeNext()", RasterHelp(6930)},
        {6931, "LinkORAdjacentLevelOverlap", "real", "distance", "LinkORSameLevelOverlap()", "DDV_MinDistance(%1, 0)", "LinkORLimitRangeAdjacentLevel() && !LinkORWholeLevelBeforeNext()", "See LinkORLimitRangeAdjacentLevel."},
        {8043, "LinkORLimitRangeOverLevel", "bool", "plain", "true", "true", "!LinkORWholeLevelBeforeNext()", RasterHelp(8043)},
        {8044, "LinkOROverLevelOverlap", "real", "distance", "2.2 * ToolShaftRadius()", "DDV_MinDistance(%1, 0)", "LinkORLimitRangeOverLevel()", "See LinkORLimitRangeOverLevel."},
        {6932, "LinkORMeasureInUV", "bool", "plain", "true", "true", "true", kU},
        {6933, "LinkORAccurateClosestPair", "bool", "plain", "true", "true", "true", kU},
        {6934, "LinkORLocalNorth", "bool", "plain", "false", "true", "true", kU},
        {6935, "LinkORLocalNorthReverseFor", "bool", "plain", "false", "true", "true", kU},
        {6936, "LinkORRestrictOverlapForReversed", "bool", "plain", "false", "true", "true", kU},
        {6937, "LinkORCoagulateBunches", "bool", "plain", "false", "true", "true", RasterHelp(6937)},
        {6938, "LinkORUsePrerequisiteStack", "bool", "plain", "false", "true", "true", RasterHelp(6938)},
        {7398, "LinkORClusterEnablePreOrder", "bool", "plain", "(PlanTypeNumber(MachiningPasses()) != EntityTypeNumber(MachiningPasses())) || (EvaluateB(MachiningPasses(), 6990) && EvaluateB(MachiningPasses(), 7399))", "true", "true", kU},
        {7395, "LinkORClusterWeaveResolution", "real", "distance", "0.3 * LinkORAdjacentLevelOverlap() / 2.0", "DDV_MinDistanceEx(%1, 0)", "true", kU},
        {7396, "LinkORClusterCurveTolerance", "real", "distance", "1.0", "DDV_MinDistanceEx(%1, 0)", "true", kU},
        {7397, "LinkORClusterWeaveOffset", "real", "distance", "LinkORAdjacentLevelOverlap() / 2.0 + LinkORClusterCurveTolerance()", "DDV_MinDistanceEx(%1, 0)", "true", kU},
    };
}

// From a lead-in radius of 2 follow a lead-out of 2, an allowed trimming of 2 * 1.1 = 2.2 and a
// minimum overlap difference of 2.2 / 100 = 0.022. Validation holds both horizontal radii at 0.0,
// so another radius needs another validation too.
inline GoldenRows AreaClearanceLeadGolden()
{
    return {
        {6940, "LinkTrimmingStyle", "int", "plain", "1", "true", "true", kU},
        {6941, "LinkTrimMinOverlapDiff", "real", "distance", "LinkMaxAllowedTrimming() / 100", "DDV_MinDistance(%1, 0)", "true", RasterHelp(6941)},
        {6942, "LinkMaxAllowedTrimming", "real", "distance", "max(LinkVerticalLeadInRadius(), LinkVerticalLeadOutRadius()) * 1.1", "DDV_MinDistance(%1, 0)", "LinkTrimmingStyle() != 0", kU},
        {6945, "LinkVerticalLeadInRadius", "real", "distance", "2", "DDV_MinDistance(%1, 0)", "true", kU},
        {6946, "LinkVerticalLeadOutRadius", "real", "distance", "LinkVerticalLeadInRadius()", "DDV_MinDistance(%1, 0)", "true", kU},
        {6909, "HorizontalLeadInRadius", "real", "distance", "0.0", "%1 == 0.0", "true", kU},
        {6962, "HorizontalLeadOutRadius", "real", "distance", "0.0", "%1 == 0.0", "true", kU},
        {6804, "LiftAngle", "real", "angle", "0", "DDV_MinDistance(%1, 0)", "true", kU},
    };
}

// ProfileLinkRadius has a floor of 0.5: a 6802 value of 1 gives max(0.5, 0.25) = 0.5, while 10
// gives 2.5 and with it an advance of 7.5. The weave resolution starts at max(4.0, 1.1) = 4.
inline GoldenRows AreaClearanceRampGolden()
{
    return {
        {6943, "LinkMaxStayOnSurface", "real", "distance", "(PassesTrimmedToSurface(MachiningPasses())) || (EvaluateB(MachiningPasses(), 6990) && EvaluateB(MachiningPasses(), 7399)) ? ToolCutterDiameterAdjusted() : 200.0", "DDV_MinDistance(%1, 0)", "true", kU},
        {6780, "ProfileLinkRadius", "real", "distance", "max(0.5, (0.25 * EvaluateR(MachiningPasses(), 6802)))", "DDV_MinDistance(%1, 0)", "true", kU},
        {7293, "ProfileLinkAdvanceRound", "real", "distance", "3.0 * ProfileLinkRadius()", "DDV_MinDistance(%1, 0)", "true", kU},
        {6787, "ProfileLinkClearance", "real", "distance", "1", "DDV_MinDistance(%1, 0)", "true", kU},
        {7401, "ProfileLinkAllowOvershoot", "bool", "plain", "true", "%1", "true", kU},
        {6970, "MachWeaveResolution", "real", "distance", "max(4.0, 1.1 * ProfileLinkClearance())", "DDV_MinDistanceEx(%1, 0)", "true", kU},
        {7419, "SurfaceRampMaxVerticalChange", "real", "distance", "1000000", "DDV_MinDistance(%1, 0)", "true", kU},
        {7628, "SurfaceRampExludeSameLevel", "bool", "plain", "false", "true", "true", kU},
        {7870, "MachineAlongCurveCutterComp", "int", "plain", "0", "true", "true", "The cutter compensation applied to passes, 0 is Off, 1 is Left, 2 is Right"},
    };
}

// Retract style 1 leaves the curl, smoothing and clear-within rows disabled, as they need style 0.
// Their defaults still build on other rows: with a stepdown of 1, LinkClearSurfaceBy is 3 and both
// curl radii are 3.3.
inline GoldenRows AreaClearanceLinkGolden()
{
    return {
        {6939, "LinkRetractStyle", "int", "plain", "1", "true", "true", kU},
        {6947, "LinkCurlOverradius", "real", "distance", "LinkClearSurfaceBy()* 1.1", "DDV_MinDistance(%1, 0)", "LinkRetractStyle() == 0", kU},
        {6948, "LinkCurlDownRadius", "real", "distance", "LinkCurlOverradius()", "DDV_MinDistance(%1, 0)", "LinkRetractStyle() == 0", kU},
        {6949, "LinkSmoothingRadius", "real", "distance", "min(LinkVerticalLeadInRadius(), LinkVerticalLeadOutRadius())", "DDV_MinDistance(%1, 0)", "LinkRetractStyle() == 0", kU},
        {6950, "LinkMinSmoothingAngle", "real", "angle", "175", "DDV_MinMaxReal(%1, 0, 180)", "true", kU},
        {6951, "LinkClearSurfaceWithin", "real", "distance", "2", "DDV_MinDistance(%1, 0)", "LinkRetractStyle() == 0", kU},
        {6952, "LinkClearSurfaceBy", "real", "distance", "Stepdown() + 2.0", "DDV_MinDistance(%1, 0)", "LinkRetractStyle() != 2", kU},
        {6953, "LinkCutterNarrowByPercent", "real", "plain", "50", "DDV_MinMaxDistance(%1, 0.0, 100.0)", "true", kU},
        {6954, "LinkMinArcAngle", "real", "angle", "3", "DDV_MinDistance(%1, 0)", "true", kU},
        {6955, "LinkMinThinningTolerance", "real", "distance", "0.1", "DDV_MinDistance(%1, 0)", "true", kU},
        {6956, "LinkRampHeightOffset", "real", "distance", "0", "DDV_MinDistance(%1, 0)", "true", kU},
        {7339, "EnableMaxCuttingDist", "bool", "plain", "false", "true", "true", kU},
        {7338, "MaxCuttingDist", "real", "distance", "10000", "DDV_MinDistanceEx(%1, 0)", "true", kU},
    };
}

// Used both where EnableZProfileRamp must be true and where it must be false, so the wording has
// to fit either case.
inline constexpr const char* kZProfileRampHelp = "If set to true, then this parameter tells the linker to allow Z profile and helical entry ramping, otherwise vertical lead in entry moves are used.";
// The Part describes this help without quoting it.
inline constexpr const char* kForceRetractRampHelp = "If set to true, a retract and a profile or helical ramp are forced when connecting toolpath levels, never between two toolpaths of one pocket. It can only be changed when linking imported passes.";

// The validations %1 and !%1 pin the first three switches to their defaults: true for
// EnableZProfileRamp, false for the other two. HelixDiameter depends on the tool shape: shaft and
// corner radii of 5 give 2.0 * 5 = 10, while unequal radii give 1.9 times the flat radius.
inline GoldenRows AreaClearanceProfileRampGolden()
{
    return {
        {7402, "LinkRampDownToPasses", "bool", "plain", "false", "!%1", "true", kU},
        {7865, "EnableZProfileRamp", "bool", "plain", "true", "%1", "true", kZProfileRampHelp},
        {6815, "LinkForceRetractRampMotion", "bool", "plain", "false", "!%1", "true", kForceRetractRampHelp},
        {6734, "MaxRampAngle", "real", "angle", "2", "DDV_MinRealEx(%1, 0) && DDV_MaxRealEx(%1, 90)", "true", kU},
        {6740, "RampHeightOffset", "real", "distance", "3", "DDV_MinDistance(%1, 0)", "true", kU},
        {6729, "HelixDiameter", "real", "distance", "((ToolShaftRadius() == ToolCornerRadius()) ? (2.0 * ToolShaftRadius()) : (1.9 * ToolFlatRadius()))", "DDV_MinDistanceEx(%1, 0)", "true", kU},
        {6744, "ProfileRampStyle", "int", "plain", "1", "true", "true", kU},
        {6761, "DropPerHelixRevolution", "real", "distance", "HelixDiameter() * Pi() * tan(MaxRampAngle())", "true", "true", kU},
        {6774, "ProfileRampScanForward", "real", "distance", "1.1 * ToolShaftRadius()", "DDV_MinDistanceEx(%1, 0)", "true", kU},
        {6777, "ProfileRampDropPerStep", "real", "distance", "ProfileRampScanForward() * tan(MaxRampAngle())", "DDV_MinDistanceEx(%1, 0)", "true", kU},
        {6731, "MinProfileRampDiameter", "real", "distance", "HelixDiameter()", "DDV_MinDistanceEx(%1, 0)", "true", kU},
    };
}

// Stands apart from the groups, as both the area clearance and the waterline table end with it. A
// shaft radius of 5 and a corner radius of 1 give 2.2 * (5 - 1) = 8.8; a bottom-cutting tool gives
// 0.
inline constexpr SGoldenRow kMinProfileDiameterRow = {6801, "MinProfileDiameter", "real", "distance", "(ToolBottomCutting() ? 0.0 : 2.2 * (ToolShaftRadius() - ToolCornerRadius()))", "DDV_MinDistance(%1, 0)", "true", kU};
// clang-format on

inline GoldenRows Joined(std::initializer_list<GoldenRows> parts)
{
    GoldenRows rows;
    // The parts are copied end to end, with no check for repeated ids.
    for (const GoldenRows& part : parts)
        rows.insert(rows.end(), part.begin(), part.end());
    return rows;
}

inline GoldenRows AreaClearanceGolden()
{
    // This sequence is the declaration order the plan must show. Derived tables depend on it as
    // well, for instance when they insert before 6798, the first ordering row.
    return Joined({LeadingRows("0"),
                   GoldenRows(std::begin(kZLevelDirectionRows), std::end(kZLevelDirectionRows)),
                   AreaClearanceOrderingGolden(), AreaClearanceLeadGolden(),
                   AreaClearanceRampGolden(), AreaClearanceLinkGolden(), RasterRows(7857, 6959),
                   AreaClearanceProfileRampGolden(), GoldenRows{kMinProfileDiameterRow}});
}

// An unknown type name makes at() throw std::out_of_range, so a misspelt row cannot match by
// accident.
inline std::uint32_t BaseTypeOf(const std::string& type)
{
    static const std::map<std::string, std::uint32_t> types = {{"bool", MACRO_TYPE_BOOL},
                                                               {"int", MACRO_TYPE_INT},
                                                               {"real", MACRO_TYPE_REAL},
                                                               {"entity", MACRO_TYPE_ENTITY}};
    return types.at(type);
}

inline std::int32_t UnitOf(const std::string& unit)
{
    static const std::map<std::string, std::int32_t> units = {
        {"plain", kUnitPlain}, {"distance", kUnitDistance}, {"angle", kUnitAngle}};
    return units.at(unit);
}

// The plan declared exactly the rows, in their order, with every text.
inline void ExpectDeclaredRows(const CPlanBase& plan, const std::vector<std::int32_t>& traced,
                               std::span<const SGoldenRow> rows)
{
    std::vector<std::int32_t> ids;
    for (const SGoldenRow& row : rows)
        ids.push_back(row.id);
    // Comparing the full lists catches an extra, repeated or misplaced declaration, which the
    // lookups by id below could not. EXPECT lets the row checks run even when the lists differ.
    EXPECT_EQ(traced, ids);
    for (const SGoldenRow& row : rows) {
        SCOPED_TRACE(row.name);
        const CParameterDefinition* d = plan.FindParameter(row.id);
        // Leaves the function at once, since d is dereferenced next; the rows after a missing
        // parameter go unchecked. ASSERT also requires this function to return void.
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->GetName(), row.name);
        EXPECT_EQ(d->baseType, BaseTypeOf(row.type));
        // Not a column of the table: every row is expected to be a singlet, just as flag is
        // expected to be 0.
        EXPECT_EQ(d->typeFlags, MACRO_FLAG_SINGLET);
        EXPECT_EQ(d->unitKind, UnitOf(row.unit));
        EXPECT_EQ(d->defaultText, row.defaultText);
        // Rows store the validation with its %1 placeholder, so it is formatted with the row's id
        // before it is compared with the declared text.
        EXPECT_EQ(d->validationText, FormatValidationTemplate(row.validation, row.id));
        EXPECT_EQ(d->enabledText, row.enabled);
        EXPECT_EQ(d->helpText, row.help);
        EXPECT_EQ(d->flag, 0);
    }
}

/*
 * Checks the exact texts, flags, types and units that the tool parameter groups store in a plan.
 * Builder functions compose the expected rows for each group, using the same rules for plan kind,
 * source and restriction that the groups must follow. Each test creates a fresh plan, calls one
 * declaring function on it and passes the plan with its table to ExpectRows, which looks up every
 * row by id. ExpectRows cannot notice an id that has no row, so several tests also compare
 * AddedIds with a fixed count. Expressions are compared as text and never evaluated here, so a
 * change of spacing or of "0" to "0.0" fails a test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "plans/Framework/PlanToolDefinitions.h"
#include "plans/MachiningParameters/CutterParameters.h"
#include "plans/MachiningParameters/DrillingToolParameters.h"
#include "plans/MachiningParameters/MachiningBasePlan.h"
#include "plans/MachiningParameters/ToolCatalogueParameters.h"
#include "plans/MachiningParameters/ToolDataParameters.h"
#include "plans/MachiningParameters/ToolRotationParameters.h"

// Every stored text of the tool groups, written out as the plans must hold
// it. "%1" in a validation stands for the parameter's own call.
namespace {
// Several parameters carry this placeholder as their whole help text. Their rows ask for an exact
// match, so giving one of them real help means changing its row too.
constexpr const char* kUndocumented = "Kavrel undocumented parameter";

// Selects how strictly ExpectRows compares the help text. Whatever the rule, the stored help must
// not be empty, so even the loosest one still fails on a parameter without help.
enum class EHelp
{
    any,     // a sentence of the row's meaning
    exact,   // the text itself
    begins,  // begins with the text
    holds,   // holds the text
};

// One expected parameter definition. It stays an aggregate so that the tables can use brace lists;
// a row that stops after the enabled text gets the loosest help rule and an empty help string from
// the defaults below. Members are filled by position, so reordering them would shift every table.
struct SRow
{
    std::int32_t id;
    const char* name;
    // Single values carry the singlet flag. List values, such as the body and holder definitions,
    // are written with 0.
    std::uint32_t flags;
    std::uint32_t base;
    std::int32_t unit;
    std::string defaultText;
    // Holds "%1" where the definition holds the parameter's own call; WithOwnCall fills it in just
    // before the comparison. The default and enabled texts are compared as they stand, without
    // that substitution.
    std::string validation;
    std::string enabled;
    EHelp helpRule = EHelp::any;
    std::string help = {};
};

// Short names keep each table row to a few lines. These five take their values from the
// framework's macros, while the unit kinds below are plain numbers compared with unitKind.
constexpr std::uint32_t S = MACRO_FLAG_SINGLET;
constexpr std::uint32_t kBool = MACRO_TYPE_BOOL;
constexpr std::uint32_t kInt = MACRO_TYPE_INT;
constexpr std::uint32_t kReal = MACRO_TYPE_REAL;
constexpr std::uint32_t kString = MACRO_TYPE_STRING;
constexpr std::int32_t P = 0;  // plain
constexpr std::int32_t D = 1;  // distance
constexpr std::int32_t A = 2;  // angle

// Lower limit for the flute length: the height of the rounded corner that remains below the taper.
// Without taper it is the full corner radius; with a radius of 4 and a taper of 30 degrees it is 4
// - 4 * cos(60) = 2.
const std::string kFluteFloor =
    "(ToolTaperAngle() == 0.0 ? ToolCornerRadius() : ToolCornerRadius() "
    "- ToolCornerRadius() * cos(90.0 - ToolTaperAngle()))";
// Radius at the top of the flute; the tables double it to get FluteDiameter. With corner radius
// 3.5, diameter 20 and no taper it is 3.5 + (10 - 3.5) + 0 = 10, so the flute diameter is 20. For
// a ball-nosed cutter with a nonzero radius the middle term drops out and the corner radius alone
// remains. The uneven spacing around "!=" belongs to the expected text.
const std::string kTopRadius =
    "(ToolCornerRadius() * cos(ToolTaperAngle()) + (ToolIsBallNosed() && "
    "(ToolCornerRadius()!= 0.0) ? 0.0 : ToolCutterDiameter() / 2.0 + ToolCornerRadius() * "
    "(tan(ToolTaperAngle()) - 1.0 / cos(ToolTaperAngle())))) + (ToolFluteLength() - "
    "(ToolCornerRadius() * (1 - sin(ToolTaperAngle())))) * tan(ToolTaperAngle())";
// Correction added to half the diameter to get the shaft radius of a tapered cutter. At taper 0 it
// is radius * (1 - 1 + 0) = 0, so the shaft radius is then simply half the diameter.
const std::string kShaftTerm =
    "ToolCornerRadius() * (1.0 - 1.0 / cos(ToolTaperAngle()) + tan(ToolTaperAngle()))";
// Supplies a plain cylinder as diameter, height, diameter, height, starting from an empty list of
// reals. With a shank of 20, a body length of 40 and a flute length of 3.5 the values are 20, 0,
// 20 and 36.5.
const std::string kBody = "union(union(union(union([r: ], ToolShankDiameter()), 0.0), "
                          "ToolShankDiameter()), ToolBodyLength() - ToolFluteLength())";
// Deliberately an open call: it ends after the comma, and each user appends an id and the closing
// bracket, as in kCutPar + "6833)".
const std::string kCutPar = "GetCuttingParameterReal(GetSinglet(GetCollectionMembers("
                            "GetPlanOutputByIndex(MachiningPasses(), 0)), ToolpathNumber()), ";

const std::string kBodyHelp = "There must be at least four points (even if it is zero high) and "
                              "must have increasing z values and does not allow diameters of "
                              "zero.";
const std::string kHolderThicknessHelp =
    "The true toolholder thickness will be the sum of this and max(0, cutterthickness).";

// Builds the text that reads a parameter from another plan. "EvaluateR", "MachiningPasses()" and
// 6845 give "EvaluateR(MachiningPasses(), 6845)". The caller picks the evaluate function to suit
// the value, for instance EvaluateI for integers and EvaluateRL for lists of reals.
std::string Inherit(const std::string& evaluate, const std::string& source, int id)
{
    return evaluate + "(" + source + ", " + std::to_string(id) + ")";
}

// ToolShaftRadius to FluteBodyState, alike in every form.
std::vector<SRow> DerivedRows(const std::string& shaftRadius)
{
    // The shaft radius default is the one text that differs between forms, so it is passed in; its
    // unadjusted twin is always computed from ToolCutterDiameter. A cutter counts as ball-nosed
    // when its diameter and twice its corner radius differ by less than ToolMinimumDiameter, 0.002
    // by default: 7 with radius 3.5 qualifies, 20 with radius 3.5 does not. In the latter case a
    // shaft radius of 10 leaves a flat radius of 6.5.
    return {
        {6846, "ToolShaftRadius", S, kReal, D, shaftRadius,
         "DDV_MinDistance(%1, ToolCornerRadius())", "true", EHelp::begins, "DO NOT ADJUST - "},
        {6782, "ToolFlatRadius", S, kReal, D,
         "ToolIsBallNosed() ? 0.0 : ToolShaftRadius() - ToolCornerRadius()",
         "DDV_FlatRadius(%1, ToolCutterDiameter(), ToolCornerRadius(), ToolTaperAngle(), "
         "ToolThicknessXY(), ToolThicknessZ())",
         "true", EHelp::begins, "DO NOT ADJUST - "},
        {7552, "ToolShaftRadiusUnAdjusted", S, kReal, D,
         "ToolIsBallNosedUnAdjusted() ? ToolCornerRadius() : ToolCutterDiameter() / 2.0 + " +
             kShaftTerm,
         "DDV_MinDistance(%1, ToolCornerRadius())", "true", EHelp::begins, "DO NOT ADJUST - "},
        {7553, "ToolFlatRadiusUnAdjusted", S, kReal, D,
         "ToolIsBallNosedUnAdjusted() ? 0.0 : ToolShaftRadiusUnAdjusted() - ToolCornerRadius()",
         "DDV_MinDistance(%1, 0.0)", "true", EHelp::begins, "DO NOT ADJUST - "},
        {8188, "ToolMinimumDiameter", S, kReal, D, "0.002", "DDV_MinDistanceEx(%1, 0.0)", "true",
         EHelp::begins, "DO NOT ADJUST - "},
        {6772, "ToolIsBallNosed", S, kBool, P,
         "fabs(ToolCutterDiameterAdjusted() - (ToolCornerRadius() * 2.0)) < ToolMinimumDiameter()",
         "true", "true", EHelp::begins, "DO NOT ADJUST - "},
        {7579, "ToolIsBallNosedUnAdjusted", S, kBool, P,
         "fabs(ToolCutterDiameter() - (ToolCornerRadius() * 2.0)) < ToolMinimumDiameter()", "true",
         "true", EHelp::begins, "DO NOT ADJUST - "},
        {7387, "FluteBodyState", S, kInt, P, "0", "true", "true", EHelp::exact, kUndocumented},
    };
}

// Must stay below kShaftTerm, because strings at namespace scope in one source file are built in
// the order they are defined. This form works from the adjusted diameter, unlike the unadjusted
// row in DerivedRows.
const std::string kShaftRadius =
    "ToolIsBallNosed() ? ToolCornerRadius() : ToolCutterDiameterAdjusted() / 2.0 + " + kShaftTerm;

// Expected rows for a plan that defines its own cutter: 14 here plus the 8 derived ones, which is
// the 22 the test counts. The kind changes a few defaults and enabled texts; restrain changes the
// limits on thickness.
std::vector<SRow> OwnCutterRows(std::int32_t kind, bool restrain)
{
    // For this kind the corner radius is locked to half the diameter, 6 / 2 = 3, and its
    // validation asks only that the cutter is ball-nosed. ToolThicknessZ is disabled as well.
    const bool rest = kind == 5248;
    // Defaults of radius 5 and diameter 10 make this cutter ball-nosed too, but here both values
    // stay editable.
    const bool fillet = kind == 5177;
    // These kinds need a flute length above zero. The default therefore falls back to 5% of the
    // diameter when the corner radius is 0, for example 1 for a diameter of 20, and the validation
    // gains a second condition.
    const bool fiveAxis = kind == 5233 || kind == 5245 || kind == 5251;
    // Limits how far a thickness may go below zero. For radius 3.5 and adjusted diameter 20 the
    // restricted limit is -3.5 and the other one -20.
    const std::string floor = restrain ? "DDV_MinDistance(%1, -ToolCornerRadius())"
                                       : "DDV_MinDistance(%1, -ToolCutterDiameterAdjusted())";
    // The adjusted diameter adds twice the difference between the two thicknesses: 20 with 1 in XY
    // and 0.25 in Z gives 21.5, and equal thicknesses leave 20. ToolThicknessZ defaults to XY,
    // which defaults to ToolThickness, so setting the last one moves all three. The body length
    // doubles diameters under 50, so 20 gives 40 while 60 gives 60, and it never falls below the
    // flute length.
    std::vector<SRow> rows = {
        {6845, "ToolCornerRadius", S, kReal, D,
         rest ? "ToolCutterDiameter() / 2" : (fillet ? "5" : "3.5"),
         rest ? "ToolIsBallNosed()"
              : "DDV_MinDistance(%1, 0) && DDV_MaxDistance(%1, ToolShaftRadius())",
         rest ? "false" : "true"},
        {7275, "ToolCutterDiameter", S, kReal, D, rest ? "6" : (fillet ? "10" : "20"),
         "DDV_MinDistance(%1, ToolMinimumDiameter())", "true"},
        {7459, "ToolCutterDiameterAdjusted", S, kReal, D,
         "ToolCutterDiameter() + 2.0 * (ToolThicknessXY() - ToolThicknessZ())",
         "DDV_MinDistance(%1, 0)", "true", EHelp::begins, "DO NOT ADJUST - "},
        {6995, "ToolTaperAngle", S, kReal, A, "0", "DDV_MinMaxReal(%1, 0, 90)", "true"},
        {7000, "ToolFluteLength", S, kReal, D,
         fiveAxis ? "ToolCornerRadius() > 0 ? ToolCornerRadius() : 0.05 * ToolCutterDiameter()"
                  : "ToolCornerRadius()",
         "DDV_MinDistance(%1, " + kFluteFloor + ")" +
             (fiveAxis ? " && DDV_MinDistanceEx(%1, 0)" : ""),
         "true"},
        {7386, "FluteDiameter", S, kReal, D, "2 * (" + kTopRadius + ")", "DDV_MinDistance(%1, 0)",
         "true", EHelp::begins, "DO NOT ADJUST - "},
        {7274, "ToolShankDiameter", S, kReal, D, "FluteDiameter()", "true", "true"},
        {6996, "ToolBodyLength", S, kReal, D,
         "max(ToolFluteLength(), ((ToolCutterDiameter() < 50.0) ? 2.0 : 1.0) * "
         "ToolCutterDiameter())",
         "true", "true", EHelp::holds, "HARBECK documentation"},
        {7206, "ToolBodyDefinition", 0, kReal, D, kBody, "DDV_BodyDefinition(%1)", "false",
         EHelp::holds, kBodyHelp},
        {6968, "ToolHolderDefinition", 0, kReal, D, "[r: ]", "DDV_ToolHolderDefinition(%1)", "true",
         EHelp::holds, "HARBECK documentation"},
        {6998, "ToolHolderThickness", S, kReal, D, "1", "DDV_MinDistance(%1, 0)", "true",
         EHelp::holds, kHolderThicknessHelp},
        {6851, "ToolThickness", S, kReal, D, "0", floor, "true", EHelp::exact, kUndocumented},
        {7457, "ToolThicknessXY", S, kReal, D, "ToolThickness()",
         std::string("DDV_XYThickness(%1,") + (restrain ? "true" : "false") +
             ",ToolCutterDiameterAdjusted(),ToolThicknessZ(),ToolCornerRadius(),ToolTaperAngle())",
         "true"},
        {7456, "ToolThicknessZ", S, kReal, D, "ToolThicknessXY()", floor, rest ? "false" : "true"},
    };
    const std::vector<SRow> derived = DerivedRows(kShaftRadius);
    rows.insert(rows.end(), derived.begin(), derived.end());
    return rows;
}

// Expected rows for a plan that takes its cutter from the plan named by src. Most defaults become
// reads of the same id in the source, the thicknesses are disabled, and the derived rows are still
// computed from the plan's own parameters.
std::vector<SRow> InheritedCutterRows(std::int32_t kind, bool linking, const std::string& src,
                                      bool restrain)
{
    // Used for ids whose own definition is a single real; the taper angle and the two lists need
    // other evaluate functions and call Inherit directly.
    const auto R = [&](int id) { return Inherit("EvaluateR", src, id); };
    const std::string floor = restrain ? "DDV_MinDistance(%1, -ToolCornerRadius())"
                                       : "DDV_MinDistance(%1, -ToolCutterDiameterAdjusted())";
    // The source's body definition. It is the whole default for most kinds and the fallback inside
    // the longer expression for the two kinds below.
    const std::string RL = Inherit("EvaluateRL", src, 7206);
    std::string body = RL;
    // These kinds let the user override the inherited shank or body. Both parameters default to
    // -1.0, meaning not set, and the source's list is then used unchanged. If either is set, the
    // list is rebuilt and the value that is still -1.0 is measured from the source's definition:
    // with a shank of 8 and no length, the diameters are 8 and the length comes from the source.
    if (kind == 5209 || kind == 5134) {
        const std::string len = "((ToolBodyLength() != -1.0) ? ToolBodyLength() : "
                                "GetBodyLengthFromDefinition(" +
                                RL + ", EvaluateR(" + src + ", 7000)))";
        const std::string dia = "((ToolShankDiameter() != -1.0) ? ToolShankDiameter() : "
                                "GetMaxDiameterFromDefinition(" +
                                RL + "))";
        body = "((ToolBodyLength() != -1.0) || (ToolShankDiameter() != -1.0)) ? "
               "union(union(union(union([r: ], " +
               dia + "), 0.0), " + dia + "), " + len + ") : " + RL;
    }
    // The cutter diameter is checked against 0 here, where a plan with its own cutter uses
    // ToolMinimumDiameter. ToolThicknessXY likewise uses the plain limit instead of
    // DDV_XYThickness.
    std::vector<SRow> rows = {
        {6845, "ToolCornerRadius", S, kReal, D, R(6845),
         "DDV_MinDistance(%1, 0) && DDV_MaxDistance(%1, ToolShaftRadius())", "true"},
        {7275, "ToolCutterDiameter", S, kReal, D, R(7275), "DDV_MinDistanceEx(%1, 0)", "true"},
        {7459, "ToolCutterDiameterAdjusted", S, kReal, D, R(7459), "DDV_MinDistanceEx(%1, 0)",
         "true", EHelp::begins, "DO NOT ADJUST - "},
        {6995, "ToolTaperAngle", S, kReal, A, Inherit("EvaluateA", src, 6995),
         "DDV_MinMaxReal(%1, 0, 90)", "true"},
        {7000, "ToolFluteLength", S, kReal, D, R(7000), "DDV_MinDistance(%1, " + kFluteFloor + ")",
         "true"},
        {7386, "FluteDiameter", S, kReal, D, R(7386), "DDV_MinDistance(%1, 0)", "true",
         EHelp::begins, "DO NOT ADJUST - "},
        {7274, "ToolShankDiameter", S, kReal, D, "-1.0", "true", "true", EHelp::holds,
         "-1.0 means"},
        {6996, "ToolBodyLength", S, kReal, D, "-1.0", "true", "true", EHelp::holds, "-1.0 means"},
        {7206, "ToolBodyDefinition", 0, kReal, D, body, "DDV_BodyDefinition(%1)", "false",
         EHelp::holds, kBodyHelp},
        {6968, "ToolHolderDefinition", 0, kReal, D, Inherit("EvaluateRL", src, 6968),
         "DDV_ToolHolderDefinition(%1)", "true"},
        {6998, "ToolHolderThickness", S, kReal, D, R(6998), "DDV_MinDistance(%1, 0.0)", "true",
         EHelp::holds, kHolderThicknessHelp},
        {6851, "ToolThickness", S, kReal, D, R(6851), floor, "false", EHelp::exact, kUndocumented},
        {7457, "ToolThicknessXY", S, kReal, D, R(7457), floor, "false"},
        {7456, "ToolThicknessZ", S, kReal, D, R(7456), floor, "false"},
    };
    // Linking plans get three more parameters, which raises the count from 22 to 25.
    if (linking) {
        // Same formula as kFluteFloor with the linker's corner radius in place of the tool's. The
        // taper angle remains the tool's own.
        const std::string linkerFloor =
            "(ToolTaperAngle() == 0.0 ? LinkerToolCornerRadius() : LinkerToolCornerRadius() - "
            "LinkerToolCornerRadius() * cos(90.0 - ToolTaperAngle()))";
        // The linker's thickness is the Z thickness less a percentage of the tolerance: 0.5 with
        // 50 percent of 0.1 gives 0.45. When it is negative the corner radius grows to match, so
        // radius 1 with thickness -1.5 becomes 1.5. The default thickness thus does not pass below
        // the negative of that radius, which is the restricted limit in the next row.
        const std::vector<SRow> linker = {
            {7025, "LinkerToolCornerRadius", S, kReal, D,
             "LinkerToolThickness() < 0.0 ? max(ToolCornerRadius(), - LinkerToolThickness()) : "
             "ToolCornerRadius()",
             "true", "true"},
            {7024, "LinkerToolThickness", S, kReal, D,
             "(ToolThicknessZ()) - (((LinkCutterNarrowByPercent()/100.0) * StepMachTolerance()))",
             restrain ? "DDV_MinDistance(%1, -LinkerToolCornerRadius())"
                      : "DDV_MinDistance(%1, -ToolCutterDiameterAdjusted())",
             "true"},
            {7298, "LinkerToolFluteLength", S, kReal, D,
             "max(ToolFluteLength(), " + linkerFloor + ")",
             "DDV_MinDistance(%1, " + linkerFloor + ")", "true"},
        };
        rows.insert(rows.end(), linker.begin(), linker.end());
    }
    const std::vector<SRow> derived = DerivedRows(kShaftRadius);
    rows.insert(rows.end(), derived.begin(), derived.end());
    return rows;
}

// Expected rows for a plan whose cutter comes from the cutting parameters recorded with a
// toolpath. Several validations are plain "true" here, because the values are read rather than
// entered against limits.
std::vector<SRow> LoadedCutterRows()
{
    // Completes the open call in kCutPar, so C(7000) ends in ", 7000)". No capture is needed
    // because kCutPar has namespace scope.
    const auto C = [](int id) { return kCutPar + std::to_string(id) + ")"; };
    // Both the plain and the adjusted diameter read id 7275, so no thickness correction is applied
    // on top of the recorded value. The flute diameter and the body are still computed, and the
    // body definition is enabled here, unlike in the other cutter tables.
    std::vector<SRow> rows = {
        {6845, "ToolCornerRadius", S, kReal, D, C(6845), "true", "true"},
        {7275, "ToolCutterDiameter", S, kReal, D, C(7275), "true", "true"},
        {7459, "ToolCutterDiameterAdjusted", S, kReal, D, C(7275), "true", "true", EHelp::begins,
         "DO NOT ADJUST - "},
        {6995, "ToolTaperAngle", S, kReal, A, C(6995), "DDV_MinMaxReal(%1, 0, 90)", "true"},
        {7000, "ToolFluteLength", S, kReal, D, C(7000), "DDV_MinDistance(%1, " + kFluteFloor + ")",
         "true"},
        {7386, "FluteDiameter", S, kReal, D, "2 * (" + kTopRadius + ")", "DDV_MinDistance(%1, 0)",
         "true"},
        {7274, "ToolShankDiameter", S, kReal, D, C(7274), "true", "true"},
        {6996, "ToolBodyLength", S, kReal, D, C(6996), "true", "true"},
        {7206, "ToolBodyDefinition", 0, kReal, D, kBody, "DDV_BodyDefinition(%1)", "true",
         EHelp::holds, kBodyHelp},
        {6968, "ToolHolderDefinition", 0, kReal, D, "[r: ]", "DDV_ToolHolderDefinition(%1)",
         "true"},
        {6851, "ToolThickness", S, kReal, D, "0",
         "DDV_MinDistance(%1, -ToolCutterDiameterAdjusted())", "true", EHelp::exact, kUndocumented},
        {7457, "ToolThicknessXY", S, kReal, D, C(7457), "true", "true"},
        {7456, "ToolThicknessZ", S, kReal, D, C(7456), "true", "true"},
        {6998, "ToolHolderThickness", S, kReal, D, C(6998), "DDV_MinDistance(%1, 0.0)", "true"},
    };
    // The shaft radius is read from the record as well, where the other forms pass the computed
    // kShaftRadius.
    const std::vector<SRow> derived = DerivedRows(C(6846));
    rows.insert(rows.end(), derived.begin(), derived.end());
    return rows;
}

// Expected rows for drilling, where the cycle type decides the tool's shape. There are 18 rows
// here and 8 derived ones, matching the 26 in the test.
std::vector<SRow> DrillingCutterRows()
{
    // The conditions are kept in brackets because they are pasted into longer expressions, after
    // "!" or before "&&" and "?", where a bare "||" would bind differently. Cycle types in none of
    // the three groups, such as 3, take the last branch of each default.
    const std::string drill = "((DrillingCycleType() == 0) || (DrillingCycleType() == 1) || "
                              "(DrillingCycleType() == 2))";
    const std::string bore = "((DrillingCycleType() == 6) || (DrillingCycleType() == 7))";
    const std::string mill = "(DrillingCycleType() == 8)";
    // Tested before anything is divided by tan(ToolTaperAngle()), which would be a division by
    // zero for a flat tool. A tip angle of 180 is turned into taper 0 and so takes this path as
    // well.
    const std::string zero = "(fabs(ToolTaperAngle()) < 0.001)";
    const std::string fd = "FluteDiameter()";
    // FluteDiameter reads the cutter diameter only for type 8, and the cutter diameter reads
    // FluteDiameter only for the other types; dropping either test would make them depend on each
    // other in a circle. For type 0 with no HighestDiameter the flute diameter is 10, the tip
    // angle 118 and the taper 59. The cutter diameter is 0.1, the flute length 4.95 / tan(59),
    // about 2.97, and the tip length 5 / tan(59), about 3.00. Type 3 gives taper 45, cutter
    // diameter 8.5 and flute length 0.75.
    std::vector<SRow> rows = {
        {6845, "ToolCornerRadius", S, kReal, D, mill + " ? 2.0 : 0.0", "true", "true"},
        {7602, "DrillingToolTipAngle", S, kReal, A,
         "(" + drill + " ? 118 : (" + bore + " ? 0 : 90))",
         "DDV_MinReal(%1, 0) && DDV_MaxReal(%1, 180)", drill},
        {6995, "ToolTaperAngle", S, kReal, A,
         mill + " ? 0.0 : ((fabs(180.0 - DrillingToolTipAngle()) < 0.001 ? 0.0 : (0.5 * "
                "DrillingToolTipAngle())))",
         "true", "true"},
        {7386, "FluteDiameter", S, kReal, D,
         "!" + mill + " ? (HighestDiameter() == 0.0 ? 10.0 : HighestDiameter()) : (2 * (" +
             kTopRadius + "))",
         "DDV_MinDistance(%1, 0)", "true"},
        {7274, "ToolShankDiameter", S, kReal, D,
         "GetDrillingCycleShankDiameter((GetCollectionMembers(GetPlanInputByIndex("
         "DrillingPlansIn(), 0))), FluteDiameter())",
         "DDV_MinDistance(%1, 0)", "true", EHelp::holds, "at the top of the drill"},
        {7275, "ToolCutterDiameter", S, kReal, D,
         mill + " ? 10.0 : (" + drill + " && (!" + zero + ") ? 0.1 : (" + zero + " ? " + fd +
             " : (" + fd + " > 10.0 ? (0.9 * " + fd + ") : (" + fd + " > 5.0 ? (0.85 * " + fd +
             ") : (0.8 * " + fd + ")))))",
         "true", "true"},
        {7459, "ToolCutterDiameterAdjusted", S, kReal, D, "ToolCutterDiameter()",
         "DDV_MinDistance(%1, 0)", "true"},
        {7000, "ToolFluteLength", S, kReal, D,
         mill + " ? ToolCornerRadius() : (" + zero + " ? 0.0 : (0.5 * (" + fd +
             " - ToolCutterDiameter())) / tan(ToolTaperAngle()))",
         "DDV_MinDistance(%1, 0.0)", "true"},
        {7642, "DrillingToolTipLength", S, kReal, D,
         drill + " ? (" + zero + " ? 0.0 : (0.5 * (" + fd +
             ")) / tan(ToolTaperAngle())) : ToolFluteLength()",
         mill + " ? true : DDV_MinDistance(%1, ToolFluteLength())", "true"},
        {7643, "DrillingDepthOvershoot", S, kBool, P, "false", "true", "true"},
        {7644, "DrillingDepthOvershootDistance", S, kReal, D,
         mill + " ? 0.0 : ((" + drill +
             " ? DrillingToolTipLength() + 0.001 : -0.5 * "
             "GetFirstDiameterFromDefinition(ToolBodyDefinition())))",
         "(GetBodyLengthFromDefinition(ToolBodyDefinition(), ToolFluteLength()) + %1) > 0.0",
         "DrillingDepthOvershoot() == 1"},
        {6996, "ToolBodyLength", S, kReal, D,
         "(" + drill +
             " || (DrillingCycleType() == 3) ? (6.0 * ToolShankDiameter()) : (4.0 * "
             "ToolShankDiameter()))",
         "true", "true"},
        {7206, "ToolBodyDefinition", 0, kReal, D,
         "union(union(union(union([r: ], FluteDiameter()), 0.0), FluteDiameter()), (" + mill +
             " ? (ToolBodyLength() - ToolFluteLength()) : (ToolBodyLength() - "
             "DrillingToolTipLength())))",
         "DDV_BodyDefinition(%1)", "false"},
        {6968, "ToolHolderDefinition", 0, kReal, D, "[r: ]", "DDV_ToolHolderDefinition(%1)",
         "true"},
        {6998, "ToolHolderThickness", S, kReal, D, "1", "DDV_MinDistance(%1, 0)",
         "(DrillingGougeProtection() != 0)"},
        {6851, "ToolThickness", S, kReal, D, "0", "true", "true", EHelp::exact, kUndocumented},
        {7457, "ToolThicknessXY", S, kReal, D, "0", "true", "true"},
        {7456, "ToolThicknessZ", S, kReal, D, "0", "true", "true"},
    };
    const std::vector<SRow> derived = DerivedRows(kShaftRadius);
    rows.insert(rows.end(), derived.begin(), derived.end());
    return rows;
}

// No source gives an empty string for the source texts.
std::vector<SRow> CatalogueRows(const std::string& src)
{
    // Chooses between the plan's own default and a read from the source. It captures by reference,
    // which is fine because it is only called while the table is being built.
    const auto own = [&](const char* evaluate, int id, const std::string& text) {
        return src.empty() ? text : Inherit(evaluate, src, id);
    };
    // The first two rows do not go through the helper: the holder catalogue and holder id keep
    // their own defaults even when a source is given.
    return {
        {7562, "ToolHolderCatalogue", S, kString, P, "\"\"", "true", "true", EHelp::exact,
         kUndocumented},
        {7264, "ToolLibraryToolHolderID", S, kInt, P, "-1", "true", "true", EHelp::exact,
         kUndocumented},
        {7158, "DatabaseForTool", S, kString, P, own("EvaluateS", 7158, "\"\""), "true", "true"},
        {7159, "DatabaseIDForTool", S, kInt, P, own("EvaluateI", 7159, "-1"), "true", "true"},
        {7262, "ToolLibraryCatalogue", S, kString, P, own("EvaluateS", 7262, "\"\""), "true",
         "true"},
        {7263, "ToolLibraryToolTipID", S, kInt, P, own("EvaluateI", 7263, "-1"), "true", "true"},
        {7203, "DatabasesForHolder", 0, kString, P, own("EvaluateSL", 7203, "[s: ]"), "true",
         "true", EHelp::holds, "This is a 1:1 mapping with DatabaseIDsForHolder."},
        {7205, "DatabaseIDsForHolder", 0, kInt, P, own("EvaluateIL", 7205, "[i: ]"), "true", "true",
         EHelp::holds, "This is a 1:1 mapping with DatabasesForHolder."},
    };
}

// Takes the angles as a reference to an array of exactly three, in the order A, B, C, so an array
// of another size does not compile. Only the default texts vary between the rotation sources;
// names, units and help rules are shared.
std::vector<SRow> RotationRows(const std::string (&angles)[3], const std::string& global,
                               const std::string& model)
{
    return {
        {6833, "ToolARotation", S, kReal, A, angles[0], "true", "true", EHelp::holds,
         "would be inherited from the boundaries"},
        {6834, "ToolBRotation", S, kReal, A, angles[1], "true", "true", EHelp::holds,
         "would be inherited from the boundaries"},
        {7427, "ToolCRotation", S, kReal, A, angles[2], "true", "true", EHelp::holds,
         "would be inherited from the boundaries"},
        {7617, "DisplayGlobalRotation", S, kBool, P, global, "true", "true"},
        {7618, "PreferredRotationModel", S, kString, P, model, "true", "true"},
    };
}

// Covers the sources that hold the same five ids as the plan itself, so each row reads its own id
// there. Drilling and loaded toolpaths cannot use it because their angles come through other ids
// or another call.
std::vector<SRow> InheritedRotationRows(const std::string& src)
{
    const std::string angles[3] = {Inherit("EvaluateA", src, 6833), Inherit("EvaluateA", src, 6834),
                                   Inherit("EvaluateA", src, 7427)};
    return RotationRows(angles, Inherit("EvaluateB", src, 7617), Inherit("EvaluateS", src, 7618));
}

// Joins the two names with " + " only when there is a holder name, so a tool without a holder
// shows just its cutter name.
const std::string kToolNameExpression =
    "CutterName() + ((StringLength(ToolHolderName()) == 0) ? \"\" : \" + \") + ToolHolderName()";

// Expected rows for feeds, speeds and naming. It holds 13 of the 14 parameters the group adds; id
// 7146 is left out because its text comes from the tool definitions, and the test checks it
// separately.
std::vector<SRow> ToolDataRows(std::int32_t kind, const std::string& src)
{
    const bool drilling = kind == 5222;
    // Diameter used for the cutting speed and the feed. A drill's ToolCutterDiameter can be as
    // small as 0.1 at the tip, so drilling uses the flute diameter.
    const std::string x = drilling ? "FluteDiameter()" : "ToolCutterDiameter()";
    // An exact comparison, unlike ToolIsBallNosed, which allows a small difference. It only feeds
    // the tool type.
    const std::string b = "(ToolCutterDiameter() == (ToolCornerRadius() * 2.0))";
    const std::string t = "EvaluateR(Surfaces(), 6813)";
    const auto own = [&](const char* evaluate, int id, const std::string& text) {
        return src.empty() ? text : Inherit(evaluate, src, id);
    };
    // With diameter 10 and cutting speed 100000 the spindle speed is 100000 / 31.4159, or 3183; a
    // zero diameter divides by 1.0 instead. The tool type is 1 to 3 without taper and 4 to 6 with
    // it, for sharp, rounded and ball ends in turn. A ball of radius 5 and a value of 0.1 from the
    // surfaces gives a stepover of sqrt(1 - 0.01) / 2, about 0.497, and a step down of 1. Kind
    // 5214 uses 1.0 for both and so does not read Surfaces().
    return {
        {7258, "ToolNumberOfTeeth", S, kInt, P, own("EvaluateI", 7258, drilling ? "1" : "2"),
         "DDV_MinInt(%1, 0)", "true", EHelp::exact,
         "The number of inserts for the current cutter.  It effects the feedrates."},
        {7133, "ToolToolNumber", S, kInt, P, own("EvaluateI", 7133, "1"), "DDV_MinInt(%1, 0)",
         "true"},
        {7141, "ToolSpindleSpeed", S, kInt, P,
         own("EvaluateI", 7141,
             "integer(GetProjectMaterialCuttingSpeed() / (((" + x +
                 " * 3.14159) == 0.0) ? 1.0 : (" + x + " * 3.14159)))"),
         "true", "true", EHelp::exact, "The spindle speed of the defined tool."},
        {7142, "ToolCoolant", S, kInt, P, own("EvaluateI", 7142, "0"), "true", "true"},
        {7143, "ToolToolType", S, kInt, P,
         own("EvaluateI", 7143,
             "(ToolTaperAngle() == 0.0) ? (" + b +
                 " ? 3 : ((ToolCornerRadius() == 0.0) ? 1 : 2)) : (" + b +
                 " ? 6 : ((ToolCornerRadius() == 0.0) ? 4 : 5))"),
         "true", "false"},
        {7145, "ToolCuttingFeedrate", S, kReal, D, own("EvaluateR", 7145, x + " / 80.0"),
         "DDV_MinDistanceEx(%1, 0)", "true", EHelp::exact, "The feed per tooth of the cutter."},
        {7805, "ToolRampDown", S, kReal, D,
         own("EvaluateR", 7805,
             "round(0.75 * (ToolSpindleSpeed() * ToolCuttingFeedrate() * ToolNumberOfTeeth()), 0)"),
         "DDV_MinDistanceEx(%1, 0)", "true", EHelp::exact, "The ramp down speed of the tool."},
        {7144, "ToolName", S, kString, P, own("EvaluateS", 7144, kToolNameExpression), "true",
         "true", EHelp::exact, "The name of the complete tool."},
        {7157, "ToolHolderName", S, kString, P, own("EvaluateS", 7157, "\"\""), "true", "true",
         EHelp::exact, "The name given to the toolholder."},
        {7530, "ToolStepOver", S, kReal, D,
         own("EvaluateR", 7530,
             kind == 5214 ? "1.0"
                          : "(ToolIsBallNosed()) ? (sqrt(((2.0 * ToolCornerRadius() * " + t +
                                ") - square(" + t + "))) / 2.0) : (0.2 * ToolCutterDiameter())"),
         "DDV_MinDistanceEx(%1, 0)", "true", EHelp::exact,
         "The stepover associated with this tool."},
        {7455, "ToolStepDown", S, kReal, D,
         own("EvaluateR", 7455,
             kind == 5214 ? "1.0"
                          : "(ToolCornerRadius() == 0.0) ? (0.2 * ToolCutterDiameter()) : "
                            "ToolCornerRadius() / (ToolIsBallNosed() ? 5.0 : 3.0)"),
         "DDV_MinDistanceEx(%1, 0)", "true", EHelp::exact,
         "The step down associated with this tool."},
        {7556, "ToolLife", S, kReal, D, own("EvaluateR", 7556, "10000.0"),
         "DDV_MinDistanceEx(%1, 0)", "true", EHelp::exact, kUndocumented},
        {7804, "ToolBottomCutting", S, kBool, P,
         own("EvaluateB", 7804, "(ToolShaftRadius() == ToolCornerRadius())"), "true", "true"},
    };
}

// Puts the parameter's own call in place of each "%1", so "DDV_MinDistance(%1, 0)" for
// FluteDiameter becomes "DDV_MinDistance(FluteDiameter(), 0)". The text is taken by value and the
// table row stays unchanged.
std::string WithOwnCall(std::string text, const char* name)
{
    const std::string call = std::string(name) + "()";
    // The search resumes at the start of the inserted call. This ends only because a parameter
    // name never contains "%1" itself; text without a marker is returned as it came.
    for (std::size_t at = text.find("%1"); at != std::string::npos; at = text.find("%1", at))
        text.replace(at, 2, call);
    return text;
}

// Compares the rows one by one by id, so their order in a table has no effect. It must return
// void, because ASSERT_NE leaves the function with a plain return.
void ExpectRows(const CPlanBase& plan, const std::vector<SRow>& rows)
{
    for (const SRow& row : rows) {
        // Adds the parameter's name to each failure message, since the checks below are the same
        // lines for all rows.
        SCOPED_TRACE(row.name);
        const CParameterDefinition* definition = plan.FindParameter(row.id);
        // A missing parameter ends the check of this table, as the lines below would dereference
        // null. The calling test carries on, so its later checks still run.
        ASSERT_NE(definition, nullptr);
        EXPECT_EQ(definition->GetName(), row.name);
        EXPECT_EQ(definition->typeFlags, row.flags);
        EXPECT_EQ(definition->baseType, row.base);
        EXPECT_EQ(definition->unitKind, row.unit);
        EXPECT_EQ(definition->defaultText, row.defaultText);
        EXPECT_EQ(definition->validationText, WithOwnCall(row.validation, row.name));
        EXPECT_EQ(definition->enabledText, row.enabled);
        EXPECT_EQ(definition->flag, 0);
        EXPECT_FALSE(definition->helpText.empty());
        switch (row.helpRule) {
        case EHelp::any:
            break;
        case EHelp::exact:
            EXPECT_EQ(definition->helpText, row.help);
            break;
        case EHelp::begins:
            // substr shortens the count when the help is shorter than the prefix, so short help
            // fails the comparison instead of throwing.
            EXPECT_EQ(definition->helpText.substr(0, row.help.size()), row.help);
            break;
        case EHelp::holds:
            EXPECT_NE(definition->helpText.find(row.help), std::string::npos)
                << definition->helpText;
            break;
        }
    }
}

// The ids a group adds to a plan that had only the base's own.
std::size_t AddedIds(const CPlanBase& plan)
{
    // Uses a default-built plan as the baseline, which relies on the base declaring the same
    // number of parameters whatever kind it is given. The subtraction is unsigned: a plan with
    // fewer definitions would give a huge number and still fail the comparison.
    return plan.Definitions().size() - CMachiningBasePlan().Definitions().size();
}
}  // namespace

TEST(ToolParameterGroups, OwnCutterRowsOfEachKindOfPlan)
{
    struct Case
    {
        std::int32_t kind;
        bool restrain;
    };
    // Kind 5124 takes the general defaults and runs with both values of restrain. The others each
    // reach one special branch of OwnCutterRows: 5177 the ball-nosed defaults, 5248 the locked
    // radius and 5233 the positive flute length.
    for (const Case c : {Case{5124, true}, Case{5124, false}, Case{5177, true}, Case{5248, true},
                         Case{5233, false}}) {
        SCOPED_TRACE(c.kind);
        CMachiningBasePlan plan(c.kind);
        DeclareDefaultCutterParameters(plan, c.kind, c.restrain);
        // Guards against an added parameter that has no row yet. A new parameter in the group
        // needs both a row and a higher count.
        EXPECT_EQ(AddedIds(plan), 22u);
        ExpectRows(plan, OwnCutterRows(c.kind, c.restrain));
    }
}

TEST(ToolParameterGroups, InheritedCutterRowsOfLinkingAndOtherPlans)
{
    struct Case
    {
        std::int32_t kind;
        std::int32_t category;
        const char* source;
        bool restrain;
        std::size_t rows;
    };
    // Category 7 is the one that brings the linker rows, hence 25 against 22. Kind 5209 exercises
    // the rebuilt body definition, and the last case shows that a long nested source expression is
    // pasted in whole.
    const Case cases[] = {
        {5163, 7, "MachiningPasses()", true, 25},
        {5163, 7, "MachiningPasses()", false, 25},
        {5209, 8, "MachiningPassesIn()", true, 22},
        {5234, 9,
         "GetSinglet(GetCollectionMembers(GetPlanOutputByIndex(CombineToolpathsIn(), 0)), 0)", true,
         22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        CMachiningBasePlan plan(c.kind);
        DeclareCutterParameters(plan, c.kind, c.category, c.source, c.restrain);
        EXPECT_EQ(AddedIds(plan), c.rows);
        ExpectRows(plan, InheritedCutterRows(c.kind, c.category == 7, c.source, c.restrain));
    }
}

TEST(ToolParameterGroups, LoadedToolpathAndDrillingCycleCutterRows)
{
    // The kind given to the constructor does not choose the rows here; these two groups have
    // declaring functions of their own that take no kind.
    CMachiningBasePlan loaded(5214);
    DeclareLoadedToolpathCutterParameters(loaded);
    EXPECT_EQ(AddedIds(loaded), 22u);
    ExpectRows(loaded, LoadedCutterRows());

    CMachiningBasePlan drilling(5222);
    DeclareDrillingCycleToolParameters(drilling);
    EXPECT_EQ(AddedIds(drilling), 26u);
    ExpectRows(drilling, DrillingCutterRows());
}

// The first part checks the plan's own defaults, the second the same ids read from a source. Only
// the first counts the added ids.
TEST(ToolParameterGroups, CatalogueRowsWithAndWithoutSource)
{
    CMachiningBasePlan own(5124);
    DeclareDefaultToolCatalogueParameters(own);
    EXPECT_EQ(AddedIds(own), 8u);
    ExpectRows(own, CatalogueRows(""));

    CMachiningBasePlan linking(5163);
    DeclareToolCatalogueParameters(linking, "MachiningPasses()");
    ExpectRows(linking, CatalogueRows("MachiningPasses()"));
}

TEST(ToolParameterGroups, RotationRowsOfTheFiveSources)
{
    CMachiningBasePlan inherited(5163);
    DeclareToolRotationParameters(inherited, "MachiningPasses()");
    ExpectRows(inherited, InheritedRotationRows("MachiningPasses()"));

    // This function takes no source argument, so the expected rows also fix that it reads from
    // ConstraintBoundaries().
    CMachiningBasePlan boundary(5124);
    DeclareBoundaryToolRotationParameters(boundary);
    ExpectRows(boundary, InheritedRotationRows("ConstraintBoundaries()"));

    const std::string drillingData =
        "GetSinglet(GetCollectionMembers(GetPlanInputByIndex(DrillingPlansIn(), 0)), 0)";
    // Drilling reads its angles through EvaluateR and the ids 7536 to 7538, not through EvaluateA
    // and the rotation ids themselves.
    const std::string drillAngles[3] = {Inherit("EvaluateR", drillingData, 7536),
                                        Inherit("EvaluateR", drillingData, 7537),
                                        Inherit("EvaluateR", drillingData, 7538)};
    CMachiningBasePlan drilling(5222);
    DeclareDrillingToolRotationParameters(drilling);
    ExpectRows(drilling, RotationRows(drillAngles, "false", "\"\""));

    // The closing bracket in each piece completes the call left open in kCutPar.
    const std::string recorded[3] = {kCutPar + "6833)", kCutPar + "6834)", kCutPar + "7427)"};
    CMachiningBasePlan loaded(5214);
    DeclareToolpathToolRotationParameters(loaded);
    ExpectRows(loaded, RotationRows(recorded, "false", "\"\""));

    // The angles are written "0.0"; the comparison is by text, so a stored "0" would not match.
    const std::string none[3] = {"0.0", "0.0", "0.0"};
    CMachiningBasePlan combined(5234);
    DeclareFixedToolRotationParameters(combined);
    ExpectRows(combined, RotationRows(none, "false", "\"\""));
    EXPECT_EQ(AddedIds(combined), 5u);
}

TEST(ToolParameterGroups, ToolDataRowsOwnAndInherited)
{
    // Covers the three variants of the own defaults: the general one, drilling with its flute
    // diameter and single tooth, and the fixed step values of 5214.
    for (const std::int32_t kind : {5124, 5222, 5214}) {
        SCOPED_TRACE(kind);
        CMachiningBasePlan plan(kind);
        DeclareDefaultToolDataParameters(plan, kind);
        EXPECT_EQ(AddedIds(plan), 14u);
        ExpectRows(plan, ToolDataRows(kind, ""));
    }
    // The name expressions themselves are the tool definitions' own.
    CMachiningBasePlan raster(5124);
    DeclareDefaultToolDataParameters(raster, 5124);
    // The expected value comes from the function itself, so this checks that the group uses that
    // expression, not what the expression says. The drilling plan below must get the drill version
    // instead.
    EXPECT_EQ(raster.FindParameter(7146)->defaultText, MakeCutterNameExpression());
    CMachiningBasePlan drilling(5222);
    DeclareDefaultToolDataParameters(drilling, 5222);
    EXPECT_EQ(drilling.FindParameter(7146)->defaultText, MakeDrillNameExpression());

    CMachiningBasePlan linking(5163);
    DeclareToolDataParameters(linking, "MachiningPasses()");
    ExpectRows(linking, ToolDataRows(5163, "MachiningPasses()"));
    // With a source, the name is read from there like the other rows, and neither name expression
    // is used.
    EXPECT_EQ(linking.FindParameter(7146)->defaultText, "EvaluateS(MachiningPasses(), 7146)");
}

TEST(ToolParameterGroups, EarlierDeclarationsOfAnIdWin)
{
    CMachiningBasePlan plan(5124);
    // Must come before the group's call, since the test is about which declaration is kept. The
    // group would otherwise store "20" for this kind, so finding "12" and the plan's own help
    // shows that the later declaration changed neither.
    plan.DeclareDistanceParameter(7275, 12, "true", "true", "Own diameter.");
    DeclareDefaultCutterParameters(plan, 5124, true);
    EXPECT_EQ(plan.FindParameter(7275)->defaultText, "12");
    EXPECT_EQ(plan.FindParameter(7275)->helpText, "Own diameter.");
}

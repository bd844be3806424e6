/*
 * Declares the cutter, body, toolholder and thickness parameters of a plan in three forms: with
 * defaults of its own, with values inherited from a source plan, or with values recorded for a
 * loaded toolpath. Each form builds its own rows and then appends those of MakeDerivedCutterRows,
 * which work out shaft radius, flat radius and ball nose state from them. Small row helpers supply
 * type, unit and help text, so the forms differ mainly in defaults and checks. Those are formula
 * texts, so values that depend on one another stay linked after the declaration.
 */
#include "plans/MachiningParameters/CutterParameters.h"

#include <algorithm>
#include <iterator>

#include "Core/NumberText.h"
#include "Database/DatabaseFactory.h"
#include "plans/Framework/ParameterCall.h"
#include "plans/Framework/PlanBase.h"
#include "plans/Framework/PlanParameterDefinition.h"
#include "plans/Framework/PlanWords.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"

namespace {
using namespace MachParam;

// Ties a help text to a parameter id. The pointers refer to string literals, which stay valid for
// the whole run.
struct SHelpRow
{
    std::int32_t id;
    const char* text;
};

constexpr const char* kUndocumented = "Kavrel undocumented parameter";

// CutterParameterHelp searches this table; an id without a row gets the undocumented text and
// raises no error.
const SHelpRow kCutterHelp[] = {
    {ToolCornerRadius, "The corner radius of the cutter."},
    {ToolCutterDiameter, "The diameter of the cutter."},
    {ToolCutterDiameterAdjusted,
     "DO NOT ADJUST - The cutter diameter enlarged by the difference of the XY and Z "
     "thicknesses, as the Z thickness is used throughout."},
    {ToolTaperAngle,
     "The taper angle of the flank of the cutter up to the flute length. This part is not "
     "thickened by the toolholder thickness."},
    {ToolFluteLength, "The height up to which the cutter can cut."},
    {FluteDiameter, "DO NOT ADJUST - The width of the cutter at the top of the cutting edge."},
    {ToolShankDiameter, "The diameter at the top of the cutter, tied to the body definition."},
    {ToolBodyLength,
     "The body length of the cutter. Either this value is set for a simple cutter, from which "
     "the body definition is calculated, or it must be set to the flute length plus the length "
     "of the body definition. See the HARBECK documentation."},
    {ToolBodyDefinition,
     "The shape of the body of the cutter above the flute as pairs of diameter and height. There "
     "must be at least four points (even if it is zero high) and must have increasing z values "
     "and does not allow diameters of zero. See the HARBECK documentation."},
    {ToolHolderDefinition,
     "The profile of the toolholder as pairs of diameter and height; an empty list means that "
     "there is no toolholder. See the HARBECK documentation."},
    {ToolHolderThickness,
     "The clearance on the toolholder apart from the cutter thickness. The true toolholder "
     "thickness will be the sum of this and max(0, cutterthickness). See the HARBECK "
     "documentation."},
    {ToolThickness, kUndocumented},
    {ToolThicknessXY, "The XY thickness, applied to the cutter and the toolholder. See the HARBECK "
                      "documentation."},
    {ToolThicknessZ, "The Z thickness. See the HARBECK documentation."},
    {LinkerToolCornerRadius, "The corner radius of the cutter used by the linker."},
    {LinkerToolThickness, "The thickness of the cutter used by the linker."},
    {LinkerToolFluteLength, "The flute length of the cutter used by the linker."},
    {ToolShaftRadius, "DO NOT ADJUST - The radius of the cutter adjusted for the thickness."},
    {ToolFlatRadius,
     "DO NOT ADJUST - The flat part of the cutter between the corner radii, adjusted for the "
     "thickness."},
    {ToolShaftRadiusUnAdjusted, "DO NOT ADJUST - The radius of the cutter as defined."},
    {ToolFlatRadiusUnAdjusted,
     "DO NOT ADJUST - The flat part of the cutter between the corner radii, as defined."},
    {ToolMinimumDiameter, "DO NOT ADJUST - The tolerance of the ball nose tests."},
    {ToolIsBallNosed, "DO NOT ADJUST - Whether the thickened cutter is ball nosed."},
    {ToolIsBallNosedUnAdjusted, "DO NOT ADJUST - Whether the cutter as defined is ball nosed."},
    {FluteBodyState, kUndocumented},
};

// Replaces the table text in the inherited form, where -1.0 is the default and marks the value as
// not given. The other two forms default to a formula or a recorded value, so the table text fits
// them.
constexpr const char* kNotGivenShankHelp =
    "The diameter at the top of the cutter, tied to the body definition. -1.0 means that it is "
    "not given.";
constexpr const char* kNotGivenBodyLengthHelp =
    "The body length of the cutter. Either this value is set for a simple cutter, from which the "
    "body definition is calculated, or it must be set to the flute length plus the length of the "
    "body definition. -1.0 means that it is not given. See the HARBECK documentation.";

CString Call(std::int32_t id)
{
    return MakeParameterCall(id);
}

// Changes its own copy of the row, so it can wrap the result of a row helper directly inside a
// table.
SParameterRow WithHelp(SParameterRow row, const char* help)
{
    row.help = help;
    return row;
}

// The bound is another parameter, so the check moves with that parameter's value.
CString MinOf(std::int32_t boundId)
{
    return MakeDistanceValidationParameter(kMinDistance, boundId);
}

CString MinZero()
{
    return MakeDistanceValidationValue(kMinDistance, 0);
}

// The flute must reach at least the height where the corner arc meets the flank. A straight cutter
// with a corner of 3.5 needs 3.5; with a taper of 30 degrees and a corner of 4, a length of 2 is
// enough.
CString FluteLengthCheck()
{
    return "DDV_MinDistance(%1, " + MakeFluteFloorText(ToolCornerRadius) + ")";
}

// The corner radius lies between 0 and the shaft radius.
CString CornerRadiusCheck()
{
    // Counterpart of the shaft radius check, which demands at least the corner radius. On a
    // straight cutter of diameter 20 with equal XY and Z thicknesses the corner may be 10 at most.
    return MinZero() + " && " + MakeDistanceValidationParameter(kMaxDistance, ToolShaftRadius);
}

// The check of the flat grown by the stocks names the parameters the user
// gives for what makes it negative.
CString FlatRadiusCheck()
{
    // On a straight cutter of diameter 10 with a corner of 3, an XY thickness of -2 and a Z
    // thickness of 1 narrow the diameter to 4, so the shaft radius of 2 leaves a flat of -1.
    return "DDV_FlatRadius(%1, " + Call(ToolCutterDiameter) + ", " + Call(ToolCornerRadius) + ", " +
           Call(ToolTaperAngle) + ", " + Call(ToolThicknessXY) + ", " + Call(ToolThicknessZ) + ")";
}

// A ball nose has a diameter of twice its corner radius. The tolerance absorbs rounding in the
// dimensions: at 0.002, a corner of 3 passes with a diameter of 6.001 and fails with 6.01.
CString BallNoseTest(std::int32_t diameterId)
{
    return "fabs(" + Call(diameterId) + " - (" + Call(ToolCornerRadius) + " * 2.0)) < " +
           Call(ToolMinimumDiameter);
}

// Takes the help from the table by id and leaves the flag at its default of 0, so a row that needs
// other help goes through WithHelp.
SParameterRow Row(std::int32_t id, const CMacroType& type, std::int32_t unit,
                  const CString& defaultText, const CString& validation,
                  const CString& enabled = "true")
{
    return {id, type, unit, defaultText, validation, enabled, CutterParameterHelp(id)};
}

// For real values in distance units; switches, angles and lists go through Row, which takes the
// type and unit.
SParameterRow Distance(std::int32_t id, const CString& defaultText, const CString& validation,
                       const CString& enabled = "true")
{
    return Row(id, MachType::Real, kUnitDistance, defaultText, validation, enabled);
}

// The rows in front of the shaft radius that the own and the loaded form
// share: the flute diameter at the top of the flute, and no toolholder.
SParameterRow FluteDiameterRow()
{
    // The flute top radius is a sum, so it needs these parentheses to be doubled as a whole. A
    // straight cutter of diameter 20 gives 20 again.
    return Distance(FluteDiameter, "2 * (" + MakeFluteTopRadiusText() + ")", MinZero());
}

SParameterRow HolderRow()
{
    return Row(ToolHolderDefinition, MachType::RealList, kUnitDistance, "[r: ]",
               "DDV_ToolHolderDefinition(%1)");
}

// The caller decides whether the body can be edited: it is locked where it follows from other
// values or from a source, and open for a loaded toolpath.
SParameterRow BodyRow(const CString& defaultText, const CString& enabled)
{
    return Row(ToolBodyDefinition, MachType::RealList, kUnitDistance, defaultText,
               "DDV_BodyDefinition(%1)", enabled);
}

// A trim-to-holder or shaft profile plan that is given a body length or a
// shank diameter replaces the source's body by a plain cylinder.
CString TrimToHolderBodyText(const CString& source)
{
    const CString inherited = MakeInheritedText("EvaluateRL(", source, ToolBodyDefinition);
    // -1.0 is the default that DeclareCutterParameters gives to both values, so these tests and
    // those defaults must change together.
    const CString lengthSet = "(" + Call(ToolBodyLength) + " != -1.0)";
    const CString diameterSet = "(" + Call(ToolShankDiameter) + " != -1.0)";
    const CString anySet = "(" + lengthSet + " || " + diameterSet + ")";
    // Whichever of the two values is missing comes from the source's body. A shank diameter of 12
    // without a body length gives a cylinder 12 wide, with its length found from the source's body
    // and flute length. If neither is given, the inherited list is used unchanged.
    const CString length = "(" + lengthSet + " ? " + Call(ToolBodyLength) + " : " +
                           "GetBodyLengthFromDefinition(" + inherited + ", EvaluateR(" + source +
                           ", " + FormatInt(ToolFluteLength) + "))" + ")";
    const CString diameter = "(" + diameterSet + " ? " + Call(ToolShankDiameter) + " : " +
                             "GetMaxDiameterFromDefinition(" + inherited + ")" + ")";
    return anySet + " ? " + MakeRealListText({diameter, "0.0", diameter, length}) + " : " +
           inherited;
}
}  // namespace

// Never returns null, since an id found in no row yields the undocumented text. If an id had two
// rows, the first would win.
const char* CutterParameterHelp(std::int32_t id)
{
    const auto found = std::find_if(std::begin(kCutterHelp), std::end(kCutterHelp),
                                    [id](const SHelpRow& row) { return row.id == id; });
    return found != std::end(kCutterHelp) ? found->text : kUndocumented;
}

// A ball nose takes its corner radius directly, without the taper term. Otherwise a diameter of 20
// with thicknesses of 1 in XY and 0.5 in Z is adjusted to 21 and gives 10.5 on a straight cutter.
// The text is a bare conditional, so it needs parentheses before it is joined to a larger formula.
CString MakeShaftRadiusText()
{
    return Call(ToolIsBallNosed) + " ? " + Call(ToolCornerRadius) + " : " +
           Call(ToolCutterDiameterAdjusted) + " / 2.0 + " + MakeShaftTermText();
}

// The shaft radius default comes from the caller because a loaded toolpath has a recorded one,
// while the other forms calculate it. The rows read the corner radius, diameters, taper and
// thicknesses, which the caller must declare as well.
std::vector<SParameterRow> MakeDerivedCutterRows(const CString& shaftRadiusDefault)
{
    const CString flatZero = "DDV_MinDistance(%1, 0.0)";
    // Diameter 20 and corner 3.5 without taper or thickness give a shaft radius of 10 and a flat
    // of 6.5. The unadjusted rows read the diameter as defined, so a thickness difference leaves
    // them alone. ToolMinimumDiameter has to stay above 0, because the ball nose tests use a
    // strict less than and could never hold at 0.
    return {
        Distance(ToolShaftRadius, shaftRadiusDefault, MinOf(ToolCornerRadius)),
        Distance(ToolFlatRadius,
                 Call(ToolIsBallNosed) + " ? 0.0 : " + Call(ToolShaftRadius) + " - " +
                     Call(ToolCornerRadius),
                 FlatRadiusCheck()),
        Distance(ToolShaftRadiusUnAdjusted,
                 Call(ToolIsBallNosedUnAdjusted) + " ? " + Call(ToolCornerRadius) + " : " +
                     Call(ToolCutterDiameter) + " / 2.0 + " + MakeShaftTermText(),
                 MinOf(ToolCornerRadius)),
        Distance(ToolFlatRadiusUnAdjusted,
                 Call(ToolIsBallNosedUnAdjusted) + " ? 0.0 : " + Call(ToolShaftRadiusUnAdjusted) +
                     " - " + Call(ToolCornerRadius),
                 flatZero),
        Distance(ToolMinimumDiameter, FormatParameterReal(0.002), "DDV_MinDistanceEx(%1, 0.0)"),
        Row(ToolIsBallNosed, MachType::Bool, kUnitPlain, BallNoseTest(ToolCutterDiameterAdjusted),
            "true"),
        Row(ToolIsBallNosedUnAdjusted, MachType::Bool, kUnitPlain, BallNoseTest(ToolCutterDiameter),
            "true"),
        Row(FluteBodyState, MachType::Int, kUnitPlain, FormatInt(0), "true"),
    };
}

void DeclareDefaultCutterParameters(CPlanBase& plan, std::int32_t kind, bool restrain)
{
    const bool restFinishing = kind == kTypeRestFinishingPassesPlan;
    const bool fillet = kind == kTypeFilletSurfacesPlan;
    // The category is looked up by kind because this form is not given one, unlike
    // DeclareCutterParameters.
    const bool fiveAxis = CDatabaseFactory::Instance().GetCategory(kind) == kCategoryFiveAxisPlans;
    // With restrain the thickness may fall to minus the corner radius, so to -3.5 for a corner of
    // 3.5; without it, to minus the adjusted diameter.
    const CString thicknessFloor =
        MakeThicknessFloorText(restrain ? ToolCornerRadius : ToolCutterDiameterAdjusted);

    // The rest finishing plan takes only a ball nose: its corner radius
    // follows the diameter and cannot be edited.
    const SParameterRow corner =
        restFinishing ? Distance(ToolCornerRadius, Call(ToolCutterDiameter) + " / 2",
                                 Call(ToolIsBallNosed), "false")
                      : Distance(ToolCornerRadius, FormatParameterReal(fillet ? 5 : 3.5),
                                 CornerRadiusCheck());
    // Together with the corner defaults this gives diameter 6 with corner 3 for rest finishing and
    // 10 with 5 for fillet surfaces, both ball noses, and 20 with 3.5 for other kinds.
    const SParameterRow diameter =
        Distance(ToolCutterDiameter, FormatParameterReal(restFinishing ? 6 : (fillet ? 10 : 20)),
                 MinOf(ToolMinimumDiameter));
    // A five-axis cutter needs a cutting length even without a corner.
    const SParameterRow fluteLength =
        fiveAxis ? Distance(ToolFluteLength,
                            Call(ToolCornerRadius) + " > 0 ? " + Call(ToolCornerRadius) +
                                " : 0.05 * " + Call(ToolCutterDiameter),
                            FluteLengthCheck() + " && DDV_MinDistanceEx(%1, 0)")
                 : Distance(ToolFluteLength, Call(ToolCornerRadius), FluteLengthCheck());

    // Rest finishing lists the diameter ahead of the corner radius derived from it; the other
    // kinds start with the corner.
    std::vector<SParameterRow> rows;
    if (restFinishing)
        rows = {diameter, corner};
    else
        rows = {corner, diameter};
    // XY thickness follows the plain thickness and Z follows XY, so entering just the plain one
    // leaves the adjusted diameter equal to the cutter diameter; XY 0.8 and Z 0.3 widen 20 to 21.
    // The body length is twice the diameter below 50 and once from there on, so 20 gives 40 and 50
    // gives 50. It is at least the flute length, which keeps the height in the default body from
    // going negative.
    const SParameterRow more[] = {
        Distance(ToolCutterDiameterAdjusted,
                 Call(ToolCutterDiameter) + " + 2.0 * (" + Call(ToolThicknessXY) + " - " +
                     Call(ToolThicknessZ) + ")",
                 MinZero()),
        Row(ToolTaperAngle, MachType::Real, kUnitAngle, FormatParameterReal(0),
            "DDV_MinMaxReal(%1, 0, 90)"),
        fluteLength,
        FluteDiameterRow(),
        Distance(ToolShankDiameter, Call(FluteDiameter), "true"),
        Distance(ToolBodyLength,
                 "max(" + Call(ToolFluteLength) + ", " + "((" + Call(ToolCutterDiameter) +
                     " < 50.0) ? 2.0 : 1.0) * " + Call(ToolCutterDiameter) + ")",
                 "true"),
        BodyRow(MakeDefaultBodyText(), "false"),
        HolderRow(),
        Distance(ToolHolderThickness, FormatParameterReal(1), MinZero()),
        Distance(ToolThickness, FormatParameterReal(0), thicknessFloor),
        Distance(ToolThicknessXY, Call(ToolThickness), MakeXYThicknessCheckText(restrain)),
        Distance(ToolThicknessZ, Call(ToolThicknessXY), thicknessFloor,
                 restFinishing ? "false" : "true"),
    };
    rows.insert(rows.end(), std::begin(more), std::end(more));
    const std::vector<SParameterRow> derived = MakeDerivedCutterRows(MakeShaftRadiusText());
    rows.insert(rows.end(), derived.begin(), derived.end());
    DeclareParameterRows(plan, rows);
}

// The source is formula text that stands for the plan to copy from, not the plan itself. The kind
// selects the body rule, and the category decides whether linker rows are added.
void DeclareCutterParameters(CPlanBase& plan, std::int32_t kind, std::int32_t category,
                             const CString& source, bool restrain)
{
    // For real values only: the taper angle needs EvaluateA and the body and holder lists need
    // EvaluateRL.
    const auto inherit = [&](std::int32_t id) {
        return MakeInheritedText("EvaluateR(", source, id);
    };
    const CString thicknessFloor =
        MakeThicknessFloorText(restrain ? ToolCornerRadius : ToolCutterDiameterAdjusted);
    // For these two kinds a shank diameter or body length given on the plan overrides the source's
    // body; other kinds copy the body as it is.
    const CString body = kind == kTypeTrimPassesToHolderPlan || kind == kTypeShaftProfilePlan
                             ? TrimToHolderBodyText(source)
                             : MakeInheritedText("EvaluateRL(", source, ToolBodyDefinition);

    // The adjusted diameter is copied from the source, not recalculated from the thicknesses. Both
    // diameters must be above 0, whereas the form with own defaults holds the cutter diameter to
    // ToolMinimumDiameter and lets the adjusted one reach 0.
    std::vector<SParameterRow> rows = {
        Distance(ToolCornerRadius, inherit(ToolCornerRadius), CornerRadiusCheck()),
        Distance(ToolCutterDiameter, inherit(ToolCutterDiameter),
                 MakeDistanceValidationValue(kMinDistanceEx, 0)),
        Distance(ToolCutterDiameterAdjusted, inherit(ToolCutterDiameterAdjusted),
                 MakeDistanceValidationValue(kMinDistanceEx, 0)),
        Row(ToolTaperAngle, MachType::Real, kUnitAngle,
            MakeInheritedText("EvaluateA(", source, ToolTaperAngle), "DDV_MinMaxReal(%1, 0, 90)"),
        Distance(ToolFluteLength, inherit(ToolFluteLength), FluteLengthCheck()),
        Distance(FluteDiameter, inherit(FluteDiameter), MinZero()),
        // Not inherited: -1.0 tells that the plan does not set them.
        WithHelp(Distance(ToolShankDiameter, "-1.0", "true"), kNotGivenShankHelp),
        WithHelp(Distance(ToolBodyLength, "-1.0", "true"), kNotGivenBodyLengthHelp),
        BodyRow(body, "false"),
        Row(ToolHolderDefinition, MachType::RealList, kUnitDistance,
            MakeInheritedText("EvaluateRL(", source, ToolHolderDefinition),
            "DDV_ToolHolderDefinition(%1)"),
        Distance(ToolHolderThickness, inherit(ToolHolderThickness), "DDV_MinDistance(%1, 0.0)"),
        // The plan always cuts with its source's thickness.
        Distance(ToolThickness, inherit(ToolThickness), thicknessFloor, "false"),
        Distance(ToolThicknessXY, inherit(ToolThicknessXY), thicknessFloor, "false"),
        Distance(ToolThicknessZ, inherit(ToolThicknessZ), thicknessFloor, "false"),
    };
    if (category == kCategoryLinkingPlans) {
        const CString linkerThickness = Call(LinkerToolThickness);
        // The floor uses the linker's corner, which can exceed the tool's. With a linker thickness
        // of -2 and a tool corner of 1 the linker corner becomes 2, so on a straight cutter a
        // flute length of 1 is raised to 2 and the default passes its own check.
        const CString linkerFloor = MakeFluteFloorText(LinkerToolCornerRadius);
        // The linker thickness is the Z thickness less a percentage of StepMachTolerance: a
        // thickness of 0.5, 10 percent and a tolerance of 0.01 give 0.499. At 0 percent it equals
        // the Z thickness.
        const SParameterRow linker[] = {
            // A negative linker thickness widens the corner to at least its size.
            Distance(LinkerToolCornerRadius,
                     linkerThickness + " < 0.0" + " ? " + "max(" + Call(ToolCornerRadius) + ", - " +
                         linkerThickness + ") : " + Call(ToolCornerRadius),
                     "true"),
            Distance(LinkerToolThickness,
                     "(" + Call(ToolThicknessZ) + ") - (" + "((" + Call(LinkCutterNarrowByPercent) +
                         "/100.0) * " + Call(StepMachTolerance) + ")" + ")",
                     MakeThicknessFloorText(restrain ? LinkerToolCornerRadius
                                                     : ToolCutterDiameterAdjusted)),
            Distance(LinkerToolFluteLength,
                     "max(" + Call(ToolFluteLength) + ", " + linkerFloor + ")",
                     "DDV_MinDistance(%1, " + linkerFloor + ")"),
        };
        rows.insert(rows.end(), std::begin(linker), std::end(linker));
    }
    // The shaft and flat radii are worked out again from this plan's rows instead of being
    // inherited, so they follow a diameter or corner changed here.
    const std::vector<SParameterRow> derived = MakeDerivedCutterRows(MakeShaftRadiusText());
    rows.insert(rows.end(), derived.begin(), derived.end());
    DeclareParameterRows(plan, rows);
}

void DeclareLoadedToolpathCutterParameters(CPlanBase& plan)
{
    const auto recorded = [](std::int32_t id) { return MakeCuttingParameterText(id); };
    // Many recorded values carry the check "true", which accepts them as they stand. The plain
    // thickness is not read from the record and starts at 0; since XY and Z are read directly, it
    // does not feed them as it does in the form with own defaults. The body is rebuilt as a
    // cylinder from the shank diameter and the two lengths.
    std::vector<SParameterRow> rows = {
        Distance(ToolCornerRadius, recorded(ToolCornerRadius), "true"),
        Distance(ToolCutterDiameter, recorded(ToolCutterDiameter), "true"),
        // The recorded diameter as it stands: the record holds no thickness
        // difference to widen it by.
        Distance(ToolCutterDiameterAdjusted, recorded(ToolCutterDiameter), "true"),
        Row(ToolTaperAngle, MachType::Real, kUnitAngle, recorded(ToolTaperAngle),
            "DDV_MinMaxReal(%1, 0, 90)"),
        Distance(ToolFluteLength, recorded(ToolFluteLength), FluteLengthCheck()),
        FluteDiameterRow(),
        Distance(ToolShankDiameter, recorded(ToolShankDiameter), "true"),
        Distance(ToolBodyLength, recorded(ToolBodyLength), "true"),
        BodyRow(MakeDefaultBodyText(), "true"),
        HolderRow(),
        Distance(ToolThickness, FormatParameterReal(0),
                 MakeThicknessFloorText(ToolCutterDiameterAdjusted)),
        Distance(ToolThicknessXY, recorded(ToolThicknessXY), "true"),
        Distance(ToolThicknessZ, recorded(ToolThicknessZ), "true"),
        Distance(ToolHolderThickness, recorded(ToolHolderThickness), "DDV_MinDistance(%1, 0.0)"),
    };
    // The recorded shaft radius replaces the formula, and the flat radius follows from it unless
    // the cutter is ball nosed. The unadjusted radii are still calculated from the corner,
    // diameter and taper.
    const std::vector<SParameterRow> derived = MakeDerivedCutterRows(recorded(ToolShaftRadius));
    rows.insert(rows.end(), derived.begin(), derived.end());
    DeclareParameterRows(plan, rows);
}

/*
 * Carries cutters, holders and whole tools between plan parameters, catalogue entries, import rows
 * and the texts shown to the user. Readers fill a definition from a plan, WriteToDialog puts it
 * back as macro text, and the measures between (body length, top diameter, tip length) are worked
 * out from the stored fields on each call. Lengths are held in millimetres and become inches only
 * in texts. A holder is a chain of catalogue segments, bottom first, joined into one outline;
 * reading, renaming and updating all look the segments up again and join them anew.
 */
#include "Machining/Tools/ToolDefinitions.h"

#include <cmath>
#include <cwctype>
#include <limits>

#include "Core/DecimalSettings.h"
#include "Core/Exceptions.h"
#include "Core/LogFile.h"
#include "Core/MathConstants.h"
#include "Core/MessageTable.h"
#include "Core/NumberText.h"
#include "Core/PolynomialSolvers.h"
#include "Core/ThreadDatabase.h"
#include "Macro/MacroFileLookup.h"
#include "Machining/Tools/HolderJoin.h"
#include "Machining/Tools/ToolCatalogueLookup.h"
#include "Machining/Tools/ToolParameters.h"
#include "Machining/Tools/ToolsMessages.h"
#include "Platform/Utf16.h"

namespace {
// A corner radius within this of half the diameter makes a ball.
constexpr double kBallMatch = 0.001;  // mm
// Smaller taper angles are no taper: no tip length, no included angle.
constexpr double kNoTaper = 0.001;  // degrees
// The exact inch, as the macro built-ins show distances: a tool's texts and
// the names its name expressions compute must agree in either unit.
constexpr double kMillimetresPerInch = 25.4;
// The import assumes this cutting speed and feed per tooth and diameter.
constexpr double kImportCuttingSpeed = 150000.0;  // mm per minute
constexpr double kImportFeedPerDiameter = 0.0125;
constexpr double kImportRampDownShare = 0.75;  // of the cutting feed rate
// "°x" between a drill's included angle and its body length.
constexpr const char* kAngleTimes = "\xC2\xB0x";

// One row of the tool type table: the type, the message holding its name, and the category that
// decides whether it is handled as a mill or as a hole tool.
struct SCategory
{
    std::int32_t type;
    int nameId;
    std::int32_t category;
};

// No row has category 0, and a type without a row has neither name nor category. Code below relies
// on both to recognise a cutter without a valid type.
constexpr SCategory kToolTypes[] = {
    {kToolTypeEndMill, kMsgToolTypeEndMill, 1},
    {kToolTypeToroidal, kMsgToolTypeToroidal, 1},
    {kToolTypeBallNose, kMsgToolTypeBallNose, 1},
    {kToolTypeTaperedEndMill, kMsgToolTypeTaperedEndMill, 1},
    {kToolTypeTaperedToroidal, kMsgToolTypeTaperedToroidal, 1},
    {kToolTypeTaperedBallNose, kMsgToolTypeTaperedBallNose, 1},
    {kToolTypeDrill, kMsgToolTypeDrill, 2},
    {kToolTypeReamer, kMsgToolTypeReamer, 3},
    {kToolTypeTap, kMsgToolTypeTap, 4},
    {kToolTypeBore, kMsgToolTypeBore, 5},
    {kToolTypeBoreMill, kMsgToolTypeBoreMill, 6},
};

const SCategory* FindType(std::int32_t type)
{
    for (const SCategory& row : kToolTypes)
        if (row.type == type)
            return &row;
    return nullptr;
}

// Rounds to the decimal places in force at the call, so the same value can give another text after
// that setting changes.
CString RealText(double value)
{
    return FormatReal(value, DecimalPlaces.load(), false, DecimalSymbol, true, false);
}

// Exact comparison, element by element and in order, with no tolerance; only the elements count.
bool SameValues(const RealList& a, const RealList& b)
{
    return a.Elements() == b.Elements();
}

// Compares unit by unit after the sizes, so texts whose case forms differ in length are never
// equal.
bool EqualIgnoringCase(const CString& a, const CString& b)
{
    std::u16string left = ToUtf16(a);
    std::u16string right = ToUtf16(b);
    if (left.size() != right.size())
        return false;
    for (std::size_t i = 0; i < left.size(); ++i)
        if (std::towlower(left[i]) != std::towlower(right[i]))
            return false;
    return true;
}

// A pair count of 0 means no complete pair.
std::size_t CompletePairs(const RealList& body)
{
    // The division drops an odd last value: five values make two pairs.
    return body.Elements().size() / 2;
}

// 150000 mm per minute on the circumference, truncated; no speed for a
// cutter without a diameter, the largest for one too thin to turn at all.
std::int32_t ImportSpindleSpeed(double diameter)
{
    // Written as a negation so that a diameter that is not a number also ends here.
    if (!(diameter > 0))
        return 0;
    // A diameter of 10 gives 150000 / 31.416 = 4774.6, cut to 4774.
    const double speed = kImportCuttingSpeed / (Pi * diameter);
    // Converting a double beyond the integer range is undefined, so the limit is tested first. It
    // is reached below a diameter of about 0.000022 mm.
    if (!(speed < static_cast<double>(std::numeric_limits<std::int32_t>::max())))
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(speed);
}

// Used for the name parameters: a reset hands them back to the plan's own default, where a text
// would replace it.
void SetOrReset(IToolParameterSink& dialog, bool reset, std::int32_t id, const CString& text)
{
    if (reset)
        dialog.ResetParameter(id);
    else
        dialog.SetParameterText(id, text);
}
}  // namespace

CString CutterTypeName(std::int32_t type)
{
    const SCategory* row = FindType(type);
    return row ? MessageText(row->nameId) : CString();
}

std::int32_t GetCutterCategory(std::int32_t type, std::int32_t fallback)
{
    const SCategory* row = FindType(type);
    return row ? row->category : fallback;
}

// Category 6, the bore mill, counts as milling, while 5, the bore, is a hole tool. Category 0 is
// neither, so callers must not take "not a mill" for "a hole tool".
bool IsMillingCategory(std::int32_t category)
{
    return category == 1 || category == 6;
}

bool IsHoleCategory(std::int32_t category)
{
    return category >= 2 && category <= 5;
}

CString ToolLengthText(double millimetres)
{
    // Index 1 selects inches and any other index leaves millimetres: 12.7 becomes 0.5 in inches.
    const double factor = LengthUnitIndex.load() == 1 ? kMillimetresPerInch : 1.0;
    return RealText(millimetres / factor);
}

// Builds a cutter from one row of a text catalogue. The row measures heights from the tip, while
// the body list holds pairs of diameter and height above the flutes. Speeds, feeds and steps are
// not in the row and are estimated from diameter, corner radius and teeth.
CCutterDefinition CCutterDefinition::FromImportRow(const SImportedCutterRow& row)
{
    CCutterDefinition cutter;
    const double d = row.diameter;
    const double r = row.cornerRadius;
    const double h1 = row.heights[0], h2 = row.heights[1], h3 = row.heights[2];
    cutter.CutterName = row.name;
    cutter.ToolLibraryToolTipID = -1;
    cutter.ToolCutterDiameter = d;
    cutter.ToolCornerRadius = r;
    cutter.ToolTaperAngle = 0;
    // The flutes reach at least over the rounded corner, even when the row gives a shorter length
    // or none.
    const double f = std::max(row.fluteLength, r);
    cutter.ToolFluteLength = f;

    // Heights from the tip become heights above the flutes.
    RealList& body = cutter.ToolBodyDefinition;
    auto add = [&](double diameter, double height) {
        body.Add(diameter);
        body.Add(height);
    };
    // Example with d 10, flutes 20, heights 30, 40, 0, second diameter 16 and overall length 80:
    // the pairs are (10, 0), (10, 10), (16, 20), (16, 60). GetBodyLength then gives 20 + 60 = 80
    // again.
    add(d, 0);
    if (h1 > f && h1 != 0)
        add(d, h1 - f);
    // The first diameter is used only when a third height follows. Without one, this is already
    // the last step and takes the second diameter. A height not above the one before adds no pair.
    if (h2 > h1 && h2 != 0)
        add(h2 < h3 ? row.firstDiameter : row.secondDiameter, h2 - f);
    if (h3 > h2 && h3 != 0)
        add(row.secondDiameter, h3 - f);
    // Closes the body at the full length. When the row has no overall length, the last pair lies
    // one flute length above the flutes.
    add(row.secondDiameter, row.overallLength != 0 ? row.overallLength - f : f);

    cutter.ToolThicknessXY = cutter.ToolThicknessZ = 0;
    cutter.ToolNumberOfTeeth = row.teeth;
    cutter.ToolCoolant = 0;
    // An exact test, unlike the one in ClassifyToolType, which lets the radius be off by
    // kBallMatch. It decides the step over and the bottom cutting flag, not the type.
    const bool ball = 2 * r == d;
    cutter.ToolBottomCutting = ball;
    cutter.ToolSpindleSpeed = ImportSpindleSpeed(d);
    // Feed for one tooth: a diameter of 10 gives 0.125 mm.
    cutter.ToolCuttingFeedrate = kImportFeedPerDiameter * d;
    // Speed, feed per tooth and teeth make the feed rate, of which three quarters are kept: 4774 ·
    // 0.75 · 0.125 · 4 = 1790.25, rounded to 1790.
    cutter.ToolRampDown = RoundToDecimals(cutter.ToolSpindleSpeed * kImportRampDownShare *
                                              cutter.ToolCuttingFeedrate * cutter.ToolNumberOfTeeth,
                                          0);
    // A ball's step over leaves a cusp of 0.01 mm: w = √((2r·0.02 − 0.02²)/2).
    cutter.ToolStepOver = ball ? SqrtOrZero((2 * r * 0.02 - 0.0004) * 0.5) : 0.2 * d;
    // A corner radius of 2 gives 0.4; without a corner radius, a diameter of 10 gives 2.
    cutter.ToolStepDown = r != 0 ? 0.2 * r : 0.2 * d;
    cutter.Material = row.secondText;
    // The values above are estimates: while this is false, WriteToDialog does not send the speeds,
    // feeds and steps, and IsEqual does not compare them.
    cutter.HasCuttingData = false;
    // Needs diameter, corner radius and taper, so it follows them. With a taper of 0 the result is
    // an end mill, a toroidal or a ball nose, or no type for a negative radius.
    cutter.ToolToolType = cutter.ClassifyToolType();
    return cutter;
}

// Parameter values are macro text, so names are quoted to stay plain strings. With resetNames the
// cutter's name goes back to the plan's default and the other parameters are written as usual.
void CCutterDefinition::WriteToDialog(IToolParameterSink& dialog, bool resetNames) const
{
    dialog.SetParameterText(ToolParam::ToolLibraryCatalogue,
                            QuoteMacroString(ToolLibraryCatalogue));
    dialog.SetParameterText(ToolParam::ToolLibraryToolTipID, FormatInt(ToolLibraryToolTipID));
    SetOrReset(dialog, resetNames, ToolParam::CutterName, QuoteMacroString(CutterName));
    dialog.SetParameterText(ToolParam::ToolCutterDiameter, RealText(ToolCutterDiameter));
    // Plans of this kind do not get the corner radius; the parameter keeps what it had.
    if (dialog.PlanKind() != kTypeRestFinishingPassesPlan)
        dialog.SetParameterText(ToolParam::ToolCornerRadius, RealText(ToolCornerRadius));
    dialog.SetParameterText(ToolParam::ToolThicknessXY, RealText(ToolThicknessXY));
    // Equal thicknesses stay tied: editing the XY thickness moves Z with it.
    dialog.SetParameterText(ToolParam::ToolThicknessZ,
                            ToolThicknessZ != ToolThicknessXY
                                ? RealText(ToolThicknessZ)
                                : dialog.ParameterCall(ToolParam::ToolThicknessXY));
    dialog.SetParameterText(ToolParam::ToolToolType, FormatInt(ToolToolType));
    // Without cutting data the plan keeps its own speeds, feeds and steps.
    if (HasCuttingData) {
        dialog.SetParameterText(ToolParam::ToolSpindleSpeed, FormatInt(ToolSpindleSpeed));
        dialog.SetParameterText(ToolParam::ToolCoolant, FormatInt(ToolCoolant));
        dialog.SetParameterText(ToolParam::ToolCuttingFeedrate, RealText(ToolCuttingFeedrate));
        dialog.SetParameterText(ToolParam::ToolStepOver, RealText(ToolStepOver));
        dialog.SetParameterText(ToolParam::ToolStepDown, RealText(ToolStepDown));
        dialog.SetParameterText(ToolParam::ToolBottomCutting, ToolBottomCutting ? "true" : "false");
        dialog.SetParameterText(ToolParam::ToolRampDown, RealText(ToolRampDown));
    }
    // Decided by category: a cutter without a known type has none and takes the hole branch.
    if (IsMillingCategory(GetCutterCategory(ToolToolType))) {
        dialog.SetParameterText(ToolParam::ToolNumberOfTeeth, FormatInt(ToolNumberOfTeeth));
        dialog.SetParameterText(ToolParam::ToolFluteLength, RealText(ToolFluteLength));
        dialog.SetParameterText(ToolParam::ToolBodyDefinition, ToolBodyDefinition.ToText());
        dialog.SetParameterText(ToolParam::ToolTaperAngle, RealText(ToolTaperAngle));
    } else {
        // A hole tool is given by its shank and tip angle; the mill's own
        // measures go back to the plan's defaults.
        dialog.ResetParameter(ToolParam::ToolNumberOfTeeth);
        dialog.SetParameterText(ToolParam::FluteDiameter, RealText(GetShankDiameter()));
        dialog.ResetParameter(ToolParam::ToolBodyDefinition);
        dialog.ResetParameter(ToolParam::ToolTaperAngle);
        // Takes back the diameter written near the top, which was sent before the kind of tool was
        // looked at.
        dialog.ResetParameter(ToolParam::ToolCutterDiameter);
        // The stored angle is half the tip angle: 59 is written as 118.
        dialog.SetParameterText(ToolParam::DrillingToolTipAngle, RealText(2 * ToolTaperAngle));
    }
    dialog.SetParameterText(ToolParam::ToolBodyLength, RealText(GetBodyLength()));
    dialog.SetParameterText(ToolParam::ToolShankDiameter, RealText(GetShankDiameter()));
}

// Works in stages: geometry is compared in any case, names and thicknesses unless geometryOnly is
// set, materials only on request, even together with geometryOnly, and cutting data only when both
// sides have it. A cutter without cutting data can therefore equal one that has it.
bool CCutterDefinition::IsEqual(const CCutterDefinition& other, bool compareMaterials,
                                bool geometryOnly) const
{
    if (ToolCutterDiameter != other.ToolCutterDiameter ||
        ToolCornerRadius != other.ToolCornerRadius || ToolTaperAngle != other.ToolTaperAngle ||
        ToolFluteLength != other.ToolFluteLength ||
        !SameValues(ToolBodyDefinition, other.ToolBodyDefinition))
        return false;
    if (!geometryOnly && (ToolThicknessXY != other.ToolThicknessXY ||
                          ToolThicknessZ != other.ToolThicknessZ || CutterName != other.CutterName))
        return false;
    if (compareMaterials && (!EqualIgnoringCase(Material, other.Material) ||
                             !EqualIgnoringCase(ProjectMaterial, other.ProjectMaterial)))
        return false;
    if (geometryOnly || !HasCuttingData || !other.HasCuttingData)
        return true;
    // Feeds and steps are compared as shown texts, so a difference too small for the current
    // decimal places and unit does not count. Speed, teeth and type must match exactly.
    return ToolNumberOfTeeth == other.ToolNumberOfTeeth &&
           ToolSpindleSpeed == other.ToolSpindleSpeed && ToolCoolant == other.ToolCoolant &&
           ToolToolType == other.ToolToolType && ToolBottomCutting == other.ToolBottomCutting &&
           GetFeedText() == other.GetFeedText() && GetStepOverText() == other.GetStepOverText() &&
           GetStepDownText() == other.GetStepDownText() &&
           GetRampDownText() == other.GetRampDownText();
}

// Derives the type from the shape alone, so it only yields mill types or none. Drills and other
// hole tools must not be classified by it.
std::int32_t CCutterDefinition::ClassifyToolType() const
{
    const double r = ToolCornerRadius;
    if (r < 0)
        return kToolTypeNone;
    // With a diameter of 10, a radius of 4.9995 is off by 0.0005 and makes a ball; 4.99 is off by
    // 0.01 and stays toroidal.
    const bool ball = std::fabs(ToolCutterDiameter - 2 * r) / 2 < kBallMatch;
    const bool tapered = ToolTaperAngle != 0;
    // Tested before the ball, since a sharp cutter thinner than 0.002 mm would also pass the ball
    // test.
    if (r == 0)
        return tapered ? kToolTypeTaperedEndMill : kToolTypeEndMill;
    if (ball)
        return tapered ? kToolTypeTaperedBallNose : kToolTypeBallNose;
    return tapered ? kToolTypeTaperedToroidal : kToolTypeToroidal;
}

double CCutterDefinition::GetEffectiveRadius() const
{
    const double r = ToolCornerRadius;
    if (std::fabs(ToolCutterDiameter - 2 * r) / 2 < kBallMatch)
        return r;
    const double a = DegreesToRadians(ToolTaperAngle);
    // The stored diameter is measured where the flank, drawn on to the tip plane, would meet it.
    // This moves from there to the outer edge of the corner circle. Without taper the added term
    // is 0; with d 10, r 1 and 30 degrees it is about 0.423, giving 5.423.
    return ToolCutterDiameter / 2 + r * (1 - 1 / std::cos(a) + std::tan(a));
}

double CCutterDefinition::GetFlatRadius() const
{
    const double r = ToolCornerRadius;
    if (std::fabs(ToolCutterDiameter - 2 * r) / 2 < kBallMatch)
        return 0;
    // Taking off the corner radius leaves the distance from the axis to the corner circle's
    // centre: 4 for d 10 and r 1 without taper.
    return GetEffectiveRadius() - r;
}

// The diameter where the flutes end. For a mill it follows the flank up from the corner; other
// tools have it in their last body pair.
double CCutterDefinition::GetTopDiameter() const
{
    if (!IsMillingCategory(GetCutterCategory(ToolToolType)))
        return GetLastBodyDiameter();
    const double r = ToolCornerRadius;
    const double d = ToolCutterDiameter;
    const double a = DegreesToRadians(ToolTaperAngle);
    // The flank's offset from the axis at the corner: none for a ball
    // (thicknesses included), else the virtual sharp corner's.
    const double c = std::fabs(2 * (ToolThicknessXY - ToolThicknessZ) + d - 2 * r) / 2 < kBallMatch
                         ? 0.0
                         : (std::tan(a) - 1 / std::cos(a)) * r + d / 2;
    // r·cos a with c is where the flank leaves the corner circle, at height (1 − sin a)·r, and the
    // tangent term climbs from there to the flute length. Unless c is 0, this comes to d + 2·flute
    // length·tan a: 10, 20 and 10 degrees give about 17.05.
    return 2 * ((ToolFluteLength - (1 - std::sin(a)) * r) * std::tan(a) + r * std::cos(a) + c);
}

double CCutterDefinition::GetTipLength() const
{
    // Keeps the tangent below away from zero; negative angles have no tip length either.
    if (ToolTaperAngle < kNoTaper)
        return 0;
    // The cone with the top diameter and half angle a.
    return std::fabs(GetTopDiameter() / 2 / std::tan(DegreesToRadians(ToolTaperAngle)));
}

// The widest diameter of the body, not the last one as in GetLastBodyDiameter. Diameters sit at
// the even places, and an empty body gives 0.
double CCutterDefinition::GetShankDiameter() const
{
    double largest = 0;
    const auto& values = ToolBodyDefinition.Elements();
    for (std::size_t i = 0; i < values.size(); i += 2)
        largest = std::max(largest, values[i]);
    return largest;
}

// Body heights count from the end of the cutting part, so that part's length is added: the tip
// cone for a drill, the flutes for every other type.
double CCutterDefinition::GetBodyLength() const
{
    const double base = ToolToolType == kToolTypeDrill ? GetTipLength() : ToolFluteLength;
    const std::size_t pairs = CompletePairs(ToolBodyDefinition);
    if (pairs == 0)
        return base;
    // The height of the last complete pair: for eight values that is element 7. An unpaired value
    // at the end is ignored.
    return base + ToolBodyDefinition.Elements()[2 * pairs - 1];
}

double CCutterDefinition::GetLastBodyDiameter() const
{
    const std::size_t pairs = CompletePairs(ToolBodyDefinition);
    // The diameter of the same pair that GetBodyLength takes its height from.
    return pairs == 0 ? 0.0 : ToolBodyDefinition.Elements()[2 * pairs - 2];
}

// Mills read as type, then diameter, corner radius, body length and thicknesses in brackets. Hole
// tools show the last body diameter, included angle and body length, with the cutter's name after
// them. A type of neither kind gives an empty text.
CString CCutterDefinition::GetDescription() const
{
    const std::int32_t category = GetCutterCategory(ToolToolType);
    if (IsMillingCategory(category)) {
        CString text = GetTypeName() + " [" + GetDiameterText() + "x" + GetCornerRadiusText() +
                       " " + GetBodyLengthText();
        // Appended piece by piece: GCC 12 warns of an overlap, wrongly, when a
        // literal is joined to a temporary.
        if (ToolThicknessXY != 0 || ToolThicknessXY != ToolThicknessZ) {
            text += ',';
            text += GetThicknessXYText();
        }
        // The Z thickness appears only when it differs, and then the XY one stands before it, even
        // as 0. One number thus means both are equal, and two are XY and Z in that order.
        if (ToolThicknessZ != ToolThicknessXY) {
            text += ',';
            text += GetThicknessZText();
        }
        return text + "]";
    }
    if (IsHoleCategory(category))
        return GetTypeName() + " [" + GetLastBodyDiameterText() + "," + GetIncludedAngleText() +
               kAngleTimes + GetBodyLengthText() + "] " + CutterName;
    return {};
}

CString CCutterDefinition::GetDiameterText() const
{
    return ToolLengthText(ToolCutterDiameter);
}

CString CCutterDefinition::GetCornerRadiusText() const
{
    return ToolLengthText(ToolCornerRadius);
}

CString CCutterDefinition::GetTaperAngleText() const
{
    return RealText(ToolTaperAngle);
}

CString CCutterDefinition::GetFluteLengthText() const
{
    return ToolLengthText(ToolFluteLength);
}

CString CCutterDefinition::GetLastBodyDiameterText() const
{
    return ToolLengthText(GetLastBodyDiameter());
}

CString CCutterDefinition::GetBodyLengthText() const
{
    return ToolLengthText(GetBodyLength());
}

CString CCutterDefinition::GetThicknessXYText() const
{
    return ToolLengthText(ToolThicknessXY);
}

CString CCutterDefinition::GetThicknessZText() const
{
    return ToolLengthText(ToolThicknessZ);
}

CString CCutterDefinition::GetTypeName() const
{
    return CutterTypeName(ToolToolType);
}

CString CCutterDefinition::GetFeedText() const
{
    return ToolLengthText(ToolCuttingFeedrate);
}

CString CCutterDefinition::GetStepOverText() const
{
    return ToolLengthText(ToolStepOver);
}

CString CCutterDefinition::GetStepDownText() const
{
    return ToolLengthText(ToolStepDown);
}

CString CCutterDefinition::GetRampDownText() const
{
    return ToolLengthText(ToolRampDown);
}

CString CCutterDefinition::GetIncludedAngleText() const
{
    // Uses the same threshold as GetTipLength, so a tool shown with angle 0 also has no tip
    // length.
    return RealText(ToolTaperAngle >= kNoTaper ? 2 * ToolTaperAngle : 0.0);
}

// Fills a cutter from the plan's parameters. Callers learn of a failure only through the type,
// which is then none; fields read before the failure keep their values.
CCutterDefinition ReadCutterDefinition(IToolParameterSource& plan)
{
    using namespace ToolParam;
    CCutterDefinition cutter;
    // Each group stops at its first failure, and a failed group skips the
    // groups after it.
    const bool geometry = plan.ReadString(ToolLibraryCatalogue, cutter.ToolLibraryCatalogue) &&
                          plan.ReadInt(ToolLibraryToolTipID, cutter.ToolLibraryToolTipID) &&
                          plan.ReadString(CutterName, cutter.CutterName) &&
                          plan.ReadReal(ToolCutterDiameter, cutter.ToolCutterDiameter) &&
                          plan.ReadReal(ToolCornerRadius, cutter.ToolCornerRadius) &&
                          plan.ReadReal(ToolTaperAngle, cutter.ToolTaperAngle) &&
                          plan.ReadReal(ToolFluteLength, cutter.ToolFluteLength) &&
                          plan.ReadRealList(ToolBodyDefinition, cutter.ToolBodyDefinition) &&
                          plan.ReadReal(ToolThicknessXY, cutter.ToolThicknessXY) &&
                          plan.ReadReal(ToolThicknessZ, cutter.ToolThicknessZ) &&
                          plan.ReadInt(ToolNumberOfTeeth, cutter.ToolNumberOfTeeth) &&
                          plan.ReadInt(ToolSpindleSpeed, cutter.ToolSpindleSpeed);
    const bool coolant = geometry && plan.ReadInt(ToolCoolant, cutter.ToolCoolant);
    // Read before the cutting data, so a later failure would leave a valid type behind; that is
    // why the type is taken back at the end.
    const bool type = coolant && plan.ReadInt(ToolToolType, cutter.ToolToolType);
    const bool cuttingData = type &&
                             plan.ReadReal(ToolCuttingFeedrate, cutter.ToolCuttingFeedrate) &&
                             plan.ReadReal(ToolStepOver, cutter.ToolStepOver) &&
                             plan.ReadReal(ToolStepDown, cutter.ToolStepDown) &&
                             plan.ReadBool(ToolBottomCutting, cutter.ToolBottomCutting) &&
                             plan.ReadReal(ToolRampDown, cutter.ToolRampDown);
    cutter.ProjectMaterial = plan.ProjectMaterial();
    cutter.HasCuttingData = true;
    if (!cuttingData)
        cutter.ToolToolType = kToolTypeNone;
    return cutter;
}

// The catalogue and the number in it do not count, so the same segment stored in two catalogues is
// equal.
bool CHolderSegment::IsEqual(const CHolderSegment& other) const
{
    return Name == other.Name && Definition.ToText() == other.Definition.ToText() &&
           TopConnection == other.TopConnection && BottomConnection == other.BottomConnection;
}

// Looks the items up and joins what was found. The two item lists keep all given items, including
// those without a segment, but if the joining fails the holder is emptied as a whole.
CHolderDefinition CHolderDefinition::FromCatalogueItems(const StringList& names,
                                                        const IntList& numbers)
{
    CHolderDefinition holder;
    holder.DatabasesForHolder = names;
    holder.DatabaseIDsForHolder = numbers;
    holder.LookUpSegments(names, numbers);
    if (!holder.JoinSegments(holder.ToolHolderDefinition))
        holder.DropSegments();
    return holder;
}

// Replaces the holder's name and segments with those found. Items that cannot be found are passed
// over without notice, so the result may be shorter than the lists.
void CHolderDefinition::LookUpSegments(const StringList& names, const IntList& numbers)
{
    ToolHolderName.clear();
    Segments.clear();
    // Names and numbers belong together by index; lists of different length cannot be matched and
    // give no segments.
    if (names.Size() != numbers.Size())
        return;
    Segments.reserve(names.Elements().size());
    IToolCatalogueLookup& catalogues = ToolCatalogues();
    for (std::size_t i = 0; i < names.Elements().size(); ++i) {
        const std::int32_t number = numbers.Elements()[i];
        if (number < 0)
            continue;
        CHolderSegment segment;
        if (!catalogues.FindHolderSegment(names.Elements()[i], number, segment))
            continue;
        // A segment with neither catalogue nor number could not be looked up again later, so it is
        // not taken.
        if (segment.Catalogue.empty() && segment.CatalogueID == -1)
            continue;
        Segments.push_back(segment);
        // Tested after the segment is added, so the first name gets no plus sign. Items passed
        // over leave no gap: the first and third of three give "A + C".
        if (Segments.size() >= 2)
            ToolHolderName += " + ";
        ToolHolderName += segment.Name;
    }
}

// Stacks the outlines from the first segment, the lowest, upwards. The output is assigned only
// when every join has succeeded; with no segments or after a failure it keeps what it held, and no
// segments counts as success.
bool CHolderDefinition::JoinSegments(RealList& output) const
{
    if (Segments.empty())
        return true;
    // The outlines are stacked as values: catalogue texts never become
    // macro source.
    try {
        RealList joined = Segments.front().Definition;
        for (std::size_t i = 1; i < Segments.size(); ++i)
            joined = JoinHolderSegments(joined, Segments[i].Definition);
        output = joined;
        return true;
    } catch (const CMacroRuntimeException& error) {
        // Only a macro runtime error is logged and turned into false; other exceptions pass to the
        // caller.
        CLogFilePtr(kLogWarning, GetThreadLogContext())
            .AppendString(MessageText(kMsgHolderSegmentsNotJoined, GetDescription().c_str(),
                                      ExceptionText(error).c_str()));
        return false;
    }
}

// Leaves the outline itself alone. In FromCatalogueItems it is still empty at this point, because
// a failed join assigns nothing.
void CHolderDefinition::DropSegments()
{
    Segments.clear();
    ToolHolderName.clear();
    DatabasesForHolder.Clear();
    DatabaseIDsForHolder.Clear();
}

// Appends to the given lists and lists the segments actually held, which can be fewer than
// DatabasesForHolder names.
void CHolderDefinition::GetCatalogueItems(StringList& names, IntList& numbers) const
{
    for (const CHolderSegment& segment : Segments) {
        names.Add(segment.Catalogue);
        numbers.Add(segment.CatalogueID);
    }
}

bool CHolderDefinition::IsEqual(const CHolderDefinition& other) const
{
    // Must come first, since the loop uses one index for both lists.
    if (Segments.size() != other.Segments.size())
        return false;
    for (std::size_t i = 0; i < Segments.size(); ++i)
        if (!Segments[i].IsEqual(other.Segments[i]))
            return false;
    return ToolHolderName == other.ToolHolderName &&
           ToolHolderDefinition.ToText() == other.ToolHolderDefinition.ToText();
}

// The list of names is put together here so that each one is quoted: two names give "[s: first,
// second]" with both quoted, and none gives "[s: ]".
void CHolderDefinition::WriteToDialog(IToolParameterSink& dialog, bool resetNames) const
{
    CString names = "[s: ";
    for (std::size_t i = 0; i < DatabasesForHolder.Elements().size(); ++i) {
        if (i > 0)
            names += ", ";
        names += QuoteMacroString(DatabasesForHolder.Elements()[i]);
    }
    dialog.SetParameterText(ToolParam::DatabasesForHolder, names + "]");
    dialog.SetParameterText(ToolParam::DatabaseIDsForHolder, DatabaseIDsForHolder.ToText());
    SetOrReset(dialog, resetNames, ToolParam::ToolHolderName, QuoteMacroString(ToolHolderName));
    dialog.SetParameterText(ToolParam::ToolHolderDefinition, ToolHolderDefinition.ToText());
}

CString CHolderDefinition::GetDescription() const
{
    CString names;
    for (std::size_t i = 0; i < Segments.size(); ++i) {
        if (i > 0)
            names += " + ";
        names += Segments[i].Name;
    }
    // Only an outline without segment names is described by its measures; an empty holder gives an
    // empty text.
    if (!names.empty() || ToolHolderDefinition.IsEmpty())
        return names;
    return MessageText(kMsgHolderOutlineDescription, GetBottomDiameterText().c_str(),
                       GetLastHeightText().c_str());
}

double CHolderDefinition::GetBottomDiameter() const
{
    const auto& values = ToolHolderDefinition.Elements();
    if (values.empty())
        return 0;
    // An outline that starts on the axis is as wide as its second point.
    if (values[0] != 0 || values.size() < 4)
        return values[0];
    return values[2];
}

double CHolderDefinition::GetLastHeight() const
{
    const auto& values = ToolHolderDefinition.Elements();
    // The outline is a list of diameter and height pairs, so its last value is the height of the
    // last point.
    return values.empty() ? 0.0 : values.back();
}

CString CHolderDefinition::GetOutlineText() const
{
    return ToolHolderDefinition.ToText();
}

// The values in the user's unit, for showing; GetOutlineText gives the stored list as it is.
CString CHolderDefinition::GetOutlineLengthTexts() const
{
    CString text;
    for (const double value : ToolHolderDefinition.Elements()) {
        if (!text.empty())
            text += ", ";
        text += ToolLengthText(value);
    }
    return text;
}

CString CHolderDefinition::GetBottomDiameterText() const
{
    return ToolLengthText(GetBottomDiameter());
}

CString CHolderDefinition::GetLastHeightText() const
{
    return ToolLengthText(GetLastHeight());
}

CString CHolderDefinition::GetTopConnection() const
{
    return Segments.empty() ? CString() : Segments.back().TopConnection;
}

CString CHolderDefinition::GetFirstCatalogue() const
{
    return Segments.empty() ? CString() : Segments.front().Catalogue;
}

// Rebuilds the holder from its catalogue items and keeps them only if their joined outline is
// exactly the plan's. Anything else becomes a plain outline without segments.
CHolderDefinition ReadHolderDefinition(IToolParameterSource& plan)
{
    using namespace ToolParam;
    CHolderDefinition holder;
    plan.ReadString(ToolHolderName, holder.ToolHolderName);
    plan.ReadRealList(ToolHolderDefinition, holder.ToolHolderDefinition);
    plan.ReadStringList(DatabasesForHolder, holder.DatabasesForHolder);
    plan.ReadIntList(DatabaseIDsForHolder, holder.DatabaseIDsForHolder);
    // Saved now because LookUpSegments replaces the name with the one made from the segments.
    const CString planName = holder.ToolHolderName;
    holder.LookUpSegments(holder.DatabasesForHolder, holder.DatabaseIDsForHolder);
    RealList joined;
    // Without segments the join succeeds with an empty outline, which cannot equal a non-empty
    // one, so that case ends as a plain outline too. On a match the holder keeps the name made
    // from its segments, not the plan's.
    if (holder.JoinSegments(joined) && !holder.ToolHolderDefinition.IsEmpty() &&
        SameValues(joined, holder.ToolHolderDefinition))
        return holder;
    // The outline was edited, or its segments are gone: a plain outline,
    // which keeps the name the plan gives it.
    holder.Segments.clear();
    holder.DatabasesForHolder.Clear();
    holder.DatabaseIDsForHolder.Clear();
    holder.ToolHolderName = planName;
    return holder;
}

// resetNames reaches the names of the tool, the cutter and the holder alike; everything else is
// written in either case.
void CToolDefinition::WriteToDialog(IToolParameterSink& dialog, bool resetNames) const
{
    dialog.SetParameterText(ToolParam::DatabaseForTool, QuoteMacroString(DatabaseForTool));
    dialog.SetParameterText(ToolParam::DatabaseIDForTool, FormatInt(DatabaseIDForTool));
    SetOrReset(dialog, resetNames, ToolParam::ToolName, QuoteMacroString(ToolName));
    dialog.SetParameterText(ToolParam::ToolToolNumber, FormatInt(ToolToolNumber));
    dialog.SetParameterText(ToolParam::ToolHolderThickness, RealText(ToolHolderThickness));
    Cutter.WriteToDialog(dialog, resetNames);
    Holder.WriteToDialog(dialog, resetNames);
}

// Unlike the cutter's IsEqual, this also compares the number of teeth and the holder's outline.
// Names, materials and cutting data do not count, nor does how the holder was put together.
bool CToolDefinition::IsSameGeometry(const CToolDefinition& other, bool compareThicknesses) const
{
    const CCutterDefinition& a = Cutter;
    const CCutterDefinition& b = other.Cutter;
    if (a.ToolCutterDiameter != b.ToolCutterDiameter || a.ToolCornerRadius != b.ToolCornerRadius ||
        a.ToolTaperAngle != b.ToolTaperAngle || a.ToolFluteLength != b.ToolFluteLength ||
        a.ToolNumberOfTeeth != b.ToolNumberOfTeeth ||
        !SameValues(a.ToolBodyDefinition, b.ToolBodyDefinition) ||
        !SameValues(Holder.ToolHolderDefinition, other.Holder.ToolHolderDefinition))
        return false;
    return !compareThicknesses ||
           (a.ToolThicknessXY == b.ToolThicknessXY && a.ToolThicknessZ == b.ToolThicknessZ);
}

CString CToolDefinition::GetDescription() const
{
    // No table row has category 0, so it marks a cutter whose type is unknown or none.
    if (GetCutterCategory(Cutter.ToolToolType) == 0)
        return {};
    const CString cutter = Cutter.CutterName.empty() ? Cutter.GetDescription() : Cutter.CutterName;
    return cutter + " " + Holder.GetDescription();
}

bool CToolDefinition::HasHolderAtAxis() const
{
    const auto& values = Holder.ToolHolderDefinition.Elements();
    // True for complete pairs that begin at diameter 0 and height 0, the form GetBottomDiameter
    // allows for.
    return values.size() >= 2 && values.size() % 2 == 0 && values[0] == 0 && values[1] == 0;
}

// The segments are looked up again under the new name, so the catalogue must be reachable by that
// name before this is called. Otherwise its segments are not found and drop out of the holder.
void CToolDefinition::RenameCatalogue(const CString& oldName, const CString& newName)
{
    if (DatabaseForTool == oldName)
        DatabaseForTool = newName;
    if (Cutter.ToolLibraryCatalogue == oldName)
        Cutter.ToolLibraryCatalogue = newName;
    // A plain outline comes from no catalogue: rebuilt from no items it
    // would be lost.
    if (Holder.Segments.empty())
        return;
    StringList names;
    IntList numbers;
    Holder.GetCatalogueItems(names, numbers);
    StringList renamed(false);
    // Each name keeps its place, because it is matched with its number by index.
    for (const CString& name : names.Elements())
        renamed.Add(name == oldName ? newName : name);
    Holder = CHolderDefinition::FromCatalogueItems(renamed, numbers);
}

// Brings cutter and holder up to date with their catalogues and tells whether anything changed. A
// cutter without a type, as a failed read leaves it, is not touched, and neither is its holder.
bool CToolDefinition::UpdateFromCatalogues()
{
    if (Cutter.ToolToolType == kToolTypeNone)
        return false;
    bool changed = false;
    CCutterDefinition stored = EmptyCutterDefinition();
    // The result is not needed: if nothing is found, stored remains the empty cutter and the type
    // test below skips it.
    ToolCatalogues().FindCutter(Cutter.ToolLibraryCatalogue, Cutter.ToolLibraryToolTipID, stored);
    if (stored.ToolToolType != kToolTypeNone && !stored.IsEqual(Cutter, true, false)) {
        Cutter = stored;
        changed = true;
    }
    // A plain outline has no catalogue to be updated from and must stay as it is.
    if (Holder.Segments.empty())
        return changed;
    StringList names;
    IntList numbers;
    Holder.GetCatalogueItems(names, numbers);
    CHolderDefinition rebuilt = CHolderDefinition::FromCatalogueItems(names, numbers);
    // A segment that has left its catalogue is missing from the rebuilt holder, which therefore
    // differs and replaces the present one, even when nothing is left in it.
    if (!rebuilt.IsEqual(Holder)) {
        Holder = rebuilt;
        changed = true;
    }
    return changed;
}

// Reads that fail are not reported: the field keeps its default, and a cutter that could not be
// read shows by its type none.
CToolDefinition ReadToolDefinition(IToolParameterSource& plan)
{
    using namespace ToolParam;
    CToolDefinition tool;
    tool.Cutter = ReadCutterDefinition(plan);
    tool.Holder = ReadHolderDefinition(plan);
    plan.ReadString(ToolName, tool.ToolName);
    plan.ReadString(DatabaseForTool, tool.DatabaseForTool);
    plan.ReadInt(DatabaseIDForTool, tool.DatabaseIDForTool);
    plan.ReadInt(ToolToolNumber, tool.ToolToolNumber);
    plan.ReadReal(ToolHolderThickness, tool.ToolHolderThickness);
    return tool;
}

// One shared object, built on first use and kept until the program ends, so the reference may be
// held. The two functions below work the same way.
const CToolDefinition& EmptyToolDefinition()
{
    static const CToolDefinition empty;
    return empty;
}

const CCutterDefinition& EmptyCutterDefinition()
{
    static const CCutterDefinition empty;
    return empty;
}

const CHolderSegment& EmptyHolderSegment()
{
    static const CHolderSegment empty;
    return empty;
}

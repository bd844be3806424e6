/*
 * Declares the parameters of the boundaries plans, archives the plans, and creates and stamps
 * their output. The plain plan computes nothing: it binds the collection given as its input as its
 * own output, and evaluation only checks that this really is a boundary collection. Other kinds
 * get a new collection, on which the tool and rotation parameters can be stamped. The parameter
 * tables hold default, validation and enabling expressions as text, and these refer to other
 * parameters by name, so a group relies on the names it mentions being declared on the same plan.
 */
#include "plans/Boundary/BoundariesPlan.h"

#include "Core/EntityTypeNumbers.h"
#include "plans/Boundary/BoundariesOutput.h"

#include "Core/Exceptions.h"
#include "Core/LiveWorkUnit.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/Messages.h"
#include "Database/DatabaseFactory.h"
#include "Database/EntityArchive.h"
#include "Templates/TypedDtbObjectPtr.h"
#include "plans/Boundary/AreaDetectionMessages.h"
#include "plans/Framework/PlanScheduler.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessCollections.h"
#include "plans/Framework/SimplePlanRecord.h"
#include "plans/Framework/PlanWords.h"

namespace {

using SGroupParameter = SBoundaryPlanParameter;
// Short names for the shared macro types; the tables below store their addresses.
const CMacroType& kBool = kBoundaryBool;
const CMacroType& kReal = kBoundaryReal;
const CMacroType& kRealList = kBoundaryRealList;
const CMacroType& kString = kBoundaryString;

// Each row gives id, type, unit, default, validation, enabling condition and help; %1 is the value
// under test. Most defaults derive from diameter and corner radius. Diameter 10 with corner radius
// 5 gives 10 - 10 < 0.002, so the cutter is ball-nosed, with radius 5 and flat radius 0. Corner
// radius 1 gives 8, not ball-nosed: with no taper the radius is 10 / 2 = 5 and the flat radius 5 -
// 1 = 4. The thickness checks accept anything while ToolShaftRadius() is 0.
const SGroupParameter kToolParameters[] = {
    {7275, &kReal, kUnitDistance, "0", "DDV_MinDistance(%1, 0)", nullptr,
     "The diameter of the cutter used for machining."},
    {7459, &kReal, kUnitDistance, "ToolCutterDiameter()", "DDV_MinDistance(%1, 0)", nullptr,
     "DO NOT ADJUST - Different XY & Z thicknesses are implemented by using the Z thickness "
     "throughout,  but adjusting the cutter diameter to add the extra XY thickness."},
    {6845, &kReal, kUnitDistance, "0", "DDV_MinDistance(%1, 0)", nullptr,
     "The corner radius of the cutter for machining."},
    {6995, &kReal, kUnitAngle, "0", "DDV_MinMaxReal(%1, 0, 90)", nullptr,
     "The taper angle of the cutter that applies up to the height of the flute length. This part "
     "of the shaft is not thickend by the toolholderthickness."},
    {8188, &kReal, kUnitDistance, "0.002", "DDV_MinDistanceEx(%1, 0.0)", nullptr,
     "DO NOT ADJUST - The minimum radius of the cutter."},
    {6772, &kBool, kUnitPlain,
     "(ToolCutterDiameterAdjusted() - (ToolCornerRadius() * 2)) < ToolMinimumDiameter()", "true",
     nullptr,
     "DO NOT ADJUST - Whether the cutter we are using is ball-nosed when the thickness is "
     "applied."},
    {6846, &kReal, kUnitDistance,
     "ToolIsBallNosed() ? ToolCornerRadius() : ToolCutterDiameterAdjusted() / 2.0 + "
     "ToolCornerRadius() * (tan(ToolTaperAngle()) * (1.0 - sin(ToolTaperAngle())) + (1.0 - "
     "cos(ToolTaperAngle())))",
     "DDV_MinDistance(%1, ToolCornerRadius())", nullptr,
     "DO NOT ADJUST - The radius of the cutter which has been adjusted for thicknesses."},
    {7000, &kReal, kUnitDistance, "ToolCornerRadius()",
     "DDV_MinDistance(%1, (ToolTaperAngle() == 0.0 ? ToolCornerRadius() : ToolCornerRadius() - "
     "ToolCornerRadius() * cos(90.0 - ToolTaperAngle())))",
     nullptr,
     "The flute length of the cutter.  This defines the height to which we can use for cutting."},
    {7274, &kReal, kUnitDistance,
     "2 * ((ToolCornerRadius() * cos(ToolTaperAngle()) + ToolFlatRadius()) + (ToolFluteLength() - "
     "(ToolCornerRadius() * (1 - sin(ToolTaperAngle())))) * tan(ToolTaperAngle()))",
     "DDV_MinDistance(%1, 0)", nullptr,
     "This is inter-related with the body definition.  The diameter that is at the top of the "
     "cutter."},
    {6996, &kReal, kUnitDistance, "ToolFluteLength()", "DDV_MinDistance(%1, ToolFluteLength())",
     nullptr,
     "The body length of the tool.  Set either this value for a simple cutter definition and the "
     "default macro for body definition will calculate the shape or you have to set this to the "
     "flute length plus the length of the body definition."},
    {7206, &kRealList, kUnitDistance,
     "union(union(union(union([r: ], ToolShankDiameter()), 0.0), ToolShankDiameter()), "
     "ToolBodyLength() - ToolFluteLength())",
     "true", nullptr,
     "The definition of the bodyshape on top of the flute length. It is much like the toolholder "
     "in that it sits atop of the definition and defines an arbitrary shape for collision "
     "detection. This is a series of diameter and heights [d,z,d,z....] and has some strict "
     "validations.  There must be at least four points (even if it is zero high) and must have "
     "increasing z values and does not allow diameters of zero. See the HARBECK documentation for "
     "the Tool Page for all strategies."},
    {6851, &kReal, kUnitDistance, "0",
     "(ToolShaftRadius() == 0) || DDV_MinDistanceEx(%1, -ToolShaftRadius())", nullptr, nullptr},
    {7457, &kReal, kUnitDistance, "ToolThickness()",
     "(ToolShaftRadius() == 0) || DDV_MinDistanceEx(%1, -ToolShaftRadius())", nullptr,
     "The XY thickness applied to the tool.  This thickness is applied to the cutter + "
     "toolholder.  See HARBECK documentation on thicknesses."},
    {7456, &kReal, kUnitDistance, "ToolThicknessXY()",
     "(ToolShaftRadius() == 0) || DDV_MinDistanceEx(%1, -ToolShaftRadius())", nullptr,
     "The Z thickness applied to the tool.  See HARBECK documentation on thicknesses."},
    {6782, &kReal, kUnitDistance,
     "ToolIsBallNosed() ? 0.0 : ToolShaftRadius() - ToolCornerRadius()", "DDV_MinDistance(%1, 0.0)",
     nullptr,
     "DO NOT ADJUST - The flat radius of the cutter.  The bit between the two corner radii, this "
     "is also adjusted for thicknesses."},
    {6968, &kRealList, kUnitDistance, "[r: ]", "DDV_ToolHolderDefinition(%1)", nullptr,
     "The definition of the tool holder defined as a series of profiles [d,z,d,z...].  See the "
     "HARBECK documentation for the Tool Page for all strategies."},
    {6998, &kReal, kUnitDistance, "1", "DDV_MinDistance(%1, 0)", nullptr,
     "The clearance that is applied to the toolholder distinct from cutter thickness. The true "
     "toolholder thickness will be the sum of this and max(0, cutterthickness)."},
};

// The first three rows are the displayed A, B and C angles, and each is disabled when the
// preferred model leaves its axis out: "AC" disables only B, row 7615. The last three are the
// rotations the tool is stamped with. They take elements 0, 1 and 2 of the same GetABCRotation
// call, so a change to that expression has to be made in all three, and again in the inherited
// table below.
const SGroupParameter kRotationParameters[] = {
    {7614, &kReal, kUnitAngle, "0", "DDV_MinMaxReal(%1, -360.0, 360.0)",
     "(PreferredRotationModel() != \"BC\") && (PreferredRotationModel() != \"CB\")", nullptr},
    {7615, &kReal, kUnitAngle, "0", "DDV_MinMaxReal(%1, -360.0, 360.0)",
     "(PreferredRotationModel() != \"AC\") && (PreferredRotationModel() != \"CA\")", nullptr},
    {7616, &kReal, kUnitAngle, "0", "DDV_MinMaxReal(%1, -360.0, 360.0)",
     "(PreferredRotationModel() != \"AB\") && (PreferredRotationModel() != \"BA\")", nullptr},
    {7617, &kBool, kUnitPlain, "false", "true", nullptr,
     "Whether the displayed rotations are local or global."},
    {7618, &kString, kUnitPlain, "\"\"", "true", nullptr, "The preferred rotation model."},
    {6833, &kReal, kUnitAngle,
     "GetSinglet(GetABCRotation(DisplayARotation(), DisplayBRotation(), DisplayCRotation(), "
     "DisplayGlobalRotation()), 0)",
     "DDV_MinMaxReal(%1, -360.0, 360.0)", nullptr,
     "The A rotation (rotation around X) of the tool being machined with.  This would be "
     "inherited from the boundaries."},
    {6834, &kReal, kUnitAngle,
     "GetSinglet(GetABCRotation(DisplayARotation(), DisplayBRotation(), DisplayCRotation(), "
     "DisplayGlobalRotation()), 1)",
     "DDV_MinMaxReal(%1, -360.0, 360.0)", nullptr,
     "The B rotation (rotation around Y) of the tool being machined with.  This would be "
     "inherited from the boundaries."},
    {7427, &kReal, kUnitAngle,
     "GetSinglet(GetABCRotation(DisplayARotation(), DisplayBRotation(), DisplayCRotation(), "
     "DisplayGlobalRotation()), 2)",
     "DDV_MinMaxReal(%1, -360.0, 360.0)", nullptr,
     "The C rotation (rotation around Z) of the tool being machined with.  This would be "
     "inherited from the boundaries."},
};

// The same help as in the last three rows of kRotationParameters, named here for the inherited
// table; a change of wording concerns both places.
constexpr const char* kToolAHelp = "The A rotation (rotation around X) of the tool being machined "
                                   "with.  This would be inherited from the boundaries.";
constexpr const char* kToolBHelp = "The B rotation (rotation around Y) of the tool being machined "
                                   "with.  This would be inherited from the boundaries.";
constexpr const char* kToolCHelp = "The C rotation (rotation around Z) of the tool being machined "
                                   "with.  This would be inherited from the boundaries.";

// The display rotations follow the input plan's tool rotations, in that
// plan's own display convention, only when asked to.
#define KAVREL_INHERITED_DISPLAY(index)                                                            \
    "UseInputToolRotation() ? GetSinglet(GetDisplayRotation(EvaluateA(Tessellations(), 6833), "    \
    "EvaluateA(Tessellations(), 6834), EvaluateA(Tessellations(), 7427), "                         \
    "EvaluateB(Tessellations(), 7617), EvaluateS(Tessellations(), 7618)), " index "): 0.0"

// The same ids as kRotationParameters, so a plan should declare one group or the other. The
// display defaults take the input plan's rotations 6833, 6834 and 7427 through GetDisplayRotation,
// and the last three rows turn the displayed angles back into tool rotations. With
// UseInputToolRotation() false the angles default to 0.0 and the global flag to false. The
// expressions need the Tessellations input and the switch that DeclareTessellationsInput declares.
const SGroupParameter kInheritedRotationParameters[] = {
    {7614, &kReal, kUnitAngle, KAVREL_INHERITED_DISPLAY("0"), "DDV_MinMaxReal(%1, -360.0, 360.0)",
     "(PreferredRotationModel() != \"BC\") && (PreferredRotationModel() != \"CB\")", nullptr},
    {7615, &kReal, kUnitAngle, KAVREL_INHERITED_DISPLAY("1"), "DDV_MinMaxReal(%1, -360.0, 360.0)",
     "(PreferredRotationModel() != \"AC\") && (PreferredRotationModel() != \"CA\")", nullptr},
    {7616, &kReal, kUnitAngle, KAVREL_INHERITED_DISPLAY("2"), "DDV_MinMaxReal(%1, -360.0, 360.0)",
     "(PreferredRotationModel() != \"AB\") && (PreferredRotationModel() != \"BA\")", nullptr},
    {7617, &kBool, kUnitPlain, "UseInputToolRotation() ? EvaluateB(Tessellations(), 7617): false",
     "true", nullptr, "Whether the displayed rotations are local or global."},
    {7618, &kString, kUnitPlain, "UseInputToolRotation() ? EvaluateS(Tessellations(), 7618): \"\"",
     "true", nullptr, "The preferred rotation model."},
    {6833, &kReal, kUnitAngle,
     "GetSinglet(GetABCRotation(DisplayARotation(), DisplayBRotation(), DisplayCRotation(), "
     "DisplayGlobalRotation()), 0)",
     "DDV_MinMaxReal(%1, -360.0, 360.0)", nullptr, kToolAHelp},
    {6834, &kReal, kUnitAngle,
     "GetSinglet(GetABCRotation(DisplayARotation(), DisplayBRotation(), DisplayCRotation(), "
     "DisplayGlobalRotation()), 1)",
     "DDV_MinMaxReal(%1, -360.0, 360.0)", nullptr, kToolBHelp},
    {7427, &kReal, kUnitAngle,
     "GetSinglet(GetABCRotation(DisplayARotation(), DisplayBRotation(), DisplayCRotation(), "
     "DisplayGlobalRotation()), 2)",
     "DDV_MinMaxReal(%1, -360.0, 360.0)", nullptr, kToolCHelp},
};
#undef KAVREL_INHERITED_DISPLAY

// Tells whether the key leads to a boundary collection. A key that cannot be acquired counts as
// no, so the caller handles both cases alike.
bool HoldsBoundaryCollection(CEntityDatabase& database, CEntityKey key)
{
    CEntityBase* entity =
        CEntityStore::AcquireEntity(database.GetEntityStore(), key, kAcquireRead, true);
    if (!entity)
        return false;
    // The class is tested while the entity is still held, and only the answer outlives the
    // release. The early return above has nothing to release.
    const bool boundaries = IsEntityOfClass<CTessBoundaryCollection>(*entity);
    database.ReleaseEntity(key);
    return boundaries;
}

// Taking the array by reference keeps its length, so a table can grow without a separate row
// count.
template <std::size_t N> void DeclareGroup(CPlanBase& plan, const SGroupParameter (&group)[N])
{
    DeclareBoundaryParameterGroup(plan, group);
}
}  // namespace

// Declares the rows in table order. A null enabling condition becomes the always-true text and a
// null help the undocumented text, so a table row may leave either out.
void DeclareBoundaryParameterGroup(CPlanBase& plan, std::span<const SBoundaryPlanParameter> group)
{
    const SPlanWords& words = PlanWords();
    for (const SBoundaryPlanParameter& p : group)
        plan.DeclareParameter(p.id, *p.type, p.unit, p.defaultText, p.validation,
                              p.enabled ? CString(p.enabled) : words.alwaysTrue,
                              p.help ? CString(p.help) : words.undocumentedParameter, 0);
}

// Accepts version 1 alone; a lower number is refused just like a higher one. It consumes only the
// version word and leaves the archive at the start of the plan record.
void ReadBoundaryPlanVersion(EntityArchive& archive)
{
    std::uint32_t version = 0;
    archive.ReadUInt32(version);
    if (version != 1)
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
}

// Delegates to the constructor that takes a kind, then declares what the plain boundaries plan
// needs: its input, the tool group and the display rotation group.
CBoundariesPlan::CBoundariesPlan() : CBoundariesPlan(kTypeBoundariesPlan)
{
    // The collection is the plan's own output: nothing to wait for.
    DeclareInput(kParamBoundariesIn, kInputIndependent, kNoEntity, true,
                 PlanWords().undocumentedParameter);
    DeclareBoundaryToolParameters(*this);
    DeclareDisplayRotationParameters(*this);
}

// Declares no input and no parameter, so another kind can pick its own groups; declaring the plain
// plan's set here would force BoundariesIn on all of them.
CBoundariesPlan::CBoundariesPlan(std::int32_t kind) : CPlanBase(kind) {}

// Static and given the plan, so that it can also serve plans that are not derived from this class.
void CBoundariesPlan::DeclareBoundaryToolParameters(CPlanBase& plan)
{
    DeclareGroup(plan, kToolParameters);
}

void CBoundariesPlan::DeclareDisplayRotationParameters(CPlanBase& plan)
{
    DeclareGroup(plan, kRotationParameters);
}

// The alternative to DeclareDisplayRotationParameters for plans that can take their rotation from
// the plan given as Tessellations.
void CBoundariesPlan::DeclareInheritedRotationParameters(CPlanBase& plan)
{
    DeclareGroup(plan, kInheritedRotationParameters);
}

// The plain plan's record has no version word in front, unlike the one SaveDerivedRecord writes;
// the two layouts cannot be read in place of each other.
void CBoundariesPlan::Save(EntityArchive& archive)
{
    WriteSimplePlan(archive, *this);
}

void CBoundariesPlan::Load(EntityArchive& archive)
{
    ReadSimplePlan(archive, *this);
}

// Writes version 1 and then the plain record. The qualified call bypasses virtual dispatch: an
// override of Save that calls this function would otherwise be entered again without end.
void CBoundariesPlan::SaveDerivedRecord(EntityArchive& archive)
{
    archive.WriteUInt32(1);
    CBoundariesPlan::Save(archive);
}

// Mirrors SaveDerivedRecord: the version word has to be consumed first, or the plain record would
// be read from the wrong position.
void CBoundariesPlan::LoadDerivedRecord(EntityArchive& archive)
{
    ReadBoundaryPlanVersion(archive);
    CBoundariesPlan::Load(archive);
}

// Dependent, unlike BoundariesIn: the rotation defaults may read parameters of the plan given
// here. The switch starts as false, so nothing is inherited until it is set.
void CBoundariesPlan::DeclareTessellationsInput()
{
    const SPlanWords& words = PlanWords();
    DeclareInput(kParamTessellations, kInputDependent, kNoEntity, true,
                 words.undocumentedParameter);
    DeclareParameter(kParamUseInputToolRotation, kBoundaryBool, kUnitPlain, "false", "true", "true",
                     words.undocumentedParameter, 0);
}

// The plain plan passes its input's key on as the output, so both name the same entity and no
// collection is created. Every other kind gets a collection of its own.
bool CBoundariesPlan::CreateOutputs(EvaPlan&)
{
    const CString& help = PlanWords().undocumentedParameter;
    if (GetTypeNumber() == kTypeBoundariesPlan) {
        CEntityKey input = kNoEntity;
        // Looks up the key of BoundariesIn among the plan's inputs. If it is not there, input
        // stays kNoEntity and that is what gets bound; Evaluate is where an absent output is
        // reported.
        for (const CPlanIORecord& record : Inputs())
            if (record.parameterId == static_cast<std::uint32_t>(kParamBoundariesIn))
                input = record.key;
        return BindOutput(kParamBoundaries, input, true, help);
    }
    // The editable kind needs its own collection type; all remaining kinds share the tessellated
    // one.
    const std::int32_t collection = GetTypeNumber() == kTypeEditableBoundariesPlan
                                        ? kTypeEditableBoundaryCollection
                                        : kTypeTessBoundaryCollection;
    CreateOutput(kParamBoundaries, collection, true, help);
    return true;
}

EvaBoundariesPlan::EvaBoundariesPlan(CEntityDatabase& database, CEntityKey planKey)
    : EvaPlan(database, planKey)
{
}

// Attaches the plan's Boundaries output through a writing holder and stamps it. The output must
// therefore have been created before this is called.
void EvaBoundariesPlan::StampToolAndRotation()
{
    CEntityHolderW<CTessBoundaryCollection> collection;
    collection.Attach(&Database(), GetPlan().FindOutputKey(kParamBoundaries));
    StampToolAndRotation(*this, *collection);
}

// Copies the tool and its rotation from the plan's parameters into the collection. It is static,
// so an evaluation that is not an EvaBoundariesPlan can stamp a collection too.
void EvaBoundariesPlan::StampToolAndRotation(EvaPlan& plan, CTessBoundaryCollection& collection)
{
    const double shaftRadius = plan.GetRealParameter(kParamToolShaftRadius);
    // A shaft radius of 0 stands for no tool, as it does in the thickness validations. The default
    // diameter and corner radius of 0 lead here: 0 - 0 < 0.002 makes the cutter ball-nosed, and
    // its radius is then the corner radius, 0. In that case only the rotation is stamped.
    if (shaftRadius != 0) {
        RealList holder;
        RealList body;
        plan.GetRealListParameter(6968, holder);  // ToolHolderDefinition
        plan.GetRealListParameter(7206, body);    // ToolBodyDefinition
        const double holderThickness = plan.GetRealParameter(6998);
        const double thicknessZ = plan.GetRealParameter(7456);
        const double thicknessXY = plan.GetRealParameter(7457);
        const double fluteLength = plan.GetRealParameter(7000);
        const double radius = plan.GetRealParameter(kParamToolShaftRadius);
        const double diameter = plan.GetRealParameter(7459);  // ToolCutterDiameterAdjusted
        const double cornerRadius = plan.GetRealParameter(6845);
        // Parameters declared with kUnitAngle, the taper and the three rotations, are read through
        // GetAngleParameter, the distances through GetRealParameter. A new angle has to follow the
        // same rule.
        const double taper = plan.GetAngleParameter(6995);
        CToolGeometry tool;
        // The arguments go by position and most are plain doubles, so a swapped pair would still
        // compile. Body comes before holder and the XY thickness before the Z thickness, the
        // reverse of the order in which they are read above.
        tool.Init(cornerRadius, diameter, taper, radius, fluteLength, body, holder, thicknessXY,
                  thicknessZ, holderThickness);
        const double c = plan.GetAngleParameter(kParamToolCRotation);
        const double b = plan.GetAngleParameter(kParamToolBRotation);
        const double a = plan.GetAngleParameter(kParamToolARotation);
        // The collection is touched only after all parameters have been read, so an exception
        // during the reading leaves it unchanged. The mode is set together with the geometry, to
        // record that a tool is present.
        collection.toolGeometry = tool;
        collection.toolMode = CTessBoundaryCollection::kModeToolRecorded;
        collection.aRotation = a;
        collection.bRotation = b;
        collection.cRotation = c;
        return;
    }
    // Without a tool the angles go through SetRotation, and this function assigns neither geometry
    // nor mode.
    const double c = plan.GetAngleParameter(kParamToolCRotation);
    const double b = plan.GetAngleParameter(kParamToolBRotation);
    const double a = plan.GetAngleParameter(kParamToolARotation);
    collection.SetRotation(a, b, c);
}

// Checks the output and computes nothing. A missing output raises an exception, while an input of
// the wrong type is logged and gives false.
bool EvaBoundariesPlan::Evaluate(LiveWorkUnit* workUnit)
{
    // Given no boundaries, the plan has nothing to hand on: told as the
    // input it found empty, not as a plan done without an output.
    const CEntityKey output = GetPlan().FindOutputKey(kParamBoundaries);
    if (output == kNoEntity)
        ThrowSourceLocationException(kMsgRecordNotOfExpectedType);
    // The output is the input itself: a plan or other entity given there
    // would pass for boundaries until whatever reads them fails on it.
    if (GetPlan().GetTypeNumber() == kTypeBoundariesPlan &&
        !HoldsBoundaryCollection(Database(), output)) {
        // The type number alone decides the wording, so the foreign entity need not be opened as
        // an object. A plan is named by the scheduler along with its kind; anything else is
        // described by its type number and title, or by "of no name" if the title is empty.
        const std::int32_t type = Database().GetEntityStore().GetEntityType(output);
        const CString kind = EntityKindTitle(type);
        const CString text =
            IsPlanCategory(GetEntityCategory(type))
                ? MessageText(kMsgBoundariesInHoldsPlan,
                              Database().GetPlanScheduler().PlanName(output).c_str(),
                              EntityKindText(type, ", ").c_str())
                : MessageText(kMsgBoundariesInHoldsOther, static_cast<int>(type),
                              kind.empty() ? "of no name" : kind.c_str());
        // The text is built before the log entry is opened, and returning false marks the plan as
        // not evaluated.
        CLogFilePtr(kLogError, GetDatabase()).AppendString(text);
        return false;
    }
    // The work unit is optional. Progress jumps straight to complete, as there are no steps in
    // between.
    if (workUnit)
        workUnit->SetProgress(1.0f);
    return true;
}

// Opens the plan through a typed reading holder and returns only the key, so the holder may go at
// the end. Evaluate tests the same lookup against kNoEntity, and a caller has to do likewise
// before using the result.
CEntityKey ReadBoundariesOutput(CEntityDatabase& database, CEntityKey plan)
{
    CEntityHolderR<CBoundariesPlan> boundaries(&database, plan);
    return boundaries->FindOutputKey(kParamBoundaries);
}

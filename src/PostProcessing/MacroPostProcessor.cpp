/*
 * Runs a post program for a set of toolpaths and supplies the integer constants that such programs
 * can name. Run looks at the post-processor's type and either makes one ppWriteToolpath call for
 * the whole output or hands over to the event walk, which calls handlers one by one. The constants
 * sit in a fixed table that DefinePreamble compiles row by row into an environment. The two halves
 * meet only in the program, which uses the constants when it asks plans for their parameters.
 */
#include "PostProcessing/MacroPostProcessor.h"

#include <iterator>
#include <utility>

#include "Core/EntityTypeNumbers.h"
#include "Core/LiveWorkUnit.h"
#include "Core/NumberText.h"
#include "Macro/MacroEnvironment.h"
#include "Macro/RuntimeContext.h"

namespace {
// Plan parameter ids a post program asks plans for (e...) and the plan kinds
// of linking plans (plantype...), in the order they are declared. Two pairs
// share a value: eFileName and ePlanFileName, eLinkPassesOut and eToolpaths.
const SPreambleConstant kPreamble[] = {
    {"eFileName", 6807},
    {"eDefaultEntityLabel", 7131},
    {"eBitmapWidth", 7002},
    {"eBitmapHeight", 7004},
    {"eStrategy", 7015},
    {"eTolerance", 6860},
    {"ePostToolpathsIn", 7344},
    {"eCollectionOfPlansOut", 6778},
    {"ePlanFileName", 6807},
    {"eStepOver", 6873},
    {"eStepDown", 6874},
    {"eMachSurfaces", 6831},
    {"eTessellations", 6810},
    {"eMachCornerRadius", 6845},
    {"eMachCutterDiameter", 7275},
    {"eMachShaftRadius", 6846},
    {"eMachToolBodyDefinition", 7206},
    {"eMachARotation", 6833},
    {"eMachBRotation", 6834},
    {"eMachCRotation", 7427},
    {"eMachIsBallNosed", 6772},
    {"eMachFlatRadius", 6782},
    {"eMachTaperAngle", 6995},
    {"eMachFluteLength", 7000},
    {"eCalculatedRequiredBodyLength", 7623},
    {"eCalculatedRequiredBodyShaftDefinition", 7624},
    {"eCalculatedRequiredBodyCatalogue", 7625},
    {"eCalculatedRequiredBodyHolderID", 7626},
    {"eCalculatedRequiredBodyHolderName", 7627},
    {"eMachShaftDefinition", 6968},
    {"eMachThicknessXY", 7457},
    {"eMachThicknessZ", 7456},
    {"eMachToolHolderThickness", 6998},
    {"eToolNumber", 6726},
    {"eHeightOffset", 6728},
    {"eDatumOffset", 7791},
    {"eWorkOffset", 7389},
    {"eSpindleSpeed", 6730},
    {"eFeedrates", 6732},
    {"eCoolant", 6733},
    {"eToolpathComment", 6739},
    {"eMachToolName", 7144},
    {"eMachToolCutterName", 7146},
    {"eMachToolHolderName", 7157},
    {"eMachPassesOut", 6832},
    {"eDrillingToolTipAngle", 7602},
    {"eDrillingToolTipLength", 7642},
    {"eLinkSafeZ", 6755},
    {"eLinkZClearance", 6756},
    {"eLinkClearancePlaneHeight", 7903},
    {"eMaxStepoverDistance", 8059},
    {"eMachShankDiameter", 7274},
    {"eMachBodyLength", 6996},
    {"eCutterCompensation", 7870},
    {"eToolLibraryCatalogue", 7262},
    {"eToolLibraryToolTipID", 7263},
    {"eToolLibraryToolHolderID", 7264},
    {"eToolpathIn", 6966},
    {"eLinkPassesOut", 6960},
    {"eFeedrateCutting", 6776},
    {"eFeedrateRampUp", 6779},
    {"eFeedrateRampDown", 6773},
    {"eFeedrateRapid", 6743},
    {"eFeedrateControlActive", 7868},
    {"eFeedrateControlMin", 7460},
    {"eFeedrateControlMax", 7461},
    {"eFeedrateControlChangeThreshold", 7462},
    {"eFeedrateControlAreaClearanceScaleFactor", 7466},
    {"eLinkWaterlineDirectionStyle", 7356},
    {"eLinkClimbMilling", 7326},
    {"plantypeAreaClearLinker", kTypeAreaClearanceLinkingPlan},
    {"plantypeWaterlineLinker", kTypeWaterlineLinkingPlan},
    {"plantypeCoreRoughingLinker", kTypeCoreRoughingLinkingPlan},
    {"plantypeHorizontalAreaLinker", kTypeHorizontalAreaLinkingPlan},
    {"plantypeDrillingCycleLinker", kTypeDrillingCycleLinkingPlan},
    {"plantypeMachineAlongCurveLinker", kTypeMachineAlongCurveLinkingPlan},
    {"plantypeRestFinishingPassesLinker", kTypeRestFinishingPassesLinkingPlan},
    {"eToolpaths", 6960},
};
}  // namespace

// The span views the static table, so it stays valid for the life of the process and callers have
// nothing to release.
std::span<const SPreambleConstant> MacroPreambleConstants()
{
    return kPreamble;
}

// Turns one row into a declaration of its own: the first row becomes "int eFileName = 6807;". The
// name goes into the source text unchanged, so a new row needs a valid and unused identifier.
void CompilePreambleConstant(CMacroEnvironment& environment, const SPreambleConstant& constant)
{
    environment.CompileString(
        "int " + CString(constant.name) + " = " + FormatInt(constant.value) + ";", "");
}

CMacroPostProcessor::CMacroPostProcessor(std::int32_t type, bool visible, CString description,
                                         CString fileName, CString name)
    : CPostProcessorExecuteBase(type, visible, std::move(description), std::move(fileName),
                                std::move(name))
{
}

// The handlers point into the environment: they go before the base drops it.
CMacroPostProcessor::~CMacroPostProcessor()
{
    // The array does not own the functions, so the pointers are only cleared, from the last
    // handler to the first, and nothing is deleted.
    for (auto handler = m_handlers.rbegin(); handler != m_handlers.rend(); ++handler)
        *handler = nullptr;
}

bool CMacroPostProcessor::Run(LiveWorkUnit& unit, const EntityList& toolpaths, std::int32_t units,
                              const CString& fileName)
{
    // The type decides how the program is driven, not what the program happens to define: a type 0
    // program with event handlers still gets only its ppWriteToolpath call.
    switch (GetType()) {
    case kPostTypeWriteToolpath:
        return RunWriteToolpath(unit, toolpaths, units, fileName);
    // Toolsheets take the same walk as push programs and receive the same events.
    case kPostTypePush:
    case kPostTypeToolsheet:
        return RunPushWalk(unit, toolpaths, units, fileName);
    default:
        // Ends here before the program or the toolpaths are touched; the message carries the
        // number of the type.
        return Fail("its type " + FormatInt(GetType()) + " has no run");
    }
}

bool CMacroPostProcessor::DefinePreamble(CMacroEnvironment& environment)
{
    // Table order is declaration order. Rows that share a value, such as eFileName and
    // ePlanFileName with 6807, are two separate variables in the program.
    for (const SPreambleConstant& constant : kPreamble)
        CompilePreambleConstant(environment, constant);
    return true;
}

// Success needs three things in turn: a context, a ppWriteToolpath that could be called, and a
// first answer of true. The last two have their own failure messages, so a missing function can be
// told from a refusal.
bool CMacroPostProcessor::RunWriteToolpath(LiveWorkUnit& unit, const EntityList& toolpaths,
                                           std::int32_t units, const CString& fileName)
{
    if (!Context())
        return false;
    BoolList result;
    // The arguments stand here in the order toolpaths, units, file name, while the program's
    // function takes entity, string, int, that is the file name before the units.
    if (!CallRunFunction("ppWriteToolpath", unit, toolpaths, units, fileName, result))
        return Fail("the post program has no \"ppWriteToolpath\" of (entity, string, int)");
    // An empty list means the program gave no answer and counts as false. It has to be tested
    // first, because front() on an empty list is undefined.
    if (result.IsEmpty() || !result.Elements().front())
        return Fail("\"ppWriteToolpath\" answered false");
    return true;
}

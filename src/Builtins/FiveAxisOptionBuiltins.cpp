// The five-axis option mappings: pure functions between the values the
// five-axis dialogs offer and those of the external five-axis option set,
// and the defaults the plans' parameter declarations compute from them. They
// read nothing but their arguments (entities are only tested for the null
// key); every value, out of range or not, has a defined answer.
#include "Builtins/BuiltinFamilies.h"

#include <cmath>

#include "Core/EntityKey.h"
#include "Macro/SystemFunctionTable.h"
#include "Macro/MacroValues.h"
#include "Macro/RuntimeContext.h"

namespace {
// The three-axis output type.
constexpr std::int32_t kThreeAxisOutput = 2;

void PushInt(MList* result, std::int32_t value)
{
    SetSingleValue<IntList>(result, value);
}

void PushBool(MList* result, bool value)
{
    SetSingleValue<BoolList>(result, value);
}

// The range 2 to 5 is inclusive, so 1 and 6 both fail. The gouge avoidance default and the free
// collision status below share this test.
bool IsTiltTowardsCurve(std::int32_t tilt)
{
    return tilt >= 2 && tilt <= 5;
}

// How many of the first count entity arguments from first on are plans,
// counting up to the first null key: a plan after a null one does not count.
std::int32_t LeadingPlans(CMacroRuntimeContext& context, std::int64_t first, std::int64_t count)
{
    // Three slots set the limit for count: callers pass 2 or 3, and a larger count would write
    // past the array.
    CEntityKey keys[3] = {};
    // Every argument is fetched before the counting starts, so those after a null key are still
    // read.
    for (std::int64_t i = 0; i < count; ++i)
        keys[i] = context.GetEntityArgument(first + i);
    std::int32_t leading = 0;
    // The bound is tested first, so keys[count] is never read. Keys of plan, null, plan give 1,
    // not 2.
    while (leading < count && keys[leading] != kNoEntity)
        ++leading;
    return leading;
}

// One value mapping: the listed values and the answer for every other one.
struct SMapping
{
    std::int32_t from;
    std::int32_t to;
};

// N is spelled out at each table. Giving fewer pairs than N still compiles and fills the rest with
// {0, 0}, which would act as a real mapping of 0 to 0.
template <std::size_t N> struct SValueMap
{
    SMapping listed[N];
    std::int32_t otherwise;
};

// The table is a template argument, so each one yields a separate function with the plain handler
// signature that the bindings take. This requires a table with static storage.
template <const auto& Map> void MapValue(CMacroRuntimeContext& context, MList* result)
{
    const std::int32_t value = context.GetIntArgument(0);
    std::int32_t mapped = Map.otherwise;
    // The loop runs on after a match, so a value listed twice would take its last entry. The
    // tables below list each value once.
    for (const SMapping& mapping : Map.listed)
        if (mapping.from == value)
            mapped = mapping.to;
    PushInt(result, mapped);
}

// Tilt 3 gives 5, while 0, 6 or a negative tilt falls through to 0.
constexpr SValueMap<5> kTiltToExternalTilt{{{1, 1}, {2, 4}, {3, 5}, {4, 7}, {5, 9}}, 0};
constexpr SValueMap<3> kLinkLeadToExternalLinkLead{{{2, 3}, {3, 4}, {4, 6}}, 1};
constexpr SValueMap<1> kSwarfDirToExternalDir{{{1, 3}}, 2};
constexpr SValueMap<1> kSideTiltDefToExternalSideTiltDef{{{0, 0}}, 2};
// Every gouge avoidance has the same side retract direction.
constexpr SValueMap<1> kGougeAvoidanceToSideRetractDir{{{0, 0}}, 0};
// Values 3, 5 and 6 give 2, 1 and 0; anything else, such as 4, gives 7.
constexpr SValueMap<3> kGougeAvoidanceToAvoidTiltStrategy{{{3, 2}, {5, 1}, {6, 0}}, 7};
constexpr SValueMap<3> kGougeAvoidanceToCheckStrategy{{{1, 0}, {2, 1}, {7, 4}}, 2};
// Pattern 2 gives 5, the same answer as an unlisted pattern such as 9.
constexpr SValueMap<4> kMorphPathPatternToExternalPathPattern{{{0, 2}, {1, 3}, {2, 5}, {3, 6}}, 5};
constexpr SValueMap<5> kLocalLinkStrategyToExternalLinkStrategy{
    {{0, 0}, {1, 4}, {2, 3}, {3, 1}, {4, 5}}, 2};

void SetDefault3to5TiltType(CMacroRuntimeContext& context, MList* result)
{
    const CEntityKey inputPlan = context.GetEntityArgument(0);
    const std::int32_t outputType = context.GetIntArgument(1);
    // Three-axis output decides alone, whether or not there is an input plan.
    if (outputType == kThreeAxisOutput)
        return PushInt(result, 0);
    PushInt(result, inputPlan == kNoEntity ? 1 : 4);
}

// An angle counts as set when it is not 0.0; a NaN counts as unset.
void SetDefault3to5DlgColl1GougeAvoidance(CMacroRuntimeContext& context, MList* result)
{
    const std::int32_t tilt = context.GetIntArgument(0);
    const double leadLag = context.GetRealArgument(1);
    const double sideTilt = context.GetRealArgument(2);
    // A plain angle != 0.0 would be true for a NaN. Both of these comparisons are false for it,
    // and a quiet NaN raises no floating-point exception.
    auto isSet = [](double angle) { return std::isless(angle, 0.0) || std::isgreater(angle, 0.0); };
    // The angles count only for tilt 1: a lead of 0 with a side tilt of 5 gives 5, and two zero
    // angles give 4.
    if (tilt == 1)
        return PushInt(result, isSet(leadLag) || isSet(sideTilt) ? 5 : 4);
    PushInt(result, IsTiltTowardsCurve(tilt) ? 1 : 4);
}

// Answers 4 when enough leading curves are present for the pattern, otherwise 1. With pattern 1
// and curves given as plan, null, plan, only one counts, so the answer is 1.
void SetDefaultMorphTiltType(CMacroRuntimeContext& context, MList* result)
{
    const std::int32_t curves = LeadingPlans(context, 0, 3);
    const std::int32_t pattern = context.GetIntArgument(3);
    const std::int32_t outputType = context.GetIntArgument(4);
    // A pattern outside 0 to 3 keeps this value.
    std::int32_t tilt = 1;
    switch (pattern) {
    case 0:
        tilt = curves == 3 ? 4 : 1;
        break;
    case 1:
        tilt = curves >= 2 ? 4 : 1;
        break;
    case 2:
    case 3:
        tilt = curves >= 1 ? 4 : 1;
        break;
    default:
        break;
    }
    // The output type overrides whatever the pattern chose, so three-axis output always gives 0.
    PushInt(result, outputType == kThreeAxisOutput ? 0 : tilt);
}

// Surfaces, arguments 0 and 1, take precedence over curves, arguments 2 and 3. A null first
// surface hides the second, so the curves then decide.
void SetDefaultMorphPathPattern(CMacroRuntimeContext& context, MList* result)
{
    const std::int32_t surfaces = LeadingPlans(context, 0, 2);
    const std::int32_t curves = LeadingPlans(context, 2, 2);
    if (surfaces == 2)
        return PushInt(result, 2);
    if (surfaces == 1)
        return PushInt(result, 3);
    // No surface is left here: two curves give 0, one gives 1 and none gives 2.
    PushInt(result, curves == 2 ? 0 : (curves == 1 ? 1 : 2));
}

void LinkStrategyIsRetractType(CMacroRuntimeContext& context, MList* result)
{
    const std::int32_t strategy = context.GetIntArgument(0);
    PushBool(result, strategy >= 3 && strategy <= 5);
}

// Shared by the default and the enabled query, so the default can be true only where the query
// also answers true.
bool FreeColl1StatusEnabled(std::int32_t tilt, std::int32_t outputType)
{
    return !IsTiltTowardsCurve(tilt) && outputType != kThreeAxisOutput;
}

void SetDefault5AxFreeColl1Status(CMacroRuntimeContext& context, MList* result)
{
    const std::int32_t tilt = context.GetIntArgument(0);
    const std::int32_t outputType = context.GetIntArgument(1);
    const bool checkDrive = context.GetBoolArgument(2);
    const bool checkCheck = context.GetBoolArgument(3);
    // Either check is enough, but neither can turn the status on for tilts 2 to 5 or three-axis
    // output.
    PushBool(result, FreeColl1StatusEnabled(tilt, outputType) && (checkDrive || checkCheck));
}

void Is5AxFreeColl1StatusEnabled(CMacroRuntimeContext& context, MList* result)
{
    const std::int32_t tilt = context.GetIntArgument(0);
    const std::int32_t outputType = context.GetIntArgument(1);
    PushBool(result, FreeColl1StatusEnabled(tilt, outputType));
}

const SSystemFunctionBinding kFiveAxisOptionBuiltins[] = {
    {"Map3to5TiltToExternalTilt", MapValue<kTiltToExternalTilt>, nullptr},
    {"Map3to5LinkLeadToExternalLinkLead", MapValue<kLinkLeadToExternalLinkLead>, nullptr},
    {"MapSwarfDirForOneWayToExternalDirForOneWay", MapValue<kSwarfDirToExternalDir>, nullptr},
    {"MapMorph2SideTiltDefTypeToExternalSideTiltDefType",
     MapValue<kSideTiltDefToExternalSideTiltDef>, nullptr},
    {"SetDefault3to5TiltType", SetDefault3to5TiltType, nullptr},
    {"SetDefault3to5DlgColl1GougeAvoidance", SetDefault3to5DlgColl1GougeAvoidance, nullptr},
    {"Map3to5GougeAvoidanceToExternalCheckStrategy", MapValue<kGougeAvoidanceToCheckStrategy>,
     nullptr},
    {"Map3to5GougeAvoidanceToExternalAvoidTiltStrategy",
     MapValue<kGougeAvoidanceToAvoidTiltStrategy>, nullptr},
    {"Map3to5GougeAvoidanceToExternalSideRetractDir", MapValue<kGougeAvoidanceToSideRetractDir>,
     nullptr},
    {"SetDefault5AxFreeColl1Status", SetDefault5AxFreeColl1Status, nullptr},
    {"Is5AxFreeColl1StatusEnabled", Is5AxFreeColl1StatusEnabled, nullptr},
    {"SetDefaultMorphTiltType", SetDefaultMorphTiltType, nullptr},
    {"SetDefaultMorphPathPattern", SetDefaultMorphPathPattern, nullptr},
    {"MapMorphPathPatternToExternalPathPattern", MapValue<kMorphPathPatternToExternalPathPattern>,
     nullptr},
    {"MapLocalLinkStrategyToExternalLinkStrategy",
     MapValue<kLocalLinkStrategyToExternalLinkStrategy>, nullptr},
    {"LinkStrategyIsRetractType", LinkStrategyIsRetractType, nullptr},
};
}  // namespace

std::span<const SSystemFunctionBinding> FiveAxisOptionBuiltinBindings()
{
    // The span refers to an array of static storage, so it stays valid after the return.
    return kFiveAxisOptionBuiltins;
}

// The tool built-ins that the default and validation expressions of the tool
// and stepover parameters call: holder and body definitions held as flat
// lists of (diameter, height) pairs from the bottom up, cutter type names,
// and the cusp a corner radius leaves between passes on a slope.
#include "Builtins/BuiltinFamilies.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "Core/Exceptions.h"
#include "Core/ValueList.h"
#include "Machining/Tools/HolderJoin.h"
#include "Machining/Tools/ToolDefinitions.h"
#include "Macro/BuiltinArguments.h"
#include "Macro/CallingFrame.h"
#include "Macro/MacroValues.h"
#include "Macro/RuntimeContext.h"

namespace {
// The values of a definition argument, which must be whole pairs.
const std::vector<double>& DefinitionPairs(CMacroRuntimeContext& context, std::int64_t k)
{
    const auto& definition = ListArgument<RealList>(context, k);
    if (definition.Size() % 2 != 0)
        ThrowMacroRuntimeException(nullptr, 0);
    return definition.Elements();
}

// The largest of 0 and the first value of each pair; an odd count lets the
// last value count as a diameter too.
double LargestDiameter(const std::vector<double>& values)
{
    double largest = 0;
    for (std::size_t i = 0; i < values.size(); i += 2)
        largest = std::max(largest, values[i]);
    return largest;
}

// A body diameter is only of use when positive: anything else is the
// run-time error, an empty body included.
void SetBodyDiameter(MList* result, double diameter)
{
    if (!(diameter > 0))
        ThrowMacroRuntimeException(nullptr, 0);
    SetSingleValue<RealList>(result, diameter);
}

void IsToolHolderDefined(CMacroRuntimeContext& context, MList* result)
{
    SetSingleValue<BoolList>(result, ListArgument<RealList>(context, 0).Size() >= 2);
}

void GetMaxToolHolderDiameter(CMacroRuntimeContext& context, MList* result)
{
    SetSingleValue<RealList>(result,
                             LargestDiameter(ListArgument<RealList>(context, 0).Elements()));
}

void JoinHolderSegmentsBuiltin(CMacroRuntimeContext& context, MList* result)
{
    const RealList joined =
        JoinHolderSegments(ListArgument<RealList>(context, 0), ListArgument<RealList>(context, 1));
    auto* list = dynamic_cast<RealList*>(result);
    if (!list)
        ThrowMacroRuntimeException(nullptr, 0);
    list->Clear();
    for (const double value : joined.Elements())
        list->Add(value);
}

void GetCutterTypeName(CMacroRuntimeContext& context, MList* result)
{
    SetSingleValue<StringList>(result, CutterTypeName(context.GetIntArgument(0)));
}

// The flute length plus the height of the body's top; an empty body has its
// top at 0, so the flute length alone.
void GetBodyLengthFromDefinition(CMacroRuntimeContext& context, MList* result)
{
    const std::vector<double>& body = DefinitionPairs(context, 0);
    const double fluteLength = context.GetRealArgument(1);
    SetSingleValue<RealList>(result, fluteLength + (body.empty() ? 0.0 : body.back()));
}

void GetMaxDiameterFromDefinition(CMacroRuntimeContext& context, MList* result)
{
    SetBodyDiameter(result, LargestDiameter(DefinitionPairs(context, 0)));
}

void GetFirstDiameterFromDefinition(CMacroRuntimeContext& context, MList* result)
{
    const std::vector<double>& body = DefinitionPairs(context, 0);
    SetBodyDiameter(result, body.empty() ? 0.0 : body.front());
}

void GetLastDiameterFromDefinition(CMacroRuntimeContext& context, MList* result)
{
    const std::vector<double>& body = DefinitionPairs(context, 0);
    SetBodyDiameter(result, body.empty() ? 0.0 : body[body.size() - 2]);
}

// A corner radius of exactly 0 is read as 1: the defaults of sharp cutters
// call these with 0 and expect a usable answer.
double CuspRadius(double cornerRadius)
{
    return cornerRadius == 0 ? 1.0 : cornerRadius;
}

// The cusp height R - sqrt(R^2 - e^2) of passes that lie 2e apart along the
// surface, or none when the corner cannot span them.
std::optional<double> CuspHeight(double radius, double halfSpacing)
{
    const double rest = radius * radius - halfSpacing * halfSpacing;
    if (rest < 0)
        return std::nullopt;
    return radius - std::sqrt(rest);
}

// The spacing along the surface, 2 sqrt((2R - h) h), that leaves cusp h,
// divided by the slope factor later; none when h is beyond the corner.
std::optional<double> CuspSpan(double radius, double cuspHeight)
{
    const double chordSquared = (2 * radius - cuspHeight) * cuspHeight;
    if (chordSquared < 0)
        return std::nullopt;
    return std::sqrt(chordSquared);
}

struct SCuspArguments
{
    double radius;
    double value;  // stepover, step-down or cusp height, mm
    double angle;  // radians
};

SCuspArguments CuspArguments(CMacroRuntimeContext& context)
{
    return {CuspRadius(context.GetRealArgument(0)), context.GetRealArgument(1),
            context.GetRealArgument(2) * RadiansPerDegree()};
}

constexpr double kRightAngle = 90;  // degrees

// Dropped passes are a horizontal stepover apart: s / cos a along a slope.
void GetDroppedPassesCuspHeight(CMacroRuntimeContext& context, MList* result)
{
    const double degrees = context.GetRealArgument(2);
    const SCuspArguments c = CuspArguments(context);
    std::optional<double> height;
    if (degrees < kRightAngle)
        height = CuspHeight(c.radius, c.value / (2 * std::cos(c.angle)));
    SetSingleValue<RealList>(result, height.value_or(-1.0));
}

void GetDroppedPassesStepOver(CMacroRuntimeContext& context, MList* result)
{
    const double degrees = context.GetRealArgument(2);
    const SCuspArguments c = CuspArguments(context);
    const double fallback = context.GetRealArgument(3);
    std::optional<double> span;
    if (degrees < kRightAngle)
        span = CuspSpan(c.radius, c.value);
    SetSingleValue<RealList>(result, span ? 2 * std::cos(c.angle) * *span : fallback);
}

// Z-profile passes are a vertical step-down apart: s / sin a along a wall.
void GetZProfileCuspHeight(CMacroRuntimeContext& context, MList* result)
{
    const double degrees = context.GetRealArgument(2);
    const SCuspArguments c = CuspArguments(context);
    std::optional<double> height;
    if (degrees > 0)
        height = CuspHeight(c.radius, c.value / (2 * std::sin(c.angle)));
    SetSingleValue<RealList>(result, height.value_or(-1.0));
}

void GetZProfileStepDown(CMacroRuntimeContext& context, MList* result)
{
    const double degrees = context.GetRealArgument(2);
    const SCuspArguments c = CuspArguments(context);
    std::optional<double> span;
    if (degrees > 0)
        span = CuspSpan(c.radius, c.value);
    SetSingleValue<RealList>(result, span ? 2 * std::sin(c.angle) * *span : -1.0);
}

const SSystemFunctionBinding kToolBuiltins[] = {
    {"IsToolHolderDefined", IsToolHolderDefined, nullptr},
    {"GetMaxToolHolderDiameter", GetMaxToolHolderDiameter, nullptr},
    {"JoinHolderSegments", JoinHolderSegmentsBuiltin, nullptr},
    {"GetBodyLengthFromDefinition", GetBodyLengthFromDefinition, nullptr},
    {"GetMaxDiameterFromDefinition", GetMaxDiameterFromDefinition, nullptr},
    {"GetFirstDiameterFromDefinition", GetFirstDiameterFromDefinition, nullptr},
    {"GetLastDiameterFromDefinition", GetLastDiameterFromDefinition, nullptr},
    {"GetCutterTypeName", GetCutterTypeName, nullptr},
    {"GetDroppedPassesCuspHeight", GetDroppedPassesCuspHeight, nullptr},
    {"GetDroppedPassesStepOver", GetDroppedPassesStepOver, nullptr},
    {"GetZProfileCuspHeight", GetZProfileCuspHeight, nullptr},
    {"GetZProfileStepDown", GetZProfileStepDown, nullptr},
};
}  // namespace

std::span<const SSystemFunctionBinding> ToolBuiltinBindings()
{
    return kToolBuiltins;
}

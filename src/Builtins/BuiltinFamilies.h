/*
 * Declares one accessor per family of macro built-ins, so that handlers can stay local to their
 * source file and still reach the built-in table. CodeExecutionBuiltinBindings, for one, returns a
 * span over a const array in an unnamed namespace, whose rows pair the name a macro calls with its
 * handler. The span is only a view: the caller owns nothing, and copying it copies no rows. A
 * declaration here registers nothing by itself; the accessor also needs a definition and a caller
 * that passes its rows on.
 */
#pragma once
#include <span>

#include "Macro/SystemFunctionTable.h"

// The rows of each family of built-in handlers, which the load hands to the
// built-in table before any environment is built. Each span is constant for
// the program's life.
std::span<const SSystemFunctionBinding> CodeExecutionBuiltinBindings();
std::span<const SSystemFunctionBinding> CollectionBuiltinBindings();
std::span<const SSystemFunctionBinding> CreatePlanBuiltinBindings();
std::span<const SSystemFunctionBinding> CuttingDataBuiltinBindings();
std::span<const SSystemFunctionBinding> DialogBuiltinBindings();
std::span<const SSystemFunctionBinding> DrillingBuiltinBindings();
std::span<const SSystemFunctionBinding> EntityBuiltinBindings();
std::span<const SSystemFunctionBinding> ExtentBuiltinBindings();
std::span<const SSystemFunctionBinding> FilePathBuiltinBindings();
std::span<const SSystemFunctionBinding> FiveAxisOptionBuiltinBindings();
std::span<const SSystemFunctionBinding> ListBuiltinBindings();
std::span<const SSystemFunctionBinding> LogBuiltinBindings();
// Separate from LogBuiltinBindings; both have the same type, so swapping them still compiles.
std::span<const SSystemFunctionBinding> LoggingBuiltinBindings();
std::span<const SSystemFunctionBinding> MachiningEstimateBuiltinBindings();
std::span<const SSystemFunctionBinding> MathsBuiltinBindings();
std::span<const SSystemFunctionBinding> ParameterEvaluationBuiltinBindings();
std::span<const SSystemFunctionBinding> ParameterValidatorBindings();
std::span<const SSystemFunctionBinding> PlanQueryBuiltinBindings();
std::span<const SSystemFunctionBinding> PointBuiltinBindings();
std::span<const SSystemFunctionBinding> PostRotationBuiltinBindings();
std::span<const SSystemFunctionBinding> PostSettingsBuiltinBindings();
std::span<const SSystemFunctionBinding> ProbeToolBuiltinBindings();
std::span<const SSystemFunctionBinding> ProjectSettingsBuiltinBindings();
std::span<const SSystemFunctionBinding> RotationDisplayBuiltinBindings();
std::span<const SSystemFunctionBinding> SplineFeedBuiltinBindings();
std::span<const SSystemFunctionBinding> StringBuiltinBindings();
std::span<const SSystemFunctionBinding> TapeFileBuiltinBindings();
std::span<const SSystemFunctionBinding> ToolAxisBuiltinBindings();
std::span<const SSystemFunctionBinding> ToolBuiltinBindings();

#pragma once
#include "Core/MessageBlock.h"

// Ids of the plan framework's messages in the library's string table.

inline constexpr int kMsgUnknownValue = 106;
inline constexpr int kMsgNullEntity = 1043;
inline constexpr int kMsgParameterValidationFailed = 6883;
inline constexpr int kMsgParameterComputedFrom = 4348;
// A check whose range no value passes, and the parameters its ends come from.
inline constexpr int kMsgRangeEndsComputedFrom = 4357;
// A check that is another parameter, what it computes and from which values.
inline constexpr int kMsgCheckComputedFrom = 4362;
// %s, %s, %s: the parameter, its value, the parameter again
inline constexpr int kMsgValueRefusedByCheck = 4127;
// %s, %s, %s: the parameter, its text, the parameter
inline constexpr int kMsgValueNotFinite = 4218;
// %s, %s, %s, %s: the kind and its name, the corner radius, the diameter, half of it
inline constexpr int kMsgBallNoseNeeded = 4236;
// %s, %s, %s, %s, %s: the flag, the one value it admits, the kind and its
// name, the flag again, the value again
inline constexpr int kMsgOnlyValueAdmitted = 4154;
// %s, %s, %s, %s, %s, %s, %s, %s: the parameter, its value, the kind and its
// name, the values it takes, its check, what else the check reads, the
// parameter again, the values again
inline constexpr int kMsgValueAdmittedOnlyWith = 4202;
// %s, %d, %s, %s: the parameter, its value, the parameter again, its values
inline constexpr int kMsgValueNotAChoice = 4286;
// %s, %s, %s: the parameter, its text, its values
inline constexpr int kMsgChoiceTextNotANumber = 4261;
// %s, %s: the input, what it must hold
inline constexpr int kMsgGiveTheEmptyInput = 4287;
inline constexpr int kMsgInputHoldsAPlansOutput = 4288;
// %s, %s, %s, %s: the parameter, its text, the parameter, its type
inline constexpr int kMsgValueNotComputed = 4248;
// %s, %s, %s, %s, %s: the parameter, the one whose check failed, its text,
// the parameter again, its type
inline constexpr int kMsgReadValueNotComputed = 4156;
inline constexpr int kMsgArithmeticOutOfScale = 4249;
// A plan that logged an error of its own and then failed with a text that
// names no cause: %s: the text it failed with.
inline constexpr int kMsgFailedAfterLoggedError = 4188;
inline constexpr int kMsgBuiltinOutsideEngine = 5770;
inline constexpr int kMsgParameterNotCompiled = 5773;
inline constexpr int kMsgSavedTextDropped = 5774;
inline constexpr int kMsgPlanMacroCycle = 5793;
inline constexpr int kMsgPlanMacroNoPass = 5860;
inline constexpr int kMsgUserVariableReference = 1070;
inline constexpr int kMsgUserVariablesUnresolved = 1071;
inline constexpr int kMsgUserVariableNotExpression = 5772;
inline constexpr int kMsgStockModelToolAxisMismatch = 1217;
inline constexpr int kMsgMacroTextDefines = 5996;
inline constexpr int kMsgPlanOfPlansCycleNamed = 5997;
inline constexpr int kMsgPlanOfPlansCycle = 5998;
// %d, %s, %s, %s, %d: the id, the catalogue, its file, the ids it holds, the id
inline constexpr int kMsgCatalogueToolMissing = 5938;
// %d, %s, %s, %s: the id, the catalogue, the project's catalogue file, why it cannot be read
inline constexpr int kMsgCatalogueUnreadable = 4104;
// %d, %s, %s, %s: the id, the catalogue, the project's catalogue file, the
// folder a relative path is read from
inline constexpr int kMsgCatalogueFileMissing = 4217;
// %d, %s, %s, %s, %s, %s, %s: the id, the catalogue, its file, the tool's
// diameter and corner radius, the plan's
inline constexpr int kMsgCatalogueToolSizesDiffer = 4130;
// %d, %s, %s, %s: the id, the catalogue named, the project's catalogue file,
// the catalogue that file holds
inline constexpr int kMsgCatalogueNameUnknown = 4173;

// The texts of these ids, registered at load.
std::span<const SMessageText> FrameworkMessageTexts();

#pragma once
#include "Core/MessageBlock.h"

// Ids of the built-in library's own messages in the library's string table.
inline constexpr int kMsgBuiltinNotAvailable = 4050;
inline constexpr int kMsgCodeNotOneExpression = 4051;
// The reasons "CreatePlan" gives for a plan it cannot make.
inline constexpr int kMsgCreatePlanNoType = 4052;              // %d: the number
inline constexpr int kMsgCreatePlanNotPlanKind = 4053;         // %d, %s: type, name
inline constexpr int kMsgCreatePlanInputsUnpaired = 4054;      // %d, %d: names, entities
inline constexpr int kMsgCreatePlanParametersUnpaired = 4055;  // %d, %d: names, texts
inline constexpr int kMsgCreatePlanNoDialog = 4056;            // %d, %s: kind, name
inline constexpr int kMsgCreatePlanNotBuilt = 4057;            // %d, %s: kind, name
inline constexpr int kMsgCreatePlanNoDatabase = 4058;
inline constexpr int kMsgCreatePlanFailed = 4059;  // %d, %s, %s: kind, name, why
// A parameter name the plan's kind does not have, with the nearest it has.
inline constexpr int kMsgCreatePlanUnknownParameter = 4060;          // %d, %s, %s, %s
inline constexpr int kMsgCreatePlanUnknownParameterNoneNear = 4083;  // %d, %s, %s
// An input name the plan's kind does not have, with the nearest it has.
inline constexpr int kMsgCreatePlanUnknownInput = 4085;          // %d, %s, %s, %s
inline constexpr int kMsgCreatePlanUnknownInputNoneNear = 4086;  // %d, %s, %s
// As the four above, for a plan the macro gives a label: %s, %d, %s, %s[, %s].
inline constexpr int kMsgCreatePlanLabelledUnknownParameter = 5947;
inline constexpr int kMsgCreatePlanLabelledUnknownParameterNoneNear = 5948;
inline constexpr int kMsgCreatePlanLabelledUnknownInput = 5949;
inline constexpr int kMsgCreatePlanLabelledUnknownInputNoneNear = 5952;
// A parameter's text that is not one expression, with the parameter named.
inline constexpr int kMsgCreatePlanTextNotOneExpression = 4084;  // %s, %d, %s, %s
// A parameter named twice: its name, the kind, the first text and the later.
inline constexpr int kMsgCreatePlanParameterTwice = 4091;  // %s, %d, %s, %s, %s
// The prompt for a number outside a range, with the minimum as "%1" and the
// maximum as "%2".
inline constexpr int kMsgNumberOutOfRange = 61715;
// A number prompt ("%1") followed by the parameter it refuses ("%2") and the
// parameter's value ("%3").
inline constexpr int kMsgCheckedParameterNamed = 4353;
// A range whose low end lies above its high end: no number passes it.
inline constexpr int kMsgRangeHasNoNumber = 4356;

// The texts of these ids, registered at load.
std::span<const SMessageText> BuiltinMessageTexts();

#pragma once
#include "Core/MessageBlock.h"

// Ids of the macro language's messages in the library's string table. The
// run-time error text (4042) is a core message: see Core/Messages.h.
inline constexpr int kMsgBadIncludeFilename = 4003;
inline constexpr int kMsgIntegerTooLarge = 4004;
inline constexpr int kMsgEndOfFileInComment = 4005;  // %d: the line the comment opens on
inline constexpr int kMsgCannotOpenFile = 4006;
inline constexpr int kMsgIncludeAlreadyOpen = 4007;
inline constexpr int kMsgIncludeOpenFailed = 4008;  // %s, %s: the name written, the file found
inline constexpr int kMsgTypeWordConstant = 4009;
inline constexpr int kMsgTypeWordSinglet = 4010;
inline constexpr int kMsgTypeWordSorted = 4011;
inline constexpr int kMsgTypeNameUnknown = 4012;
inline constexpr int kMsgTypeNameInt = 4013;
inline constexpr int kMsgTypeNameReal = 4014;
inline constexpr int kMsgTypeNameEntity = 4015;
inline constexpr int kMsgTypeNameString = 4016;
inline constexpr int kMsgTypeNameBool = 4017;
inline constexpr int kMsgTypeNameVoid = 4018;
inline constexpr int kMsgFunctionNotCompiled = 4019;
inline constexpr int kMsgRedefinition = 4020;
inline constexpr int kMsgTypeNamePoint = 4021;
inline constexpr int kMsgTypeWordReference = 4022;
inline constexpr int kMsgSymbolKindUnknown = 4023;
inline constexpr int kMsgSymbolKindLocal = 4024;
inline constexpr int kMsgSymbolKindGlobal = 4025;
inline constexpr int kMsgSymbolKindPrototype = 4026;
inline constexpr int kMsgSymbolKindFunction = 4027;
inline constexpr int kMsgRealToInt = 4028;
inline constexpr int kMsgWarningLine = 4030;
inline constexpr int kMsgErrorLine = 4031;
inline constexpr int kMsgSystemPrototypeFailed = 4032;
inline constexpr int kMsgPrototypeMismatch = 4033;
inline constexpr int kMsgLValueConst = 4034;
inline constexpr int kMsgCannotConvert = 4035;
inline constexpr int kMsgRhsNotSinglet = 4036;
inline constexpr int kMsgLhsNotSinglet = 4037;
inline constexpr int kMsgInvalidExpressionType = 4038;
inline constexpr int kMsgInvalidBinaryOperationType = 4039;
inline constexpr int kMsgIdentifierNotDefined = 4040;
inline constexpr int kMsgRValueIsList = 4041;
inline constexpr int kMsgInvalidEscape = 4043;
inline constexpr int kMsgNoNativeHandler = 4044;
inline constexpr int kMsgRunFunctionMissing = 4047;    // %s, %s, %s: the file, the function twice
inline constexpr int kMsgRunFunctionSignature = 4048;  // %s, %s: the function twice
// %s, %d, %s, %s, %s, %d: the function, its parameter count, its declaration
// (type, name, parameters), the call's argument count
inline constexpr int kMsgWrongArgumentCount = 4049;
inline constexpr int kMsgCallsTooDeep = 4090;  // %d, %s: the depth, the function
// %d, %s, %s, %s, %s: the argument's number, the function, the parameter's
// name and type, the type given
inline constexpr int kMsgArgumentType = 4094;
// %s, %s, %s: the list's type, the value's type, the list's type, as declared
inline constexpr int kMsgListWhereOneValue = 4289;
// %s, %s: the name written, the folders looked in
inline constexpr int kMsgIncludeNotFound = 4096;
inline constexpr int kMsgDivisionByZero = 4097;
inline constexpr int kMsgModulusByZero = 4098;
inline constexpr int kMsgVariableHoldsNoValue = 4099;  // %s: the variable
// %s, %s: the name never declared, the declared name nearest it
inline constexpr int kMsgUndeclaredNameNear = 4164;
inline constexpr int kMsgUndeclaredNameNoneNear = 4165;  // %s: the name never declared
inline constexpr int kMsgUnterminatedString = 4180;      // %d: the line the string opens on
inline constexpr int kMsgEndOfFileInBlock = 4181;        // %d: the line of the unclosed {

// The texts of these ids, registered at load.
std::span<const SMessageText> MacroMessageTexts();

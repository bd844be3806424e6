/*
 * Holds the wording of the macro language's messages in one constant table, each text paired with
 * its id, and hands the table out as a read-only view. Code that reports a problem names an id and
 * supplies the values, so wording can change here without touching the callers. The lexer builds a
 * report in two steps: MessageText makes the inner text from an id and its values, then
 * ReportError or ReportWarning passes that text with the source name and line to
 * FormatMacroMessageLine under kMsgErrorLine or kMsgWarningLine. Nothing here changes at run time,
 * so no call order is needed.
 */
#include "Macro/MacroMessages.h"

namespace {
// The placeholders are a contract with the callers: their number, order and kind must match the
// values passed, so %s takes a C string and %d an int. kMsgWrongArgumentCount, for one, needs
// string, int, three strings, int. Some texts also repeat rules of the lexer and must change with
// them: Number() rejects values above 2147483647, so 2147483648 gives "Integer constant 2147483648
// is too large (at most 2147483647).", and kMsgInvalidEscape lists the escapes StringLiteral()
// accepts. Adjacent literals join without a separator, so a piece that breaks between words keeps
// its trailing space. A doubled backslash prints as one.
const SMessageText kMacroMessages[] = {
    {kMsgBadIncludeFilename, "Bad include filename."},
    {kMsgIntegerTooLarge, "Integer constant %s is too large (at most 2147483647)."},
    {kMsgEndOfFileInComment, "End of file found in comment: the comment opened with /* on line %d "
                             "has no */. Close it with */ where it should end."},
    {kMsgCannotOpenFile, "Cannot open the file %s: %s."},
    {kMsgIncludeAlreadyOpen, "Include file %s already open. A file includes itself, directly or "
                             "through another, and the include is passed over: remove it."},
    {kMsgIncludeOpenFailed, "Failed to open include file %s. The file %s is empty or cannot be "
                            "read: give it its text and read rights, or remove the include."},
    {kMsgIncludeNotFound, "Failed to open include file %s. No file of that name is in the folders "
                          "includes are looked for in, %s: check its name, or move the file into "
                          "one of those folders."},
    {kMsgTypeWordConstant, "constant"},
    {kMsgTypeWordSinglet, "singlet"},
    {kMsgTypeWordSorted, "sorted"},
    {kMsgTypeNameUnknown, "unknown_type"},
    {kMsgTypeNameInt, "int"},
    {kMsgTypeNameReal, "real"},
    {kMsgTypeNameEntity, "entity"},
    {kMsgTypeNameString, "string"},
    {kMsgTypeNameBool, "bool"},
    {kMsgTypeNameVoid, "void"},
    {kMsgFunctionNotCompiled, "Function %s could not be compiled."},
    {kMsgRedefinition, "%s - Redefinition of identifier."},
    {kMsgTypeNamePoint, "point"},
    {kMsgTypeWordReference, "reference"},
    {kMsgSymbolKindUnknown, "Unknown Symbol Type"},
    {kMsgSymbolKindLocal, "Local Variable"},
    {kMsgSymbolKindGlobal, "Global Variable"},
    {kMsgSymbolKindPrototype, "Function Prototype"},
    {kMsgSymbolKindFunction, "Function"},
    {kMsgRealToInt, "Conversion from real to int. Possible loss of data."},
    {kMsgWarningLine, "%s(%d): warning: %s"},
    {kMsgErrorLine, "%s(%d): error: %s"},
    {kMsgSystemPrototypeFailed, "Failed to load system function prototype. (%s)"},
    {kMsgPrototypeMismatch, "%s - function prototype mismatch."},
    {kMsgLValueConst, "l-value is const."},
    {kMsgCannotConvert, "cannot convert from %s to %s"},
    {kMsgRhsNotSinglet, "RHS in condition operation must be singlet."},
    {kMsgLhsNotSinglet, "LHS in expression must be singlet."},
    {kMsgInvalidExpressionType, "invalid type for expression."},
    {kMsgInvalidBinaryOperationType, "invalid type for binary operation"},
    {kMsgIdentifierNotDefined, "%s - identifier not defined"},
    {kMsgRValueIsList, "r-value is list."},
    {kMsgInvalidEscape, "Invalid escape character. \\%s is none a string knows: it knows \\n, "
                        "\\r, \\t, \\\" and \\\\. Write \\\\ for a backslash, or / between the "
                        "folders of a path."},
    {kMsgDivisionByZero, "Division by zero: the value right of / is 0. Give the divisor another "
                         "value, or test it before the division."},
    {kMsgModulusByZero, "Modulus by zero: the divisor of the remainder is 0. Give it another "
                        "value, or test it before taking the remainder."},
    {kMsgVariableHoldsNoValue, "The variable \"%s\" is read before it holds a value. Give it "
                               "one before this line, in its declaration or by an assignment."},
    {kMsgUndeclaredNameNear, "%s is no variable, built-in or function known at this line. Did you "
                             "mean \"%s\"?"},
    {kMsgUnterminatedString,
     "The string opened with \" on line %d has no closing \" on its line: a string ends on "
     "the line it starts, and the rest of the line was read as if it were no string. Close it "
     "with \" where it should end (\\\" for a quote inside it, \\n for a line break)."},
    {kMsgEndOfFileInBlock,
     "The text ended inside a block: the { on line %d has no } to close it, or a block inside "
     "it has none. Close each block with } where it ends."},
    {kMsgUndeclaredNameNoneNear,
     "%s is no variable, built-in or function known at this line: declare the variable before "
     "its use, or define the function, or its prototype, above the call."},
    {kMsgNoNativeHandler, "This built-in function has no native handler yet."},
    {kMsgWrongArgumentCount, "%s takes %d arguments, as %s %s(%s), and this call gives it %d. Give "
                             "one for each parameter, in that order."},
    {kMsgArgumentType, "Argument %d of %s, %s, is of type %s, and the call gives it one of type "
                       "%s. Give a value of the parameter's type."},
    {kMsgListWhereOneValue,
     "A list (%s) stands where one value (%s) is wanted. Take the element meant, as "
     "GetSinglet(list, 0) takes the first, or declare what receives it as %s."},
    {kMsgCallsTooDeep, "The calls go %d deep on calling %s: a function calls itself, directly or "
                       "through others, without end. Give it a case that returns without the "
                       "call."},
    {kMsgRunFunctionMissing, "The macro file %s defines no function \"%s\", which the host calls "
                             "to run it. Define it as entityList %s(const entity& ekBoundaryPlan, "
                             "const entityList& elSelectedPlans)."},
    {kMsgRunFunctionSignature, "The function \"%s\" takes other arguments or returns another type "
                               "than the host passes and takes back. Declare it as entityList "
                               "%s(const entity& ekBoundaryPlan, const entityList& "
                               "elSelectedPlans)."},
};

}  // namespace

// The only way to the table from outside, since the unnamed namespace gives the array internal
// linkage. The caller gets entries that pair id and text, and can read but not alter them through
// the span.
std::span<const SMessageText> MacroMessageTexts()
{
    // The span takes its length from the array type, so a new entry is included without a count to
    // update. It refers to the array and copies nothing; the array has static storage duration, so
    // the view stays valid after the return.
    return kMacroMessages;
}

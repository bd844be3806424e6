/*
 * Turns packed type words into CMacroType values and renders those values as text. Decoding and
 * the message description walk the same two name tables, so a code or flag needs a row there to be
 * recognised. Source text and list letters come instead from arrays indexed directly by the code.
 */
#include "Macro/MacroType.h"

#include <iterator>

#include "Core/MessageTable.h"
#include "Macro/MacroMessages.h"

namespace {
struct STypeName
{
    std::uint32_t code;
    int messageId;
};

struct SFlagName
{
    std::uint32_t bit;
    int messageId;
};

const STypeName kTypeNames[] = {
    {MACRO_TYPE_UNKNOWN, kMsgTypeNameUnknown}, {MACRO_TYPE_VOID, kMsgTypeNameVoid},
    {MACRO_TYPE_BOOL, kMsgTypeNameBool},       {MACRO_TYPE_INT, kMsgTypeNameInt},
    {MACRO_TYPE_REAL, kMsgTypeNameReal},       {MACRO_TYPE_ENTITY, kMsgTypeNameEntity},
    {MACRO_TYPE_STRING, kMsgTypeNameString},   {MACRO_TYPE_POINT, kMsgTypeNamePoint},
};

// The first row matches no flag; it keeps the walk in the table's own order.
const SFlagName kFlagNames[] = {
    {0, 0},
    {MACRO_FLAG_CONST, kMsgTypeWordConstant},
    {MACRO_FLAG_SINGLET, kMsgTypeWordSinglet},
    {MACRO_FLAG_SORTED, kMsgTypeWordSorted},
    {MACRO_FLAG_REFERENCE, kMsgTypeWordReference},
};

// The position is the type code, so the order must match the codes; the unknown type has no
// keyword.
const char* const kTypeKeywords[] = {"", "void", "bool", "int", "real", "entity", "string", "point"};
}  // namespace

CMacroType DecodeTypeWord(std::uint32_t word)
{
    // Starts as the unknown type without flags, which is what a code with no row keeps.
    CMacroType type;
    const std::uint32_t code = word & kTypeWordCodeMask;
    for (const STypeName& row : kTypeNames)
        if (code == row.code)
            type.code = row.code;
    std::uint32_t flags = word >> kTypeWordFlagShift;
    for (const SFlagName& row : kFlagNames)
        if ((flags & row.bit) != 0) {
            type.flags |= row.bit;
            flags &= ~row.bit;
        }
    return type;
}

CString GetTypeDescription(const CMacroType& type)
{
    CString text;
    for (const SFlagName& row : kFlagNames)
        if (type.Has(row.bit)) {
            text += MessageText(row.messageId);
            text += ' ';
        }
    for (const STypeName& row : kTypeNames)
        if (type.code == row.code)
            text += MessageText(row.messageId);
    return text;
}

CString GetTypeSourceText(const CMacroType& type)
{
    CString text;
    if (type.Has(MACRO_FLAG_CONST))
        text += "const ";
    if (type.Has(MACRO_FLAG_SORTED))
        text += "sorted ";
    if (type.code < std::size(kTypeKeywords))
        text += kTypeKeywords[type.code];
    // A list is what the absence of the flag means: a string type with only the const flag reads
    // "const stringList".
    if (!type.Has(MACRO_FLAG_SINGLET))
        text += "List";
    if (type.Has(MACRO_FLAG_REFERENCE))
        text += "&";
    return text;
}

CString GetTypeLetter(std::uint32_t code)
{
    static const char* const kLetters[] = {"", "", "b", "i", "r", "e", "s", "p"};
    // The bound check keeps a code past the last letter, such as 8, from reading outside the
    // array.
    return code < std::size(kLetters) ? kLetters[code] : "";
}

#pragma once
#include <cstdint>

#include "Core/MacroTypeNumber.h"
#include "Platform/CString.h"

// Base types of the macro language, under the names the language's own code
// uses. The same number is the kind of the value list that holds a value of
// the type, so a list names its own type.
inline constexpr std::uint32_t MACRO_TYPE_UNKNOWN = kUnknownType;
inline constexpr std::uint32_t MACRO_TYPE_VOID = kVoidType;
inline constexpr std::uint32_t MACRO_TYPE_BOOL = kBoolType;
inline constexpr std::uint32_t MACRO_TYPE_INT = kIntType;
inline constexpr std::uint32_t MACRO_TYPE_REAL = kRealType;
inline constexpr std::uint32_t MACRO_TYPE_ENTITY = kEntityType;
inline constexpr std::uint32_t MACRO_TYPE_STRING = kStringType;
inline constexpr std::uint32_t MACRO_TYPE_POINT = kPointType;

// Type flags. A singlet holds exactly one element; without it a type is a list.
inline constexpr std::uint32_t MACRO_FLAG_CONST = kConstantQualifier;
inline constexpr std::uint32_t MACRO_FLAG_SINGLET = kSingletQualifier;
inline constexpr std::uint32_t MACRO_FLAG_SORTED = kSortedQualifier;
inline constexpr std::uint32_t MACRO_FLAG_REFERENCE = kReferenceQualifier;

// A macro type: flags and base-type code, compared field by field. Embedded by
// value in symbols and syntax-tree nodes.
struct CMacroType
{
    std::uint32_t flags = 0;
    std::uint32_t code = MACRO_TYPE_UNKNOWN;

    bool Has(std::uint32_t flag) const { return (flags & flag) != 0; }
    friend bool operator==(const CMacroType&, const CMacroType&) = default;
};

// The parser carries a type as one word: the code in the low 24 bits, the flags
// in the high 8 bits.
inline constexpr int kTypeWordFlagShift = 24;
inline constexpr std::uint32_t kTypeWordCodeMask = 0xFFFFFF;

constexpr std::uint32_t MakeTypeWord(std::uint32_t flags, std::uint32_t code)
{
    return (flags << kTypeWordFlagShift) | (code & kTypeWordCodeMask);
}

// Codes outside 0-7 and unknown flag bits are dropped.
CMacroType DecodeTypeWord(std::uint32_t word);

// The type as messages name it: its flag words, each followed by a blank, then
// its type name ("constant singlet int").
CString GetTypeDescription(const CMacroType& type);

// The type as declarations write it ("const real&", "sorted intList").
CString GetTypeSourceText(const CMacroType& type);

// The letter of a base type in list literals ("i" for int); empty for codes
// without a list.
CString GetTypeLetter(std::uint32_t code);

#pragma once
#include <cstdint>

// The type numbers of the macro language; 2 to 7 are also the kinds of the
// value lists.
enum MacroTypeNumber : std::uint32_t
{
    kUnknownType = 0,
    kVoidType = 1,
    kBoolType = 2,
    kIntType = 3,
    kRealType = 4,
    kEntityType = 5,
    kStringType = 6,
    kPointType = 7,
};

// Qualifiers of a macro type, combined as bits.
enum MacroTypeQualifier : std::uint32_t
{
    kConstantQualifier = 1,
    kSingletQualifier = 2,
    kSortedQualifier = 4,
    kReferenceQualifier = 8,
};

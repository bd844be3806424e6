#pragma once
#include <cstdint>

#include "Core/NumberText.h"
#include "plans/Framework/ParameterCall.h"
#include "plans/Framework/PlanBase.h"
#include "plans/Framework/PlanWords.h"

// Pieces that the strategy groups join into their texts.

// The parameter's call: its name followed by "()".
inline CString ParamCall(std::int32_t id)
{
    return MakeParameterCall(id);
}

// A real as the groups write a number default.
inline CString RealText(double value)
{
    return FormatParameterReal(value);
}

inline const CString& UndocumentedHelp()
{
    return PlanWords().undocumentedParameter;
}

// "DDV_MinDistanceEx(%1, 0)": above 0.
inline CString AboveZero()
{
    return MakeDistanceValidationValue(kMinDistanceEx, 0);
}

// "DDV_MinDistance(%1, 0)": 0 or more.
inline CString AtLeastZero()
{
    return MakeDistanceValidationValue(kMinDistance, 0);
}

// -1 for "off", else above 0.
inline const char* const kOffOrPositive = "((%1 == -1.0) || (%1 > 0.0))";

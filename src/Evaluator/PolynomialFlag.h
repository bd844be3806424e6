#pragma once
#include "Platform/CString.h"

// Whether the originating system is one known to write B-splines as
// polynomial whose weights are not all equal: then the weights win.
bool IsPolynomialFlagUnreliable(const CString& sourceSystem, const CString& sourceTranslator);

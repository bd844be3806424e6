#include "Evaluator/PolynomialFlag.h"

#include <array>
#include <utility>

bool IsPolynomialFlagUnreliable(const CString& sourceSystem, const CString& sourceTranslator)
{
    // Compared exactly, case and all.
    static const std::array<std::pair<CString, CString>, 4> kUnreliable = {{
        {"Unigraphics Version 10.2", "UG/IGES Version 10.3.3"},
        {"Unigraphics Version 15.0", "UG/IGES Version 15.0"},
        {"Unigraphics Version 16.0", "UG/IGES Version 16.0"},
        {"DRUMVALE PELMAR5 REV 5.0 GRAPHIC SYSTEM", "DV Translator Products, Revision 1.1.3 PATCH"},
    }};
    for (const auto& [system, translator] : kUnreliable)
        if (sourceSystem == system && sourceTranslator == translator)
            return true;
    return false;
}

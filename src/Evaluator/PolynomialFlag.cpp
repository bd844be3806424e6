#include "Evaluator/PolynomialFlag.h"

#include <initializer_list>
#include <string_view>
#include <utility>

namespace {
using SPair = std::pair<std::string_view, std::string_view>;

bool IsOneOf(const CString& system, const CString& preprocessor, std::initializer_list<SPair> pairs)
{
    for (const auto& [knownSystem, knownPreprocessor] : pairs)
        if (system == knownSystem && preprocessor == knownPreprocessor)
            return true;
    return false;
}

bool BeginsWith(const CString& text, std::string_view start)
{
    return std::string_view(text).starts_with(start);
}

bool BeginsWithAny(const CString& text, std::initializer_list<std::string_view> starts)
{
    for (const std::string_view start : starts)
        if (BeginsWith(text, start))
            return true;
    return false;
}

bool Contains(const CString& text, std::string_view part)
{
    return text.find(part) != CString::npos;
}
}  // namespace

bool IsCompositeOrderSystem(const CString& system, const CString& preprocessor)
{
    return IsOneOf(system, preprocessor,
                   {{"STRIM100 CFAO 3D Version 6.3.0", "Interface IGES Version 6.3.0"},
                    {"Drumvale Pelmar5 REV 5.3 GRAPHIC SYSTEM",
                     "DV Translators IGES/VDA Revision 2.1, STEP Revision 1.2"}});
}

bool IsCompositeOrientationSystem(const CString& system, const CString& preprocessor)
{
    if (system == "ITI ACIS/IGES TRANSLATOR" ||
        system == "Veldra by Osterlind Systems Corporation" || system == "Veldra-Series Rel. 12" ||
        system == "KLV.CAM")
        return true;
    if (BeginsWithAny(system,
                      {"ACIS", "acis", "AutoCAD", "AutoDesk Inventor ", "Drumvale Pelmar5 REV ",
                       "Drumvale PelmarStation REV ",
                       "CAMAX Manufacturing Technologies; SmartCAM; CAM Connection Version ",
                       "IBM CATIA IGES - CATIA ", "EUCLID STYLER ", "I-DEAS ", "Parasolid(",
                       "SolidWorks ", "STRIM100 ", "Unigraphics ", "Ashlar Vellum "}))
        return true;
    if (BeginsWith(system, "PS-Exchange ") && Contains(system, " by Delcam plc"))
        return true;
    return BeginsWith(preprocessor, "I-DEAS ");
}

bool IsRationalWeightsSystem(const CString& system, const CString& preprocessor)
{
    return IsOneOf(system, preprocessor,
                   {{"Unigraphics Version 10.2", "UG/IGES Version 10.3.3"},
                    {"Unigraphics Version 15.0", "UG/IGES Version 15.0"},
                    {"Unigraphics Version 16.0", "UG/IGES Version 16.0"},
                    {"Drumvale Pelmar5 REV 5.0 GRAPHIC SYSTEM",
                     "DV Translator Products, Revision 1.1.3 PATCH"}});
}

bool IsArcFromZeroSystem(const CString& system, const CString&)
{
    return BeginsWithAny(system, {"SolidWorks ", "Parasolid"});
}

bool IsLongDateSystem(const CString& system, const CString& preprocessor)
{
    return IsOneOf(system, preprocessor,
                   {{"FastSURF98", "IGES 5.1"}, {"Solids98", "IGES 5.1"}, {"VARIMETRIX", "1.0"}});
}

bool IsSplineEndSystem(const CString& system, const CString& preprocessor)
{
    if (IsOneOf(system, preprocessor,
                {{"prt/Cimatron V10.02", "Cimatron IGES (V5.3) Convertor V5.0.6.39"},
                 {"prt/Cimatron V11.00", "Cimatron IGES (V5.3) Convertor V5.0.6.20"},
                 {"KLV.CAM", "VERSION 10.3-18"}}))
        return true;
    return Contains(system, "CADETT") || Contains(system, "TOGO-CAD") ||
           BeginsWithAny(system, {"FASTSURF", "Unigraphics II "});
}

bool IsTrimmedSurfaceExtraSystem(const CString& system, const CString& preprocessor)
{
    return IsOneOf(system, preprocessor, {{"SABRE 5000 version 12.9", "IGES 12.9"}});
}

bool IsBSplineSurfaceExtraSystem(const CString& system, const CString& preprocessor)
{
    return IsOneOf(system, preprocessor, {{"SATIS", "IGES REV 5.0"}});
}

bool IsCopiousDataExtraSystem(const CString& system, const CString& preprocessor)
{
    return IsOneOf(system, preprocessor,
                   {{"KLV.CAM", "VERSION 8.60"}, {"LICOM-APS 1.0", "IGESOUT 2.0"}});
}

bool UsesNormalisedDirectrix(const CString& system, const CString& preprocessor)
{
    return !(BeginsWith(system, "prt/Cimatron V") && BeginsWith(preprocessor, "Cimatron IGES ("));
}

bool IsBoundaryOrientationSystem(const CString& system, const CString&)
{
    return BeginsWith(system, "Veldra-Series ");
}

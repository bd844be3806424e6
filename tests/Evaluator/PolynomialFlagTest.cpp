/*
 * Checks the predicates that recognise originating systems by their system and preprocessor
 * strings, using one table of cases run by a single loop. Each row names a predicate, gives its
 * two strings and states the expected answer. Rows for the same predicate often differ in one
 * detail, which pins down how strict the match is.
 */
#include "Evaluator/PolynomialFlag.h"

#include <gtest/gtest.h>

namespace {

using SystemTest = bool (*)(const CString&, const CString&);

// Near misses matter as much as hits. A lower-case first letter turns a CompositeOrientation match
// into false, one trailing space does the same for RationalWeights, and LongDate accepts
// preprocessor "1.0" but not "1.1". A looser comparison would fail these rows.
TEST(OriginatingSystemTests, EachTestOverItsEdgeCases)
{
    const struct
    {
        // Only labels the row in failure output; the function pointer beside it decides what is
        // run, so keep the two in step.
        const char* test;
        // All predicates share this signature, which is what lets one table hold them. One that
        // ignores the preprocessor still receives it.
        SystemTest function;
        const char* system;
        const char* preprocessor;
        bool expected;
    } cases[] = {
        {"CompositeOrientation", IsCompositeOrientationSystem, "SolidWorks 2001", "", true},
        {"CompositeOrientation", IsCompositeOrientationSystem, "solidworks 2001", "", false},
        {"CompositeOrientation", IsCompositeOrientationSystem, "PS-Exchange 3 by Delcam plc", "",
         true},
        {"CompositeOrientation", IsCompositeOrientationSystem, "PS-Exchange 3", "", false},
        {"CompositeOrientation", IsCompositeOrientationSystem, "X", "I-DEAS 9", true},
        {"CompositeOrientation", IsCompositeOrientationSystem, "Veldra-Series Rel. 12", "", true},
        {"CompositeOrientation", IsCompositeOrientationSystem, "", "", false},
        {"ArcFromZero", IsArcFromZeroSystem, "SolidWorks 2001", "", true},
        {"ArcFromZero", IsArcFromZeroSystem, "solidworks 2001", "", false},
        {"ArcFromZero", IsArcFromZeroSystem, "Parasolid", "", true},
        {"RationalWeights", IsRationalWeightsSystem, "Unigraphics Version 15.0",
         "UG/IGES Version 15.0", true},
        {"RationalWeights", IsRationalWeightsSystem, "Unigraphics Version 15.0",
         "UG/IGES Version 15.0 ", false},
        {"RationalWeights", IsRationalWeightsSystem, "Drumvale Pelmar5 REV 5.0 GRAPHIC SYSTEM",
         "DV Translator Products, Revision 1.1.3 PATCH", true},
        {"CompositeOrder", IsCompositeOrderSystem, "STRIM100 CFAO 3D Version 6.3.0",
         "Interface IGES Version 6.3.0", true},
        {"CompositeOrder", IsCompositeOrderSystem, "STRIM100 CFAO 3D Version 6.3.0", "", false},
        {"LongDate", IsLongDateSystem, "VARIMETRIX", "1.0", true},
        {"LongDate", IsLongDateSystem, "VARIMETRIX", "1.1", false},
        {"SplineEnd", IsSplineEndSystem, "my CADETT 2", "", true},
        {"SplineEnd", IsSplineEndSystem, "Unigraphics II 9", "", true},
        {"SplineEnd", IsSplineEndSystem, "KLV.CAM", "VERSION 10.3-18", true},
        {"SplineEnd", IsSplineEndSystem, "KLV.CAM", "", false},
        {"TrimmedSurfaceExtra", IsTrimmedSurfaceExtraSystem, "SABRE 5000 version 12.9", "IGES 12.9",
         true},
        {"BSplineSurfaceExtra", IsBSplineSurfaceExtraSystem, "SATIS", "IGES REV 5.0", true},
        {"BSplineSurfaceExtra", IsBSplineSurfaceExtraSystem, "SATIS ", "IGES REV 5.0", false},
        {"CopiousDataExtra", IsCopiousDataExtraSystem, "LICOM-APS 1.0", "IGESOUT 2.0", true},
        {"CopiousDataExtra", IsCopiousDataExtraSystem, "", "", false},
        {"NormalisedDirectrix", UsesNormalisedDirectrix, "", "", true},
        {"NormalisedDirectrix", UsesNormalisedDirectrix, "prt/Cimatron V11.00",
         "Cimatron IGES (V5.3)", false},
        {"NormalisedDirectrix", UsesNormalisedDirectrix, "prt/Cimatron V11.00", "IGES", true},
        {"BoundaryOrientation", IsBoundaryOrientationSystem, "Veldra-Series Rel. 12", "", true},
        {"BoundaryOrientation", IsBoundaryOrientationSystem, "", "", false},
    };
    for (const auto& c : cases) {
        // Without the trace a failure would point at the same line for every row. The scope ends
        // with each pass, so a message carries just its own row.
        SCOPED_TRACE(std::string(c.test) + " \"" + c.system + "\" \"" + c.preprocessor + "\"");
        // EXPECT lets the loop go on after a mismatch, so one run reports every failing row. The
        // literals are converted to CString for each call.
        EXPECT_EQ(c.function(c.system, c.preprocessor), c.expected);
    }
}

}  // namespace

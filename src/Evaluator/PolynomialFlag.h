#pragma once
#include "Platform/CString.h"

// The originating-system tests: whether a file whose Global section names
// this system and preprocessor comes from a system known to depart from
// the IGES specification in one way. Exact, case-sensitive comparisons of
// the texts as stored; each answers true where its correction applies.

// Composite curves of more than two constituents may be reordered to chain.
bool IsCompositeOrderSystem(const CString& system, const CString& preprocessor);
// Composite curve constituents take their directions from their end points.
bool IsCompositeOrientationSystem(const CString& system, const CString& preprocessor);
// B-splines flagged polynomial whose weights differ are rational after all.
bool IsRationalWeightsSystem(const CString& system, const CString& preprocessor);
// Circular arcs run from 0 to the sweep angle.
bool IsArcFromZeroSystem(const CString& system, const CString& preprocessor);
// Global date strings are one character longer than their count.
bool IsLongDateSystem(const CString& system, const CString& preprocessor);
// A parametric spline's end is taken from its last cubic.
bool IsSplineEndSystem(const CString& system, const CString& preprocessor);
// Trimmed surfaces carry one more integer after their inner boundaries.
bool IsTrimmedSurfaceExtraSystem(const CString& system, const CString& preprocessor);
// Rational B-spline surfaces carry three more reals after their range.
bool IsBSplineSurfaceExtraSystem(const CString& system, const CString& preprocessor);
// Copious data carries more reals after its points.
bool IsCopiousDataExtraSystem(const CString& system, const CString& preprocessor);
// Tabulated cylinders run their first parameter from 0 to 1.
bool UsesNormalisedDirectrix(const CString& system, const CString& preprocessor);
// Boundary loops' parameter-space points are not to be trusted.
bool IsBoundaryOrientationSystem(const CString& system, const CString& preprocessor);

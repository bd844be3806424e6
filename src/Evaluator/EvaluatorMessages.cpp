/*
 * Holds the wording of the geometry evaluators' messages as printf-style formats keyed by message
 * id, and hands the whole table out as one read-only view.
 */
#include "Evaluator/EvaluatorMessages.h"

namespace {
// The conversions in a text fix the number, order and types of the arguments that go with its id:
// kMsgKnotsRepaired takes three integers and then a double, kMsgSurfaceHasNoGeometry a string.
// With 7, -0.5 and 0.0, kMsgCurveInvalidStart ends in "(-0.500000000000000). Correcting to
// 0.000000000000000." Neighbouring literals join with nothing between them, so a split text needs
// its space inside one of the quotes.
const SMessageText kEvaluatorMessages[] = {
    {kMsgNoEvaluatorForType, "Cannot create an evaluator for unknown entity type %d."},
    {kMsgSurfaceNonPositiveWeights,
     "Parameter record %d: rational b-spline surface has %d non-positive weight(s)."},
    {kMsgCurveNonPositiveWeights,
     "Parameter record %d: rational b-spline curve has %d non-positive weight(s)."},
    {kMsgCurveInvalidStart, "Parameter record %d: rational b-spline curve has invalid starting "
                            "parameter value (%.15lf). Correcting to "
                            "%.15lf."},
    {kMsgCurveInvalidEnd, "Parameter record %d: rational b-spline curve has invalid ending "
                          "parameter value (%.15lf). Correcting to "
                          "%.15lf."},
    {kMsgKnotSequenceDecreases, "Parameter record %d: rational b-spline knot sequence decreases."},
    {kMsgCurveTooFewKnots, "Parameter record %d: rational b-spline curve has too few knots."},
    {kMsgSurfaceInvalidStartU, "Parameter record %d: rational b-spline surface has invalid "
                               "starting parameter value (%.15lf) in U "
                               "direction. Correcting to %.15lf."},
    {kMsgSurfaceInvalidEndU, "Parameter record %d: rational b-spline surface has invalid ending "
                             "parameter value (%.15lf) in U "
                             "direction. Correcting to %.15lf."},
    {kMsgSurfaceInvalidStartV, "Parameter record %d: rational b-spline surface has invalid "
                               "starting parameter value (%.15lf) in V "
                               "direction. Correcting to %.15lf."},
    {kMsgSurfaceInvalidEndV, "Parameter record %d: rational b-spline surface has invalid ending "
                             "parameter value (%.15lf) in V "
                             "direction. Correcting to %.15lf."},
    {kMsgSurfaceHasNoGeometry,
     "Surface %s has no geometry.  It has been removed from the tessellation."},
    {kMsgKnotsRepaired,
     "Parameter record %d: rational b-spline knots %d to %d decrease and have been set to %.15lf."},
};

}  // namespace

std::span<const SMessageText> EvaluatorMessageTexts()
{
    // The view points straight at the static array and takes its length from it, so a new row
    // needs no count changed.
    return kEvaluatorMessages;
}

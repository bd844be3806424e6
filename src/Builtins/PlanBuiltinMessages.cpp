/*
 * Pairs the message ids of the plan, parameter and project built-ins with their English texts and
 * hands the pairs out as one read-only view. The table is private to this source file, so other
 * code reaches a text through its id and not through a variable. Nothing is formatted here:
 * placeholders stay in the texts for whoever reports a message to fill, so a text and the code
 * that supplies its values must change together. Most rows tell a user what is wrong with an
 * input, while the drilling cycle rows are plain labels.
 */
#include "Builtins/PlanBuiltinMessages.h"

namespace {
// Two placeholder styles occur and must not be mixed within a text. Numbered ones (%1, %2) pick a
// value by position, so the floor stock text can name %2 before %1. The printf kind (%s, %llu,
// %lld, %g) takes values in order and by type, so rewording must keep their sequence. Example of
// the numbered limits: side stock -2, floor stock 0 and corner radius 1 differ by 2, more than 1,
// so the advice is side at least -1, floor at most -1 or corner at least 2. Cycle labels end in a
// space that belongs to the text. Rows are not sorted by id.
const SMessageText kPlanBuiltinMessages[] = {
    {kMsgEnterSomeText, "Please enter some text."},
    {kMsgFileDoesNotExist, "%1 does not exist"},
    {kMsgNoFileName, "No filename entered"},
    {kMsgGougeProtectionWhenDrilling, "Gouge protection should be set when drilling to depth"},
    {kMsgPostProcessorNotInstalled,
     "Post processor \"%s\" is not installed. scripts/setup registers the example posts "
     "\"G-code\" and \"Five-axis\"; any other needs a PostProcessors section in the user "
     "settings."},
    {kMsgPostProcessorEntryFaulty,
     "Post processor \"%s\" has an entry in the settings, but %s. Correct the entry in the user "
     "settings: scripts/register-posts writes the example posts' entries, and leaves one of "
     "their names that is there as it stands."},
    {kMsgPostProcessorNearest, "A post of a name near it is set up: did you mean \"%s\"?"},
    {kMsgKPOSTPostProcessorNotInstalled,
     "Post processor \"%s\" is not installed: KPOST/ beside the program has no post of that "
     "name."},
    {kMsgFlatRadiusNegative, "Radius of flat area of tool is negative"},
    {kMsgNegativeThicknessTooLarge, "Negative thickness larger than cutter radius"},
    {kMsgSideStockBeyondCorner,
     "The side stock ToolThicknessXY (%1) is negative by more than the corner "
     "radius ToolCornerRadius (%2). Give a side stock of at least %3, or a cutter with a larger "
     "corner radius."},
    {kMsgFloorStockBeyondCorner,
     "The floor stock ToolThicknessZ (%1) is negative by more than the corner "
     "radius ToolCornerRadius (%2). Give a floor stock of at least %3, or a cutter with a larger "
     "corner radius."},
    {kMsgSideStockBelowFloorStock,
     "The side stock ToolThicknessXY (%1) is below the floor stock ToolThicknessZ (%2) by more "
     "than the corner radius ToolCornerRadius (%3). Give a side stock of at least %4, a floor "
     "stock of at most %5, or a cutter with a corner radius of at least %6."},
    {kMsgCornerTooLargeForDiameter,
     "The corner radius ToolCornerRadius (%1) is larger than the cutter's diameter "
     "ToolCutterDiameter (%2) allows. Give a corner radius of at most %3, or a diameter of at "
     "least %4."},
    {kMsgFloorStockBeyondFlat,
     "The floor stock ToolThicknessZ (%2) is above the side stock ToolThicknessXY (%1) by more "
     "than the radius of the cutter's flat tip (%3; a ball nose has none). Give a side stock of "
     "at least %4, or a floor stock of at most %5."},
    {kMsgBoundaryTooManyPoints,
     "Create2DBoundary: the boundary has %llu points, more than the %llu a boundary may hold. "
     "Split it into boundaries of fewer points, or give its curves with fewer points."},
    {kMsgBoundaryPointsNotPairs,
     "Create2DBoundary: the points list holds %llu values, and a boundary takes x, y pairs, one "
     "at least. Give each corner's x and y in turn."},
    {kMsgBoundaryPointsCoincide,
     "Create2DBoundary: all %llu points of the boundary lie at (%g, %g): it encloses nothing, "
     "and a plan bounded by it finds nothing inside. Give points apart, as a circle of a radius "
     "above 0."},
    {kMsgBoundaryCrossesItself,
     "Create2DBoundary: the boundary crosses itself: its side from point %llu to point %llu "
     "crosses its side from point %llu to point %llu at (%g, %g). It holds two lobes that meet "
     "there, as a bow-tie does, not the area its corners span, and the plans bounded by it "
     "machine the lobes as they are. Give the corners in turn around the area, so that no two "
     "sides cross; points are numbered from 0."},
    {kMsgBoundaryNoCodes,
     "Create2DBoundary: the codes list is empty. Give the index of each corner in turn, and the "
     "first again to close a loop."},
    {kMsgBoundaryCodeBeyondPoints,
     "Create2DBoundary: the code %lld names point %llu, and the boundary's %llu points are "
     "numbered from 0. Give codes that name its points."},
    {kMsgBoundaryValueNotFinite,
     "Create2DBoundary: value %llu of the points list is not a finite number a float holds. Give "
     "the corners' coordinates as finite numbers."},
    {kMsgHolderNotPairs, "Please enter a series of d, z values to define the tool holder"},
    {kMsgHolderFirstNotZero, "The first point on the tool holder must have a Z value of 0."},
    {kMsgHolderDiameterNotPositive,
     "Please make sure that all tool holder diameters are greater than 0"},
    {kMsgHolderHeightDecreases, "Please ensure that the tool holder Z values never decrease"},
    {kMsgHolderTooManyDiameters, "No more than two diameters are allowed for a single Z height."},
    {kMsgBodyNotPairs,
     "Shank Definition Validation: Please enter a series of diameter and height (d, z) values to "
     "define the body."},
    {kMsgBodyFirstNotZero, "Shank Definition Validation: The first point on the shank definition "
                           "must start at zero height."},
    {kMsgBodyDiameterNotPositive, "Shank Definition Validation: Please make sure that all shank "
                                  "definition diameters are greater "
                                  "than 0."},
    {kMsgBodyHeightDecreases, "Shank Definition Validation: Please ensure that the shankdefinition "
                              "height values never decrease."},
    {kMsgBodyTooManyDiameters,
     "Shank Definition Validation: No more than two diameters are allowed for a single Z height."},
    {kMsgTooFewSurfaces, "The number of input surfaces is fewer than the number required\n\nThe "
                         "number of input surfaces "
                         "is %1, the number required is %2"},
    {kMsgTooFewCurves, "The number of input curves is fewer than the number required\n\nThe number "
                       "of input curves is "
                       "%1, the number required is %2"},
    {kMsgTiltingGougeConflict,
     "A tilting gouge avoidance strategy conflicts with the tilt preference"},
    {kMsgTiltNotThreeAxis, "The tilt preference is not compatible with 3 Axis output"},
    {kMsgTiltingGougeNotThreeAxis,
     "A tilting gouge avoidance strategy is not compatible with 3 Axis output"},
    {kMsgSpotDrillingCycle, "Spot Drilling Cycle "},
    {kMsgDeepDrillingCycle, "Deep Drilling Cycle "},
    {kMsgChipBreakerCycle, "Deep Drilling Cycle - chip breaker "},
    {kMsgReamingCycle, "Reaming Cycle "},
    {kMsgRightTappingCycle, "Tapping Cycle - Right-hand "},
    {kMsgLeftTappingCycle, "Tapping Cycle - Left-hand "},
    {kMsgBoringCycle, "Boring Cycle "},
    {kMsgOrientedBoringCycle, "Boring Cycle - spindle orientate "},
    {kMsgBoreMillingCycle, "Bore Milling Cycle "},
    {kMsgFunctionNotOnDialog, "The function %s is not available on this dialog"},
};

}  // namespace

// The table is in an unnamed namespace, so this function is the only way to it from other source
// files. A new message needs two halves, an id constant in the header and a row in the table; an
// id without a row still compiles, but its text is then absent from this span. The ids in the
// table are all different, and a new one has to stay so, since two rows with one id would leave it
// unclear which text is meant.
std::span<const SMessageText> PlanBuiltinMessageTexts()
{
    // The array converts to a span over its own static storage, so no row is copied and the view
    // does not dangle after the return, as one over a local array would. The length comes from the
    // array's type, so an added row needs no count to update.
    return kPlanBuiltinMessages;
}

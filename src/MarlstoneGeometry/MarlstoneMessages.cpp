/*
 * Pairs message numbers with their English texts in a static table, returned as a span; each text
 * has one %d place, for an ID.
 */
#include "MarlstoneGeometry/MarlstoneMessages.h"

namespace {
const SMessageText kMarlstoneMessages[] = {
    {kMsgMarlstoneCurveNotLoaded, "Curve ID %d could not be loaded into Kavrel"},
    {kMsgMarlstoneFaceNotLoaded, "Face ID %d could not be loaded into Kavrel"},
    {kMsgMarlstoneSurfaceNotConverted,
     "Failed to convert surface of face ID %d to a B-spline surface"},
};
}  // namespace

std::span<const SMessageText> MarlstoneMessageTexts()
{
    return kMarlstoneMessages;
}

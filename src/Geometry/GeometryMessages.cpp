/*
 * Pairs the ids of the geometry messages with their texts and hands the static table out as a
 * span.
 */
#include "Geometry/GeometryMessages.h"

namespace {
const SMessageText kGeometryMessages[] = {
    {kMsgLoopOrGougeAt, "The toolpath may contain a loop or gouge at (X=%f,Y=%f,Z=%f)"},
    {kMsgClosingCuspOutsideTolerance, "Cusp height when closing curve is outside tolerance"},
};

}  // namespace

std::span<const SMessageText> GeometryMessageTexts()
{
    return kGeometryMessages;
}

#include "Geometry/GeometryMessages.h"

#include <iterator>

#include "Core/MessageTable.h"

namespace {
const SMessageText kGeometryMessages[] = {
    {kMsgLoopOrGougeAt, "The toolpath may contain a loop or gouge at (X=%f,Y=%f,Z=%f)"},
    {kMsgClosingCuspOutsideTolerance, "Cusp height when closing curve is outside tolerance"},
};

const CMessageRegistration kRegistration(kGeometryMessages, std::size(kGeometryMessages));
}  // namespace

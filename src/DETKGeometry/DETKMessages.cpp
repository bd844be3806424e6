#include "DETKGeometry/DETKMessages.h"

namespace {
const SMessageText kDETKMessages[] = {
    {kMsgDETKSurfaceHasNoGeometry,
     "Surface %s has no geometry.  It has been removed from the tessellation."},
};
}  // namespace

std::span<const SMessageText> DETKMessageTexts()
{
    return kDETKMessages;
}

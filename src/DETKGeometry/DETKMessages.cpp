#include "DETKGeometry/DETKMessages.h"

namespace {
const SMessageText kDETKMessages[] = {
    {kMsgDETKSurfaceHasNoGeometry,
     "Surface %s has no geometry.  It has been removed from the tessellation."},
    {kMsgDETKIncomplete, "Catia file is incomplete"},
    {kMsgDETKUnreadableEntity, "Unable to read geometry for Catia entity number %d type %d %s"},
    {kMsgDETKNoModels, "Catia file contains no models"},
    {kMsgDETKDamagedRecord, "Damaged Catia record of kind %d: %s"},
    {kMsgDETKOffsetCurve3D, "A Catia 3D offset curve cannot be converted; it has been left out."},
};
}  // namespace

std::span<const SMessageText> DETKMessageTexts()
{
    return kDETKMessages;
}

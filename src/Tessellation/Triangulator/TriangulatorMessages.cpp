#include "Tessellation/Triangulator/TriangulatorMessages.h"

namespace {
const SMessageText kTriangulatorMessages[] = {
    {kMsgTriangulatorBadSetting,
     "Surface %s cannot be tessellated: the setting %s has the invalid value %s."},
    {kMsgTriangulatorNotANumber,
     "Surface %s evaluates to an invalid point at (%.15lf, %.15lf). The tessellation pass is "
     "abandoned."},
};
}  // namespace

std::span<const SMessageText> TriangulatorMessageTexts()
{
    return kTriangulatorMessages;
}

#include "Dialogs/DialogsEntityTypes.h"

#include "Dialogs/FrameWindowEntity.h"

namespace {
const SEntityCreatorRow kCreators[] = {
    {9000, &CreateEntityOf<CFrameWindowEntity>},
};
}  // namespace

std::span<const SEntityCreatorRow> DialogsEntityCreators()
{
    return kCreators;
}

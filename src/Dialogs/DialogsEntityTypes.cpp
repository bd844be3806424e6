/*
 * Lists the entity creators of the dialogs, pairing a type number with the function that makes it.
 */
#include "Dialogs/DialogsEntityTypes.h"

#include "Core/EntityTypeNumbers.h"
#include "Dialogs/FrameWindowEntity.h"

namespace {
const SEntityCreatorRow kCreators[] = {
    {kTypeFrameWindowEntity, &CreateEntityOf<CFrameWindowEntity>},
};
}  // namespace

std::span<const SEntityCreatorRow> DialogsEntityCreators()
{
    return kCreators;
}

/*
 * Pairs the entity database's message ids with their texts and hands the whole table out as one
 * span.
 */
#include "Database/DatabaseMessages.h"

namespace {
// The placeholders fix what a caller must pass, in order and in width: kMsgPageFileEntitySkipped
// takes an unsigned long long and then a string, so a changed text means changing its callers too.
// The rows are not sorted by id, as 5711 stands between 5754 and 5760, so a search must not rely
// on their order. Texts split over lines are joined without a gap, which is why the space is kept
// inside the quotes.
const SMessageText kDatabaseMessages[] = {
    {kMsgUnknownEntityType, "Unknown entity type %d. Creating null entity."},
    {kMsgOtherProductVersion,
     "Database file is from TP Version %d.%d. All unrecognized entities will be ignored"},
    {kMsgDefaultColorFor, "Default color for %s"},
    {kMsgSelectionColor, "Selection Color"},
    {kMsgAxesBoundaryColor, "Axes/Boundary Color"},
    {kMsgBackgroundColor, "Background color"},
    {kMsgFrontFaceColor, "Front Face Color"},
    {kMsgBackFaceColor, "Back Face Color"},
    {kMsgCompositeHoleShape, "Composite hole shape"},
    {kMsgNonVDAInput, "Attempt to input a non-VDA type as a VDA record"},
    {kMsgEntityHeldByCaller,
     "The entity is already held by this thread; waiting for it would never end."},
    {kMsgPagedEntityMissing,
     "An entity that was moved out of memory is missing from the paging file."},
    {kMsgPendingEntitySave,
     "This kind of entity cannot be saved: its class is missing from this build."},
    {kMsgPageFileWriteFailed,
     "The paging file could not be written (%s); entities stay in memory from now on."},
    {kMsgPageFileEntitySkipped,
     "Entity %llu could not be written to the paging file (%s); it stays in memory."},
    {kMsgArchiveModified,
     "The archive file has been modified since it was created. Some or all of the archive has "
     "not been read."},
    {kMsgNotAnEntityArchive, "The file is not an entity archive file."},
    {kMsgArchiveTooLarge,
     "The archive file would reach 2 GB, more than its format can address. Nothing was saved."},
    {kMsgArchiveEntitiesSkipped,
     "%d entities of the archive file could not be read and have been left out."},
    {kMsgArchiveTooOld, "The archive file was written by a version too old to be read."},
    {kMsgArchiveOfNewerVersion,
     "Its header gives archive version %u, and this program reads versions %u to %u: it was "
     "saved by a newer version of the program, which opens it."},
    {kMsgDependencyCycle,
     "The plans refer to each other in a cycle, so they cannot be put in the order they depend "
     "on each other."},
    {kMsgDependencyPathsTooMany,
     "The plans depend on each other along too many paths to be put in order."},
    {kMsgDefaultsProfileNameRefused,
     "The defaults profile name %s was refused: a profile name may not hold a path separator, "
     "\"..\" or a control character."},
};

}  // namespace

std::span<const SMessageText> DatabaseMessageTexts()
{
    // The span views the static array without copying it and stays valid until the program ends.
    // Its length comes from the array, so an added row is included by itself.
    return kDatabaseMessages;
}

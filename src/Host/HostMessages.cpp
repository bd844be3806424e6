/*
 * Holds the message texts that belong to the ids of the header, as one constant table that a
 * single function hands out. Some entries are whole messages, others are fragments for the
 * placeholders of kMsgHostResultEmpty: a kMsgHostMade text fills the third and a kMsgHostEmpty
 * text the fourth. Nothing is formatted here, so whoever fills a text must pass its arguments in
 * the order and of the kind its placeholders ask for. Counts differ in this:
 * kMsgHostTooManyResults and kMsgHostResultNullKey take theirs as %s, kMsgHostSessionWindowCount
 * as %d.
 */
#include "Host/HostMessages.h"

namespace {
// Rows are not sorted by id (5790 is followed by 4131), so a search must not rely on order.
// Neighbouring literals are joined with nothing between them, so each piece carries its own space
// at the break. Fragments must fit their sentence: the kMsgHostMade texts have no full stop
// because a comma follows, while the kMsgHostEmpty texts start in lower case after a colon and
// bring their own full stop. With 4238 and 4241 the line reads: The plan "A" (B) made no passes,
// so there is no result of it to show: its tool found nothing to cut, and so on.
const SMessageText kHostMessages[] = {
    {kMsgHostResultNotShown,
     "The function \"main\" returned the plan \"%s\" (%s), whose results the host cannot "
     "show, and no plan was run. Return boundary, passes, linking, stock model or cutting "
     "parameters plans, or a post-processor, file writer, loader, top surfaces or surface "
     "tessellation plan."},
    {kMsgHostResultNotAPlan,
     "The function \"main\" returned \"%s\" (%s), which is no plan but geometry, and no plan "
     "was run: the host shows what plans make. Return the plan that makes it instead, such as "
     "a Boundaries plan (5159) over a boundary collection, or a linking plan for a toolpath."},
    {kMsgHostResultNullKey,
     "The function \"main\" returned the null key, which is no plan, as %s of its %s "
     "results; it is left out. Return the plans CreatePlan made, such as [e: ekPlan], and test "
     "an entity that may be null with IsNullKey before returning it, or return [e: ] for no "
     "plans."},
    {kMsgHostTooManyResults,
     "The function \"main\" returned %s results; the host has room for %s, and no plan was "
     "run. Return fewer: a plan returned runs the plans it reads, so the post-processor plan "
     "alone runs and posts every toolpath it is given."},
    {kMsgHostMacroFailed,
     "The macro \"%s\" did not compile, or its function \"main\" could not be run to its end."},
    {kMsgHostResultEmpty, "The plan \"%s\" (%s) %s, so there is no result of it to show: %s"},
    {kMsgHostMadeNoPasses, "made no passes"},
    {kMsgHostMadeNoBoundaries, "made no boundaries"},
    {kMsgHostMadeNothing, "made nothing"},
    {kMsgHostEmptyPasses,
     "its tool found nothing to cut on its Surfaces inside its ConstraintBoundaries and between "
     "PosZLo and PosZHi. The warning before this line says why, where the plan could tell; else "
     "give boundaries that reach over the part, a Z range that holds it, and Surfaces that hold "
     "the part's surfaces."},
    {kMsgHostEmptyPencil,
     "a pencil plan follows only the concave corners where its tool touches two surfaces at "
     "once, those tighter than the tool, and found none inside its boundaries. The warning "
     "before this line says why, where the plan could tell: give a tool of a corner radius at "
     "least that of the fillets to clean, or finish them with raster or constant stepover "
     "passes."},
    {kMsgHostEmptyRest,
     "a rest finishing plan cuts only where its reference tool (RestReferenceToolCutterDiameter "
     "and RestReferenceToolCornerRadius) left material that its own tool reaches, and found "
     "none inside its boundaries and Z range. The warning before this line says why, where the "
     "plan could tell: give the reference the sizes of the tool that cut before, or boundaries "
     "over the corners that tool could not reach."},
    {kMsgHostEmptyBoundaries,
     "a Boundaries plan hands on the boundary collection given to BoundariesIn, and the one "
     "given holds no boundary. Give it boundaries, as Create2DBoundaryCollectionEx(0, 0, 0, "
     "Create2DBoundary(...))."},
    {kMsgHostEmptyDetection,
     "the plan found no area of the kind it looks for inside its boundaries, or its inputs held "
     "none. The warning before this line says why, where the plan could tell; else check its "
     "inputs and the angles, sizes or depths that bound what it looks for."},
    {kMsgHostEmptyEditing,
     "the edit kept no part of the passes it was given: they lie wholly outside what it keeps, "
     "or there were none. Check the boundaries, surfaces or holder it trims to, and the passes "
     "it reads."},
    {kMsgHostEmptyOther,
     "its output holds nothing. The warning before this line says why, where the plan could "
     "tell; else check its inputs."},
    {kMsgHostInputIsAFolder,
     "The input %s of the plan \"%s\" is given a folder of plans (Folder, plan 5175), in which "
     "the plan found no record it reads. Give that input the plan itself: only the inputs "
     "that take several plans, as the posts' and the stock models' do, take a folder."},
    {kMsgHostArchiveDamaged,
     "The database \"%s\" is an archive of this program that cannot be read: %s Nothing of it "
     "was loaded and the file is left as it is. Restore it from a copy, or name another file to "
     "start a new database."},
    {kMsgHostNotAnArchive,
     "The file \"%s\" is not a database archive that this program can read. Name a database "
     "archive, or a file that is not there yet to start a new database in it; this file is left "
     "as it is."},
    {kMsgHostDatabaseEmpty,
     "The database \"%s\" is an empty file: it holds no database, and nothing was run. Remove it "
     "to start a new database under its name, or name another file."},
    {kMsgHostSessionWindowCount, "The database \"%s\" holds %d session windows; a session can be "
                                 "restored only from exactly one."},
    {kMsgHostSessionListsInUse, "The entities of the database \"%s\" cannot be restored into a "
                                "session that already has some."},
    {kMsgHostCloseRequested, "A plan asked to close the database; the session keeps it open until "
                             "the host ends the session."},
    {kMsgHostApplicationCloseRequested,
     "A plan asked to close the database and the application; the session keeps the database open "
     "until the host ends the session, and the host program decides for itself when to end."},
    {kMsgClosingCancelsProcesses,
     "Closing this window will cancel all running and outstanding processes.\nDo you wish to "
     "continue?"},
    {kMsgOleInitialisationFailed,
     "OLE initialisation failed.  Make sure that the OLE libraries are the correct version."},
    {kMsgEarlyArchiveVersion,
     "Sorry, this file was created with an early version of this program and cannot be read."},
    {kMsgEarlyArchiveOtherProgram, "Sorry, this file was created with an early version of this "
                                   "program and cannot be read by this version."},
    {kMsgRequiresWindowsNT,
     "This program requires Windows NT version 4 or later.\nThe program will now terminate."},
    {kMsgNoExternalToolpaths, "No external toolpaths were found with a valid cutter definition"},
    {kMsgInvalidLanguageKey, "Invalid language key specified : %s"},
    {kMsgAskToSave, "Save changes to %s?"},
};

}  // namespace

// The span owns nothing: it points into the table above, which has static storage, so callers may
// keep it and the rows it refers to for as long as the program runs. The elements are const, so a
// reader cannot alter a text through it. Several texts speak of "the warning before this line",
// which holds only if the plan's own warning is logged ahead of them; others quote input names and
// plan numbers such as 5159 and 5175, and have to change along with those.
std::span<const SMessageText> HostMessageTexts()
{
    // The length comes from the array's type, so a row added to the table is included without a
    // count to update. An id declared in the header but given no row does not appear in the span,
    // and the compiler does not report it.
    return kHostMessages;
}

/*
 * Holds the English texts of the data exchange messages, keyed by the ids in the header, and hands
 * them out as one span. The texts range from whole error reports to fragments placed inside other
 * messages, column headings and a name pattern. Many carry printf-style placeholders, so a text
 * and the code that fills it must agree on the number, order and type of the arguments.
 */
#include "plans/DataExchange/DataExchangeMessages.h"

namespace {
// Rows carry their ids, so their order need not follow the numbers. Some texts are built to fit
// into others: the two IGES reasons start in lower case and have no full stop, because
// kMsgLoaderNoReader puts its %s after a colon and adds the stop itself. In
// kMsgLoaderArchiveDamaged no stop follows the second %s, so that reason must bring its own.
// Argument order varies too: kMsgLoaderNothingInFile takes the kind of file before its path. With
// 3, kMsgPointName gives "MP3", beginning with the same letters as kMsgPointNamePrefix.
const SMessageText kDataExchangeMessages[] = {
    {kMsgFormatNotRecognised,
     "The format of the file was not recognized. A database has not been created."},
    {kMsgFileTooLarge,
     "This file is too large to be loaded into Kavrel. A database has not been created."},
    {kMsgFileNotFound, "The file was not found. A database has not been created."},
    {kMsgNotKVDatabase, "File is not a valid Kavrel database."},
    {kMsgKVRecordFailed, "Failed to input Kavrel record %d."},
    {kMsgArchiveFolderNotAllowed,
     "The archive file is not in a folder that the project may be saved to."},
    {kMsgFontFileFailed, "The font file \"%s\" cannot be read: %s."},
    {kMsgOutputIDNamesNoOutput,
     "OutputID %d names none of the outputs of the plan in SourcePlan, which are %s: the plan "
     "takes none of them and has no output, so the plans that read it find nothing. Set "
     "OutputID to the id of the output to take, as 6832 (MachiningPasses) for the passes an "
     "edit keeps."},
    {kMsgLoaderNotAFile,
     "\"%s\" is %s, not a file, and cannot be loaded. Give the path of a model file."},
    {kMsgLoaderFileMissing,
     "The model file \"%s\" is not there: no file has that path from %s, the folder the job "
     "runs in. Check the path in FileName, or give the file's whole path."},
    {kMsgLoaderNoReader,
     "No reader recognises \"%s\" as a model: %s. Give the path of an IGES, VDA-FS, STL, RAW, "
     "TRI, TTR or HMT model, of CL data or of a database archive."},
    {kMsgIGESNoSectionLetter,
     "its line %llu has \"%s\" in column 73, where each line of an IGES file has the letter "
     "of its section (S, G, D, P or T): correct that column, or export the model again"},
    {kMsgIGESNoStartRecord,
     "its first line has \"%s\" in column 73, not the S and the 1 in column 80 of the first "
     "line of the Start section: the lines of that section are missing. Give the file its Start "
     "line (any text, S in column 73, 1 in column 80), or export the model again"},
    {kMsgLoaderArchiveDamaged,
     "The file \"%s\" is an archive of this program that cannot be read: %s Nothing of it was "
     "loaded. Restore it from a copy, or save it again from the database it came from."},
    {kMsgLoaderNothingInFile,
     "The %s \"%s\" was read whole and holds nothing to load: no surface, curve, point, mesh or "
     "toolpath. There is nothing in it to machine, and it was not loaded. Save or export the "
     "model into it again, or give the path of the file that holds it."},
    {kMsgAPTFolderNotAllowed, "The APT file is not in a folder that output may be written to."},
    {kMsgProbeFileBadHeader, "Inspection ini file has incorrect header line. Line number %d: %s"},
    {kMsgProbeFileBadParameter, "Inspection ini file has bad parameter line. Line number %d: %s"},
    {kMsgProbeFileBadName, "Inspection ini file has bad probe name. Line number %d: %s"},
    {kMsgProbeFileBadProbeHeader,
     "Inspection ini file has bad probe definition header. Line number %d: %s"},
    {kMsgProbeFileBadPoint, "Inspection ini file has bad point definition. Line number %d: %s"},
    {kMsgProbeFileUnterminated, "Inspection ini file does not terminate correctly"},
    {kMsgProbeFileNotFound, "Inspection ini file not found"},
    {kMsgCircleTaskTooFewVectors, "Circle task requires 3 or more inspection vectors"},
    {kMsgCouldNotFindFile, "Could not find file %s"},
    {kMsgUnableToCreateFile, "Unable to create or open file %s"},
    {kMsgPointNamePrefix, "MP"},
    {kMsgPointName, "MP%d"},
    {kMsgHeadingName, "Name"},
    {kMsgHeadingStartX, "StartX"},
    {kMsgHeadingStartY, "StartY"},
    {kMsgHeadingStartZ, "StartZ"},
    {kMsgHeadingEndX, "EndX"},
    {kMsgHeadingEndY, "EndY"},
    {kMsgHeadingEndZ, "EndZ"},
    {kMsgHeadingTask, "Task"},
};

}  // namespace

std::span<const SMessageText> DataExchangeMessageTexts()
{
    // The span refers to the table in place, and the table lasts as long as the program. An id
    // added to the header has a text only once a row for it stands in this table.
    return kDataExchangeMessages;
}

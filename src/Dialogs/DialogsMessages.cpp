/*
 * Holds the texts of the dialogs in one constant table, each row pairing a message number with its
 * English wording. Captions, column headers, questions and error messages stand side by side, and
 * callers get the whole table as a span. Some texts are complete as they stand, while others are
 * formats that need arguments.
 */
#include "Dialogs/DialogsMessages.h"

namespace {
// The placeholders fix the number, type and order of the arguments, so a reworded text must keep
// them. The backup name takes two strings and an integer: "C:\Jobs\", "Part" and 2 give
// "C:\Jobs\Part_Backup2.mco". Nothing stands between the two strings, so a separator has to come
// with one of them. Long texts are split into adjacent literals that the language joins without a
// space, so the blank at a break must be kept. Equal wordings such as "Parameter" have separate
// numbers, so one can change without the other.
const SMessageText kDialogsMessages[] = {
    {kMsgUserAdvancedCaption, "User Advanced"},
    {165, "Would you like to update the cutter to the new definition in the tool database?"},
    {166, "Would you like to update the holder to the new definition in the tool database?"},
    {167, "Would you like to update the tool to the new definition in the tool database?"},
    {kMsgAllTypesFilterText, "All Types (%s)"},
    {kMsgAllFilesFilterText, "All Files (*.*)"},
    {kMsgFileChoiceCancelled, "No file was chosen; the file name stays \"%s\"."},
    {kMsgConflictingToolNumbers,
     "Please inspect the tool numbers on the Input Toolpaths page.\nThe "
     "toolpaths that are conflicting are highlighted in red."},
    {836, "Toolpath Name"},
    {837, "Tool Number"},
    {838, "Diameter"},
    {839, "Corner Radius"},
    {840, "Taper"},
    {841, "Flute Length"},
    {842, "Shank Diameter"},
    {843, "Body Length"},
    {844, "Tool Holder"},
    {kMsgSettingsFileNotWritten,
     "The settings file \"%s\" could not be written; the setting was not saved."},
    {kMsgPathRefused, "\"%s\" is not a usable path: give a full path without control "
                      "characters."},
    {kMsgOptionsCaption, "Options"},
    {kMsgToolDatabaseEditorCaption, "Tool Database Editor"},
    {kMsgTemporaryFolderPrompt,
     "Please choose the folder where Kavrel should save temporary files."},
    {kMsgDisplayDialogsCaption, "&Display dialogs (Control)"},
    {kMsgSkipTriangulationCaption, "&Skip triangulation (Shift)"},
    {kMsgPostFolderPrompt, "Please select the folder for your post-processors."},
    {kMsgSavePostChanges,
     "Do you want to save the changes you have made to the post processor settings?"},
    {kMsgPostNotLoaded,
     "The post processor for %s could not be loaded.\nPlease selected a different post "
     "processor."},
    {kMsgParameterHeader, "Parameter"},
    {kMsgVariableHeader, "Variable"},
    {kMsgCatalogueDescriptionHeader, "Description"},
    {kMsgCatalogueFileHeader, "File Name"},
    {kMsgMaterialNameHeader, "Material Name"},
    {kMsgCuttingSpeedHeader, "Cutting Speed"},
    {kMsgMaterialDatabaseFilter, "Material Database"},
    {kMsgCustomViewCaption, "Custom View"},
    {kMsgPostProcessorBrowseFailed, "The file of post-processor \"%s\" cannot be browsed: %s."},
    {kMsgStepInBelowMinOffset,
     "The profile step-in is less than the minimum offset.  Do you wish to continue"},
    {kMsgStepInBelowMinOffsetAborted,
     "The profile step-in is less than the minimum offset - aborted by the user"},
    {kMsgCorrectFormulaSyntax, "Please correct the syntax errors of your formula."},
    {kMsgAdvancedParameterHeader, "Parameter"},
    {kMsgAdvancedTypeHeader, "Type"},
    {kMsgEvaluationHeader, "Evaluation"},
    {kMsgAdvancedFormulaHeader, "Formula"},
    {kMsgInputHeader, "Input"},
    {kMsgPostedToolpathsTitle, "Inputs::Toolpaths"},
    {kMsgCombinedToolpathsTitle, "Inputs::Toolpaths"},
    {kMsgParameterValueRefused, "The value of parameter %s is not valid."},
    {kMsgInchesPerMinute, "inches/min"},
    {kMsgUserVariableNumberHeader, "Number"},
    {kMsgUserVariableNameHeader, "Name"},
    {kMsgUserVariableValueHeader, "Value"},
    {kMsgUserVariableCommentHeader, "Comment"},
    {kMsgBackupFileName, "%s%s_Backup%d.mco"},
    {kMsgProjectDirectoryInvalid,
     "The current project directory is invalid.\nWould you like to set a new project directory "
     "now?"},
    {kMsgTipsFileTrouble, "Trouble reading the tips file"},
    {kMsgBackupPrefixRefused,
     "No backup was written: the project prefix \"%s\" holds a separator or \"..\"."},
    {kMsgBackupNotRenamed, "The older backup %s could not be renamed: %s"},
    {kMsgBackupNotWritten, "The backup %s could not be written: %s"},
};

}  // namespace

// The span refers to the static table itself and copies nothing, so it stays valid for as long as
// the program runs.
std::span<const SMessageText> DialogsMessageTexts()
{
    return kDialogsMessages;
}

/*
 * Pairs each CATIA message id with its English text and hands the pairs out as one read-only view.
 * Some texts are shown as they stand, as titles and row labels; others are printf-style formats
 * that need arguments.
 */
#include "DETKGeometry/DETKMessages.h"

namespace {
// The rows are not sorted by id (846 follows 1211), so a search must not assume order.
// Placeholders bind by position: the unreadable-entity text takes two integers and then a string,
// and changing them means changing whoever formats it. Two ids share the text "Name", so a row is
// identified by id, not by text.
const SMessageText kDETKMessages[] = {
    {kMsgDETKIncomplete, "Catia file is incomplete"},
    {kMsgDETKUnreadableEntity, "Unable to read geometry for Catia entity number %d type %d %s"},
    {kMsgDETKNoModels, "Catia file contains no models"},
    {kMsgDETKRadians, "Radians"},
    {kMsgDETKFileProperties, "DETK File Properties"},
    {kMsgDETKRowValue, "Value"},
    {kMsgDETKRowLabel, "Name"},
    {kMsgDETKRowDescription, "Description"},
    {kMsgDETKRowImplementationLevel, "Implementation Level"},
    {kMsgDETKRowTimeStamp, "Time Stamp"},
    {kMsgDETKRowName, "Name"},
    {kMsgDETKRowAuthors, "Authors"},
    {kMsgDETKRowOrganization, "Organization"},
    {kMsgDETKRowPreprocessorVersion, "Preprocessor Version"},
    {kMsgDETKRowOriginatingSystem, "Originating System"},
    {kMsgDETKRowAuthorization, "Authorization"},
    {kMsgDETKRowSchemaIdentifiers, "Schema Identifiers"},
    {kMsgDETKRowLengthUnit, "Length Unit"},
    {kMsgDETKRowAngleUnit, "Angle Unit"},
    {kMsgDETKRowLengthConversion, "Length Conversion"},
    {kMsgDETKRowAngleConversion, "Angle Conversion"},
    {kMsgDETKRowFileVersion, "File Version"},
    {kMsgDETKUnsupportedVersion, "The version of the Catia v5 file is not supported : %s"},
    {kMsgDETKFailedToLoad, "Failed to load %s"},
    {kMsgDETKChildRefused,
     "Catia product child %s is outside the product's folder, nested too deep or holds itself; "
     "it has been passed over."},
    {kMsgDETKFaceDropped, "Catia face %s of a shell could not be read; it has been left out."},
    {kMsgDETKModelsLeftOut, "Only the first Catia model has been read; not read: %s"},
    {kMsgDETKDamagedRecord, "Damaged Catia record of kind %d: %s"},
    {kMsgDETKOffsetCurve3D, "A Catia 3D offset curve cannot be converted; it has been left out."},
};
}  // namespace

// The span refers to a static array, so it stays valid while the program runs and copies nothing.
std::span<const SMessageText> DETKMessageTexts()
{
    return kDETKMessages;
}

/*
 * Gives each CATIA geometry message a fixed number and declares the accessor for the matching
 * texts. Code names a message by its constant, and the number links it to its row in the table.
 */
#pragma once
#include <span>

#include "Core/MessageBlock.h"

// Ids of the CATIA geometry's messages in the library's string table.
inline constexpr int kMsgDETKIncomplete = 1088;
inline constexpr int kMsgDETKUnreadableEntity = 1098;
inline constexpr int kMsgDETKNoModels = 1211;
// The numbers do not follow one block, so a new id has to be checked against all of them and not
// just against the last line.
inline constexpr int kMsgDETKRadians = 846;
inline constexpr int kMsgDETKFileProperties = 2501;
inline constexpr int kMsgDETKRowValue = 2502;
inline constexpr int kMsgDETKRowLabel = 2503;
inline constexpr int kMsgDETKRowDescription = 2504;
inline constexpr int kMsgDETKRowImplementationLevel = 2505;
inline constexpr int kMsgDETKRowTimeStamp = 2506;
inline constexpr int kMsgDETKRowName = 2507;
inline constexpr int kMsgDETKRowAuthors = 2508;
inline constexpr int kMsgDETKRowOrganization = 2509;
inline constexpr int kMsgDETKRowPreprocessorVersion = 2510;
inline constexpr int kMsgDETKRowOriginatingSystem = 2511;
inline constexpr int kMsgDETKRowAuthorization = 2512;
inline constexpr int kMsgDETKRowSchemaIdentifiers = 2513;
inline constexpr int kMsgDETKRowLengthUnit = 2514;
inline constexpr int kMsgDETKRowAngleUnit = 2515;
inline constexpr int kMsgDETKRowLengthConversion = 2516;
inline constexpr int kMsgDETKRowAngleConversion = 2517;
// Does not continue from 2517: 2518 and 2519 are not used here.
inline constexpr int kMsgDETKRowFileVersion = 2520;
inline constexpr int kMsgDETKUnsupportedVersion = 1237;
inline constexpr int kMsgDETKFailedToLoad = 2521;
inline constexpr int kMsgDETKChildRefused = 2524;
inline constexpr int kMsgDETKFaceDropped = 2525;
inline constexpr int kMsgDETKModelsLeftOut = 2526;
inline constexpr int kMsgDETKDamagedRecord = 2522;
inline constexpr int kMsgDETKOffsetCurve3D = 2523;

// Every id above has a row in the returned table; a new id needs one as well.
std::span<const SMessageText> DETKMessageTexts();

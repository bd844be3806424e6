#pragma once
#include "Core/MessageBlock.h"

// Ids of the core's messages in the library's string table.

// The core's texts, which the load sequence registers first, and the
// document filter texts of the file types.
std::span<const SMessageText> CoreMessageTexts();
std::span<const SMessageText> DocumentFilterTexts();

inline constexpr int kMsgLogPlain = 20;
inline constexpr int kMsgLogInformation = 21;
inline constexpr int kMsgLogWarning = 22;
inline constexpr int kMsgLogError = 23;
inline constexpr int kMsgTerminatedShortOfMemory = 46;
inline constexpr int kMsgNoDescription = 64;
inline constexpr int kMsgEnterGreaterThan = 68;
inline constexpr int kMsgEnterLessThan = 69;
inline constexpr int kMsgEnterAtLeast = 70;
inline constexpr int kMsgEnterAtMost = 71;
inline constexpr int kMsgFilterIges = 130;
inline constexpr int kMsgFilterVda = 132;
inline constexpr int kMsgFilterMacro = 133;
inline constexpr int kMsgFilterClData = 136;
inline constexpr int kMsgFilterStl = 138;
inline constexpr int kMsgFilterRichText = 140;
inline constexpr int kMsgFilterText = 141;
inline constexpr int kMsgFilterBitmap = 142;
inline constexpr int kMsgFilterEntityArchive = 143;
inline constexpr int kMsgFilterPng = 145;
inline constexpr int kMsgNotEnoughMemory = 171;
inline constexpr int kMsgFilterApt = 196;
inline constexpr int kMsgFilterRaw = 218;
inline constexpr int kMsgFilterMetafile = 259;
inline constexpr int kMsgFilterDatabase = 293;
inline constexpr int kMsgFilterVrml = 297;
inline constexpr int kMsgFilterCatiaV4 = 300;
inline constexpr int kMsgFilterTri = 301;
inline constexpr int kMsgFilterTtr = 302;
inline constexpr int kMsgFilterRegistry = 303;
inline constexpr int kMsgFilterMachiningTriangles = 304;
inline constexpr int kMsgFilterParasolid = 306;
inline constexpr int kMsgFilterCatiaV5 = 308;
inline constexpr int kMsgUnitMillimetres = 797;
inline constexpr int kMsgUnitInch = 798;
inline constexpr int kMsgUnitInches = 799;
inline constexpr int kMsgUnitMillimetresAlt = 800;
inline constexpr int kMsgNoSurfacesSelected = 847;
inline constexpr int kMsgFilterSolidWorks = 1090;
inline constexpr int kMsgFilterMarlstone = 1226;
inline constexpr int kMsgFilterStep = 1229;
inline constexpr int kMsgFilterVeldra = 1266;
inline constexpr int kMsgVersionText = 2053;
inline constexpr int kMsgMacroRuntimeError = 4042;
// One caller of the function a run-time error left, after the error's text.
inline constexpr int kMsgMacroCalledFrom = 4045;  // %s, %d: the caller's file and line
inline constexpr int kMsgUnknownException = 5700;
inline constexpr int kMsgAccessViolation = 5701;
inline constexpr int kMsgMemoryRead = 5702;
inline constexpr int kMsgMemoryWritten = 5703;
inline constexpr int kMsgGenericAlgorithmFailure = 5704;
inline constexpr int kMsgSourceLocation = 5706;
inline constexpr int kMsgFailedToCreateEntity = 5707;
inline constexpr int kMsgVoronoiFailure = 5708;
inline constexpr int kMsgArchiveTooShort = 5709;
inline constexpr int kMsgArchiveCorrupt = 5710;
inline constexpr int kMsgArchiveNewerVersion = 5712;
inline constexpr int kMsgArchiveInternalCheck = 5714;
inline constexpr int kMsgEntityWrongTypeInEvaluator = 5715;
inline constexpr int kMsgBadInputData = 5717;
inline constexpr int kMsgRecordNotOfExpectedType = 5718;
inline constexpr int kMsgUnspecifiedException = 5719;
inline constexpr int kMsgRecordNotOfTheExpectedType = 5726;
inline constexpr int kMsgNoConversionRoutine = 5729;
inline constexpr int kMsgStructuredException = 5730;
inline constexpr int kMsgNoBoundaries = 5732;
// Not in the program's own table: boundaries whose loops hold no area.
inline constexpr int kMsgBoundariesHoldNoArea = 5935;
inline constexpr int kMsgValidationFailed = 5733;
// The dialog framework's own prompt for a control text that is not a number.
inline constexpr int kMsgEnterInteger = 0xF110;
inline constexpr int kMsgEnterNumber = 0xF111;

#pragma once
#include "Core/MessageBlock.h"

// Ids of the IGES reader's messages in the library's string table.
inline constexpr int kMsgIGESPredefinedColor = 410;
inline constexpr int kMsgIGESCustomColor = 411;
inline constexpr int kMsgIGESSurfacesRemoved = 1209;
inline constexpr int kMsgIGESStartSectionFailed = 5003;
inline constexpr int kMsgIGESGlobalSectionFailed = 5005;
inline constexpr int kMsgIGESLevelColumn = 5006;
inline constexpr int kMsgIGESDirectorySectionFailed = 5007;
inline constexpr int kMsgIGESStartSequenceNumber = 5008;
inline constexpr int kMsgIGESSequenceNumberCharacter = 5009;
inline constexpr int kMsgIGESEntitiesColumn = 5010;
inline constexpr int kMsgIGESGlobalSequenceNumber = 5011;
inline constexpr int kMsgIGESNoGlobalSection = 5012;
inline constexpr int kMsgIGESGlobalField = 5013;
inline constexpr int kMsgIGESDirectorySequenceNumber = 5014;
inline constexpr int kMsgIGESDirectoryRecord = 5015;
inline constexpr int kMsgIGESDirectoryInteger = 5016;
inline constexpr int kMsgIGESRecordNumber = 5017;
inline constexpr int kMsgIGESColumn65 = 5018;
inline constexpr int kMsgIGESParameterSequenceNumber = 5019;
inline constexpr int kMsgIGESNoParameterRecord = 5020;
inline constexpr int kMsgIGESTypeMismatch = 5021;
inline constexpr int kMsgIGESStringLengthInvalid = 5024;
inline constexpr int kMsgIGESInvalidDelimiter = 5025;
inline constexpr int kMsgIGESDirectoryEnd = 5026;
// %llu, %s: the line after the directory's last entry, its text
inline constexpr int kMsgIGESDirectoryEndAt = 4172;
inline constexpr int kMsgIGESParameterRecordFailed = 5027;
// %d, %llu, %s: the directory number, the line its parameters start at, the
// file
inline constexpr int kMsgIGESRecordLeftOutAt = 4169;
inline constexpr int kMsgIGESUnitFlag = 5028;
inline constexpr int kMsgIGESBlankStatus = 5029;
inline constexpr int kMsgIGESSubordinateSwitch = 5030;
inline constexpr int kMsgIGESEntityUseFlag = 5031;
inline constexpr int kMsgIGESHierarchy = 5032;
inline constexpr int kMsgIGESStringEndOfFile = 5035;
inline constexpr int kMsgIGESRuledCurve = 5036;
inline constexpr int kMsgIGESInvalidFormNumber = 5037;
inline constexpr int kMsgIGESFormNumberReset = 5038;
inline constexpr int kMsgIGESNullName = 5039;
inline constexpr int kMsgIGESRevolutionAngles = 5040;
inline constexpr int kMsgIGESRuledDirection = 5041;
inline constexpr int kMsgIGESRuledDevelopable = 5042;
inline constexpr int kMsgIGESSplineSurfaceUNodes = 5047;
inline constexpr int kMsgIGESSplineSurfaceVNodes = 5048;
inline constexpr int kMsgIGESSplineParametrization = 5049;
inline constexpr int kMsgIGESOffsetCurveLimits = 5050;
inline constexpr int kMsgIGESUnboundedPlaneBoundary = 5045;
inline constexpr int kMsgIGESPlaneZero = 5046;
inline constexpr int kMsgIGESColorCoefficients = 5051;
inline constexpr int kMsgIGESArcZeroRadius = 5052;
inline constexpr int kMsgIGESArcRadiusMismatch = 5053;
inline constexpr int kMsgIGESNoBoundary = 5054;
inline constexpr int kMsgIGESSequenceNumberMissing = 5061;
inline constexpr int kMsgIGESSplineSurfaceU = 5062;
inline constexpr int kMsgIGESSplineSurfaceV = 5063;
inline constexpr int kMsgIGESInvalidCount = 5064;
inline constexpr int kMsgIGESWrongSequenceNumbers = 5065;
inline constexpr int kMsgIGESSectionColumn = 5066;
inline constexpr int kMsgIGESNoTerminateSection = 5067;   // %llu: the last line
inline constexpr int kMsgIGESCutShortInDirectory = 4262;  // %llu: the last line
// %s, %s: the file, why nothing of it can be machined; an IGES file read
// whole that gives no surface, curve or point
inline constexpr int kMsgIGESNoEntity = 4178;
inline constexpr int kMsgIGESConicEndPoints = 5074;
inline constexpr int kMsgIGESCopiousDataIP = 5075;
// The labels of the Global page, fields 3 to 25 in order.
inline constexpr int kMsgIGESGlobalLabelFirst = 5076;
inline constexpr int kMsgIGESPropertiesCaption = 5099;
inline constexpr int kMsgIGESFieldColumn = 5100;
inline constexpr int kMsgIGESValueColumn = 5101;
inline constexpr int kMsgIGESBoundedPlaneNoBoundary = 5102;
inline constexpr int kMsgIGESUnparametrisedPCurve = 5103;
inline constexpr int kMsgIGESSolidReferencesItself = 5104;
inline constexpr int kMsgIGESUnsupportedSubfigure = 5105;
inline constexpr int kMsgIGESSplineSegments = 5106;
inline constexpr int kMsgIGESTrimmedSurfaceN1 = 5108;
inline constexpr int kMsgIGESTrimmedSurfaceN2 = 5109;
inline constexpr int kMsgIGESCompositeCount = 5110;
inline constexpr int kMsgIGESSolidWithoutShell = 5201;
inline constexpr int kMsgIGESInvalidBoundary = 5203;
// Faults the reader reports beyond the original set.
inline constexpr int kMsgIGESLineNoAxis = 5254;
inline constexpr int kMsgIGESPCurveOtherRepresentation = 5255;
inline constexpr int kMsgIGESOffsetCurveKind = 5256;
inline constexpr int kMsgIGESZeroRadius = 5257;
inline constexpr int kMsgIGESZeroAxis = 5281;
inline constexpr int kMsgIGESReferenceAlongAxis = 5282;
inline constexpr int kMsgIGESConeSemiAngle = 5283;
// The B-rep topology and subfigures.
inline constexpr int kMsgIGESLoopEdgeIndex = 5270;
inline constexpr int kMsgIGESLoopSharedFace = 5271;
inline constexpr int kMsgIGESSubfigureCycle = 5272;
inline constexpr int kMsgIGESSubfigureTooDeep = 5273;
inline constexpr int kMsgIGESTransformationCycle = 5274;
inline constexpr int kMsgIGESSubfigureTooLarge = 5275;

// Repairs of what a file gets wrong in a way that has one reading.
inline constexpr int kMsgIGESPlaneBoundaryAdopted = 5276;
inline constexpr int kMsgIGESWindowReversed = 5277;
inline constexpr int kMsgIGESParameterLinesFound = 5278;
inline constexpr int kMsgIGESTrimOutsideRange = 5279;
inline constexpr int kMsgIGESRevolutionPastFullTurn = 5284;

// The texts of these ids, with those of the free-format field readers of
// Core's text files, registered at load.
std::span<const SMessageText> IGESMessageTexts();

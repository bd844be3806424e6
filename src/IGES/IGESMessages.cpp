/*
 * Holds the English texts of the IGES reader's messages, each paired with its id, and hands them
 * out as one read-only table. The entries are of three kinds: complete sentences, printf-style
 * formats that the reporting code fills with numbers and names, and short labels for columns,
 * captions and property fields. Code that reports a message names only the id, as IGESLoop and
 * IGESNull do, so the wording can change here without touching them. The number, order and types
 * of a format's arguments are shared with its callers and have to change on both sides together.
 */
#include "IGES/IGESMessages.h"

#include "Core/TextInputOutputFile.h"

namespace {
// A format's placeholders must match what callers pass: %d an int, %llu an unsigned long long,
// %.15lf a double, %s a C string. The loop edge message takes three ints, so IGESLoop casts the
// list's size_t length to 32 bits first. Entries do not follow id order (4172 stands between 5026
// and 5027), so a binary search over this array would miss some. Ids 5076 to 5098 label Global
// section fields 3 to 25: field f has id 5076 + f - 3, so field 14 gives 5087, "Unit Flag".
// Inserting a label among them would shift the later ones.
const SMessageText kIGESMessages[] = {
    {kMsgIGESPredefinedColor, "IGES Predefined Color"},
    {kMsgIGESCustomColor, "IGES Custom Color"},
    {kMsgIGESSurfacesRemoved, "File contains Surface(s) that could not be read.  These have been "
                              "removed from the tessellation."},
    {kMsgIGESStartSectionFailed, "Failed to load IGES start section."},
    {kMsgIGESGlobalSectionFailed, "Failed to load global section."},
    {kMsgIGESLevelColumn, "Level"},
    {kMsgIGESDirectorySectionFailed, "Failed to load directory section."},
    {kMsgIGESStartSequenceNumber, "Start section sequence number incorrect."},
    {kMsgIGESSequenceNumberCharacter, "Invalid character in sequence number."},
    {kMsgIGESEntitiesColumn, "Entities"},
    {kMsgIGESGlobalSequenceNumber, "Global section sequence number incorrect."},
    {kMsgIGESNoGlobalSection, "No global section found."},
    {kMsgIGESGlobalField, "Failed to read global record field %d."},
    {kMsgIGESDirectorySequenceNumber, "Directory section sequence number incorrect in record %d."},
    {kMsgIGESDirectoryRecord, "Failed to read directory record %d."},
    {kMsgIGESDirectoryInteger, "Invalid character found while reading directory section integer."},
    {kMsgIGESRecordNumber, "Parameter record %d: record number incorrect."},
    {kMsgIGESColumn65, "Parameter record %d: column 65 is not blank."},
    {kMsgIGESParameterSequenceNumber, "Parameter record %d: sequence number incorrect."},
    {kMsgIGESNoParameterRecord, "Parameter record %d does not exist."},
    {kMsgIGESTypeMismatch,
     "Parameter record %d: entity type number does not match directory record."},
    {kMsgIntegerInvalidCharacter, "Invalid character found while reading an integer number."},
    {kMsgRealInvalidCharacter, "Invalid character found while reading a real number."},
    {kMsgIGESStringLengthInvalid, "Invalid character found while reading a string length."},
    {kMsgIGESInvalidDelimiter, "An invalid character was specified as a delimiter"},
    {kMsgIGESDirectoryEnd, "The end of the directory section is incorrect. Expected to find first "
                           "line of first parameter record."},
    {kMsgIGESDirectoryEndAt,
     "Line %llu, \"%s\", follows the directory's last whole entry and is not the first line of "
     "the parameter section, which has P in column 73 and 1 in columns 74 to 80. Correct that "
     "line, or export the model again."},
    {kMsgIGESParameterRecordFailed, "Failed to input parameter record %d."},
    {kMsgIGESRecordLeftOutAt,
     "The entity of directory number %d is left out of the model: its parameters start at line "
     "%llu of \"%s\". Correct them there, or export the model again."},
    {kMsgIGESUnitFlag, "Invalid global section unit flag (%d)."},
    {kMsgIGESBlankStatus, "Directory record %d: invalid blank status number (%d). Setting to %d."},
    {kMsgIGESSubordinateSwitch,
     "Directory record %d: invalid subordinate entity switch number (%d). Setting to %d."},
    {kMsgIGESEntityUseFlag, "Directory record %d: invalid entity use flag (%d). Setting to %d."},
    {kMsgIGESHierarchy, "Directory record %d: invalid hierarchy number (%d). Setting to %d."},
    {kMsgRealEndOfFile, "End of file found while trying to read a real number."},
    {kMsgIntegerEndOfFile, "End of file found while trying to read an integer number."},
    {kMsgIGESStringEndOfFile, "End of file found while trying to read a string."},
    {kMsgIGESRuledCurve, "Parameter record %d: rule surface curve entity is not valid."},
    {kMsgIGESInvalidFormNumber, "Directory record %d: invalid form number (%d)."},
    {kMsgIGESFormNumberReset, "Directory record %d: invalid form number (%d). Setting to %d"},
    {kMsgIGESNullName, "[%s]"},
    {kMsgIGESRevolutionAngles, "Parameter record %d: surface of revolution start and end angles "
                               "out of order. (SA = %.15lf. TA = %.15lf)"},
    {kMsgIGESRuledDirection, "Parameter record %d: rule surface direction flag is not valid (%d)."},
    {kMsgIGESRuledDevelopable,
     "Parameter record %d: rule surface development flag is not valid (%d)."},
    {kMsgIGESUnboundedPlaneBoundary, "Parameter record %d: unbounded plane has a pointer to a "
                                     "boundary. Ignoring boundary."},
    {kMsgIGESPlaneZero, "Parameter record %d: all coefficients of plane are zero."},
    {kMsgIGESSplineSurfaceUNodes,
     "Parameter record %d: parametric spline surface has non-increasing parametrization between "
     "U nodes %d (%.15lf) and %d (%.15lf)."},
    {kMsgIGESSplineSurfaceVNodes,
     "Parameter record %d: parametric spline surface has non-increasing parametrization between "
     "V nodes %d (%.15lf) and %d (%.15lf)."},
    {kMsgIGESSplineParametrization,
     "Parameter record %d: parametric spline curve has non-increasing parametrization between "
     "nodes %d (%.15lf) and %d (%.15lf)."},
    {kMsgIGESOffsetCurveLimits, "Parameter record %d: offset curve has invalid limits: %.15lf to "
                                "%.15lf"},
    {kMsgIGESArcZeroRadius, "Parameter record %d: circular arc has zero radius."},
    {kMsgIGESArcRadiusMismatch, "Parameter record %d: circular arc radius (%.15lf) does not match "
                                "calculated radius (%.15lf)."},
    {kMsgIGESColorCoefficients,
     "Parameter record %d: color coefficients are not valid. Correcting."},
    {kMsgIGESSequenceNumberMissing, "Parameter record %d: sequence number %d is missing."},
    {kMsgIGESSplineSurfaceU,
     "Parameter record %d: parametric spline surface has invalid U parametrization. %d patches."},
    {kMsgIGESSplineSurfaceV,
     "Parameter record %d: parametric spline surface has invalid V parametrization. %d patches."},
    {kMsgIGESInvalidCount, "Parameter record %d: count %d is not valid."},
    {kMsgIGESWrongSequenceNumbers, "%d sequence numbers were incorrect."},
    {kMsgIGESNoTerminateSection,
     "The file ends at line %llu without its Terminate section: it is cut short, and the "
     "entities whose records lay past its end are left out. Export the model again, or copy "
     "the whole file."},
    {kMsgIGESCutShortInDirectory,
     "The file ends at line %llu, in its Directory Entry section, without its Terminate "
     "section: it is cut short before any entity's parameters, so none of it can be loaded. "
     "Export the model again, or copy the whole file."},
    {kMsgIGESNoEntity,
     "The IGES file \"%s\" holds nothing to machine: %s. Export the model again with the "
     "surfaces to machine selected, or give the path of the file that holds them."},
    {kMsgIGESSectionColumn,
     "Parameter record %d: section column is not valid. Expected 'P', found '%c'"},
    {kMsgIGESConicEndPoints, "Parameter record %d: conic arc endpoints do not agree with conic "
                             "arc equation. Start point: %f End point: %f"},
    {kMsgIGESCopiousDataIP, "Parameter record %d: copious data IP value (%d) is invalid."},
    {5076, "Product Identification From Sender"},
    {5077, "File Name"},
    {5078, "System ID"},
    {5079, "Preprocessor Version"},
    {5080, "Number Of Binary Digits For Integer Representation"},
    {5081, "Single Precision Magnitude"},
    {5082, "Single Precision Significance"},
    {5083, "Double Precision Magnitude"},
    {5084, "Double Precision Significance"},
    {5085, "Product Identification For The Receiver"},
    {5086, "Model Space Scale"},
    {5087, "Unit Flag"},
    {5088, "Units"},
    {5089, "Maximum Number Of Line Weight Gradations"},
    {5090, "Width Of Maximum Line Weight In Units"},
    {5091, "Date And Time Of Exchange File Generation"},
    {5092, "Minimum User-Intended Resolution"},
    {5093, "Approximate Maximum Coordinate Value"},
    {5094, "Name Of Author"},
    {5095, "Authors Organization"},
    {5096, "Version Number"},
    {5097, "Drafting Standard Code"},
    {5098, "Date And Time Model Was Created"},
    {kMsgIGESPropertiesCaption, "IGES File Properties"},
    {kMsgIGESFieldColumn, "Field"},
    {kMsgIGESValueColumn, "Value"},
    {kMsgIGESBoundedPlaneNoBoundary, "Parameter record %d: bounded plane has no boundary "
                                     "pointer. Treating as unbounded plane."},
    {kMsgIGESUnparametrisedPCurve, "Using XYZ representation of pcurve on unparametrized plane."},
    {kMsgIGESSplineSegments,
     "Parameter record %d: parametric spline curve has invalid number of segments, %d"},
    {kMsgIGESTrimmedSurfaceN1,
     "Parameter record %d: trimmed parametric surface has invalid N1 value: %d"},
    {kMsgIGESTrimmedSurfaceN2,
     "Parameter record %d: trimmed parametric surface has invalid N2 value: %d"},
    {kMsgIGESCompositeCount,
     "Parameter record %d: composite curve has an invalid number of constituent curves: %d"},
    {kMsgIGESInvalidBoundary, "Parameter record %d: trimmed surface %s has pointer to invalid "
                              "boundary. Ignoring boundary."},
    {kMsgIGESLineNoAxis, "Parameter record %d: line has coincident end points and cannot be an "
                         "axis of rotation."},
    {kMsgIGESPCurveOtherRepresentation,
     "Parameter record %d: preferred representation of curve on surface failed (%s). Using the "
     "other representation."},
    {kMsgIGESZeroRadius, "Parameter record %d: a radius of zero gives no surface."},
    {kMsgIGESZeroAxis, "Parameter record %d: axis direction has zero length."},
    {kMsgIGESReferenceAlongAxis, "Parameter record %d: reference direction is parallel to the "
                                 "axis. Using the default reference direction."},
    {kMsgIGESConeSemiAngle, "Parameter record %d: cone semi-angle (%.15lf) is not between -90 "
                            "and 90 degrees."},
    {kMsgIGESOffsetCurveKind, "Parameter record %d: offset curve distance kind %d cannot be "
                              "evaluated."},
    {kMsgIGESNoBoundary, "Parameter record %d: bounded surface has no boundary."},
    {kMsgIGESSolidReferencesItself,
     "Parameter record %d: Manifold Solid B-Rep Object references itself"},
    {kMsgIGESUnsupportedSubfigure, "Parameter record %d: unsupported singular subfigure "
                                   "instance. Please report to your supplier."},
    {kMsgIGESSolidWithoutShell,
     "Parameter record %d: Manifold Solid B-Rep Object does not reference a shell"},
    {kMsgIGESLoopEdgeIndex, "Parameter record %d: loop uses edge %d of an edge list of %d edges."},
    {kMsgIGESLoopSharedFace, "Parameter record %d: loop of the face of parameter record %d is "
                             "used by the face of parameter record %d on another surface. The "
                             "first face loses it."},
    {kMsgIGESSubfigureCycle, "Parameter record %d: subfigure definition contains itself. "
                             "Skipping it."},
    {kMsgIGESSubfigureTooDeep, "Parameter record %d: subfigures nest deeper than %d levels. "
                               "Skipping the deeper ones."},
    {kMsgIGESTransformationCycle, "Parameter record %d: transformation matrix chain comes back "
                                  "to a matrix it has passed."},
    {kMsgIGESSubfigureTooLarge, "Parameter record %d: subfigure instance expands past the file's "
                                "budget of %d entities. Skipping it."},
    {kMsgIGESPlaneBoundaryAdopted, "Parameter record %d: trimmed surface flags an outer boundary "
                                   "but has none; bounding it by the curve of its bounded plane."},
    {kMsgIGESWindowReversed, "Parameter record %d: surface parameter window lies outside its "
                             "knots or runs backwards; using the knot range."},
    {kMsgIGESParameterLinesFound, "Directory record %d: parameter line count does not match the "
                                  "file; the entity's lines were found by their back pointers."},
    {kMsgIGESTrimOutsideRange, "Parameter record %d: trimming curve leaves the parameter range of "
                               "its surface; the part outside is lost."},
    {kMsgIGESRevolutionPastFullTurn,
     "Parameter record %d: surface of revolution sweeps more than a full turn (SA = %.15lf. "
     "TA = %.15lf); reading one turn, SA = %.15lf. TA = %.15lf."},
};

}  // namespace

// Gives access to the table, which has internal linkage and cannot be named from other source
// files. The caller gets pairs of id and text in table order, not sorted, and has to look an id up
// by its value, never by its position. The texts come back as formats with their placeholders
// still in them; filling them in is left to the code that reports the message.
std::span<const SMessageText> IGESMessageTexts()
{
    // The array converts to a span that takes its length from the array type, so a new entry is
    // included without a count to update. Nothing is copied: the span points at the table itself,
    // which has static storage, so it does not dangle when this function returns. The elements are
    // const, so a caller cannot reword a message through it.
    return kIGESMessages;
}

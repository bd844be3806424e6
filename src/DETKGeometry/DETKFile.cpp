/*
 * Reads CATIA V4 and V5 files through IDetkLibrary and turns the library's records into entities
 * of the database. Read takes the process lock, calls Begin, opens the file and hands over to
 * ReadModel for V4, or to ReadPart or ReadAssembly for V5. Converters work from the bottom up: a
 * record's parts become entities first and their keys go into the entity built from it. Keys
 * gather in m_made so that Discard can take back a read that fails. TakeHeader must run before
 * conversion, because it makes the source entity whose key the V5 edges, loops and faces carry.
 */
#include "DETKGeometry/DETKFile.h"
#include "DETKGeometry/DETKFileSteps.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <mutex>
#include <optional>

#include "Core/Exceptions.h"
#include "Core/LiveWorkUnit.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/Messages.h"
#include "Core/ValueList.h"
#include "Database/EntityAttributes.h"
#include "Database/EntityDatabase.h"
#include "Database/SourceEntity.h"
#include "DETKGeometry/DETKEntities.h"
#include "DETKGeometry/DETKMessages.h"
#include "DETKGeometry/DETKSplineFill.h"
#include "DETKGeometry/DetkLibrary.h"
#include "IGES/IGESMessages.h"
#include "Platform/UniqueFile.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/ColorDefinition.h"

namespace {

// The library keeps one read state for the process.
std::mutex& DetkLock()
{
    // A function-local static is built on first use, and the language makes that safe between
    // threads. Both Read functions lock this one mutex, so a V4 read and a V5 read cannot overlap
    // either.
    static std::mutex lock;
    return lock;
}

// The library's log for one read: a fresh file in the temporary folder,
// removed when the read ends, rather than a fixed name beside the program.
class CDetkLog
{
public:
    CDetkLog()
    {
        std::error_code error;
        const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
        // A failed lookup leaves the file uncreated and does not stop the read: Path then returns
        // an empty string and InitRead or InitReadV5 gets that.
        if (!error)
            m_file.Create(folder.string(), "kavrel-detk-", ".log");
    }
    ~CDetkLog() { m_file.Remove(); }
    // The destructor removes the file, so a copy would delete the log while the first object still
    // used it.
    CDetkLog(const CDetkLog&) = delete;
    CDetkLog& operator=(const CDetkLog&) = delete;
    std::string Path() const { return m_file.IsOpen() ? m_file.Path() : std::string(); }

private:
    CUniqueFile m_file;
};

void Warn(CEntityDatabase* database, int id, const std::string& text)
{
    CString line;
    LoadMessageText(line, id, text.c_str());
    CLogFilePtr(kLogWarning, database).AppendString(line);
}

Cxyz<double> Ratios(const SDetkDirection* direction)
{
    // A missing direction becomes a value-initialised triple, so converters can copy optional
    // directions without testing each one. The entity does not record that the direction was
    // absent.
    return direction ? direction->ratios : Cxyz<double>{};
}

Cxyz<double> Coordinates(const SDetkBarePoint* point)
{
    return point ? point->xyz : Cxyz<double>{};
}

template <class R> const R* As(const SDetkRecord* record)
{
    // The cast is checked at run time: a null record or one of another type gives null. Most
    // converters answer null with kNoEntity, so a mistyped record passed through here is usually
    // skipped without an error.
    return dynamic_cast<const R*>(record);
}

}  // namespace

CDETKFile::CDETKFile(IDetkLibrary& library, std::string path)
    : m_library(library), m_path(std::move(path)),
      m_properties(std::make_unique<DETKFileProperties>(m_path))
{
}

// Runs once per V4 model and once per V5 file, before any geometry is converted. In a V4 file with
// several models each model replaces m_sourceKey, so entities made later carry the key of their
// own model.
void CDETKFile::TakeHeader(const SDetkHeader& header)
{
    m_properties->header.Fill(&header);
    CreateSourceEntity(m_sourceKey, *m_database, m_path, header.originatingSystem,
                       header.preprocessorVersion, static_cast<float>(header.lengthConversion));
    // The source entity is listed before the geometry made under it, so Discard, which works
    // backwards, erases it after that geometry.
    m_made.push_back(m_sourceKey);
}

// Logs the kind and the reason, then leaves by exception. It must not return: ConvertSurface ends
// in a call to it with no return value after it, and the fill helpers rely on CheckCount having
// stopped the conversion.
void CDETKFile::Damaged(std::int32_t kind, const char* what) const
{
    CString text;
    LoadMessageText(text, kMsgDETKDamagedRecord, kind, what);
    CLogFilePtr(kLogError, m_database).AppendString(text);
    ThrowSourceLocationException(kMsgBadInputData);
}

// Guards the copies that trust a count stored in the record. With 4 entries held, a count of 4
// passes, while 5 or -1 ends in Damaged. Call it before indexing a list or forming begin() +
// count, since neither of those checks the range itself.
void CDETKFile::CheckCount(std::int32_t kind, std::int32_t count, std::size_t held) const
{
    if (count < 0 || static_cast<std::size_t>(count) > held)
        Damaged(kind, "a count exceeds its list");
}

// Must come before any conversion, because logging, entity creation and Discard all use
// m_database. A null outputKeys is allowed and means the caller wants no key list.
void CDETKFile::Begin(CEntityDatabase& database, EntityList* outputKeys)
{
    m_database = &database;
    m_outputKeys = outputKeys;
}

// Takes back what the read has made so far, newest first. An edge or loop is listed after the
// curves it was built from, so it goes before them.
void CDETKFile::Discard()
{
    const std::vector<CEntityKey> keys(m_made.rbegin(), m_made.rend());
    m_database->GetEntityStore().EraseEntities(keys);
    m_made.clear();
    // The cached colour keys point at entities just erased. If they stayed, a later CreateColorKey
    // would hand out a dead key.
    m_colours.clear();
    m_sourceKey = kNoEntity;
    if (m_outputKeys)
        m_outputKeys->Clear();
}

// Keeps a sorted list sorted, since a plain Add could put the key out of order. The list must
// exist here; the callers test m_outputKeys first.
void CDETKFile::AddOutputKey(CEntityKey key)
{
    if (m_outputKeys->IsSorted())
        m_outputKeys->InsertSorted(key);
    else
        m_outputKeys->Add(key);
}

// Without an output list nothing is recorded at all: the key is not listed, and the name, colour
// and layer are not applied either.
void CDETKFile::SetAttributes(CEntityKey key, const SDetkInfo& info)
{
    if (!m_outputKeys)
        return;
    AddOutputKey(key);
    ApplyAttributes(key, info);
}

void CDETKFile::ApplyAttributes(CEntityKey key, const SDetkInfo& info)
{
    // Zero stands for no colour and no layer, and an empty name for no name. An entity with none
    // of the three gets no attributes object.
    if (info.name.empty() && info.colourId == 0 && info.layer == 0)
        return;
    // The colour is made before this entity's attributes are acquired, because CreateColorKey
    // opens holders of its own and commits a different entity.
    const CEntityKey colour = info.colourId != 0 ? CreateColorKey(info.colourId) : kNoEntity;
    CEntityAttributesHolderW attributes;
    attributes.Acquire(m_database, key, true);
    if (!info.name.empty())
        attributes->SetName(info.name);
    if (colour != kNoEntity)
        attributes->colours.SetSingle(colour);
    if (info.layer != 0)
        attributes->level = info.layer;
}

// Gives one colour entity per library colour id. The first call for an id builds and commits it,
// and later calls return the key from m_colours, so a thousand faces of one colour share one
// entity.
CEntityKey CDETKFile::CreateColorKey(std::int32_t colourId)
{
    if (const auto found = m_colours.find(colourId); found != m_colours.end())
        return found->second;
    std::int32_t r = 0, g = 0, b = 0, a = 0;
    const std::int32_t answer = m_library.GetRGBColor(colourId, r, g, b, a);
    // A failed lookup is logged but does not stop the read. The colour is still built from
    // whatever the four values hold, which start at 0, and it is cached, so the same id is not
    // asked for or logged again.
    if (answer != 0) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "CDETKFile::CreateColorKey : Colour %d result %dRGBA %d %d %d %d", colourId,
                      answer, r, g, b, a);
        CLogFilePtr(0x4000000, m_database).AppendText(text);
    }
    // Only the low eight bits of each channel are kept, so a value cannot spill into its
    // neighbour. Red lands lowest and alpha highest: r 255, g 128, b 0, a 0 packs to 0x000080FF.
    const auto byte = [](std::int32_t v) { return static_cast<std::uint32_t>(v) & 0xFFu; };
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<CColorDefinition> colour(
            m_database, static_cast<std::uint32_t>(kTypeColorDefinition), key);
        m_made.push_back(key);
        colour->SetColorRef(byte(a) << 24 | byte(b) << 16 | byte(g) << 8 | byte(r));
    }
    {
        CEntityAttributesHolderW attributes;
        attributes.Acquire(m_database, key, true);
        attributes->SetName(MessageText(kMsgIGESCustomColor));
    }
    // Both holders are closed by their blocks before the commit, so the entity is no longer held
    // for writing when it is handed over.
    m_database->GetEntityStore().CommitEntity(key);
    m_colours.emplace(colourId, key);
    return key;
}

// Entry point for a whole record read from the model, as opposed to ConvertCurve and
// ConvertSurface, which follow references inside records. A kind not listed gives kNoEntity
// without a message, and so the rest of the model still loads.
CEntityKey CDETKFile::ConvertModelEntity(std::int32_t kind, const SDetkRecord* record)
{
    switch (kind) {
    case detk::kTransformationOperator3D:
        return ConvertCartesianTransformationOperator3D(As<SDetkTransformationOperator3D>(record));
    case detk::kCartesianPoint:
        return ConvertCartesianPoint(As<SDetkCartesianPoint>(record));
    case detk::kLine:
        return ConvertLine(As<SDetkLine>(record));
    case detk::kCompositeCurve:
        return ConvertCompositeCurve(As<SDetkCompositeCurve>(record));
    case detk::kPlane:
        return ConvertPlane(As<SDetkPlane>(record));
    case detk::kCurveBoundedSurface:
        return ConvertCurveBoundedSurface(record);
    case detk::kCurve:
        if (const auto* curve = As<SDetkCurveReference>(record))
            return ConvertCurve(&curve->select);
        return kNoEntity;
    case detk::kSurface:
        if (const auto* surface = As<SDetkSurfaceReference>(record))
            return ConvertSurface(&surface->select);
        return kNoEntity;
    case detk::kGeometricSetReplica:
        return ConvertGeometricSetReplica(As<SDetkGeometricSetReplica>(record));
    case detk::kGeometricSet:
        return ConvertGeometricSet(As<SDetkGeometricSet>(record));
    case detk::kPipe: {
        // A pipe is not converted itself. The library builds a geometric set from it, which this
        // code then owns and must give back. The guard frees it after ConvertGeometricSet has
        // returned or thrown, and as a geometric set, not as a pipe.
        const SDetkGeometricSet* set = m_library.PipeToSet(record);
        struct SFree
        {
            IDetkLibrary& library;
            const SDetkGeometricSet* set;
            ~SFree()
            {
                if (set)
                    library.FreeEntity(detk::kGeometricSet, set);
            }
        } const release{m_library, set};
        return ConvertGeometricSet(set);
    }
    case detk::kParametricSurface:
        return ConvertParametricSurface(As<SDetkParametricSurface>(record));
    default:
        return kNoEntity;
    }
}

// Chooses the converter by the kind in the reference and checks the record against that kind
// through RecordOf. A null reference, an empty one or an unknown kind gives kNoEntity, which the
// caller stores as an absent curve, for example in a segment's parentCurve.
CEntityKey CDETKFile::ConvertCurve(const SDetkSelect* select)
{
    if (!select || !select->record)
        return kNoEntity;
    const SDetkRecord* r = select->record;
    switch (select->kind) {
    case detk::kLine:
        return ConvertLine(RecordOf<SDetkLine>(select->kind, r));
    case detk::kCircle:
        return ConvertCircle(RecordOf<SDetkCircle>(select->kind, r));
    case detk::kEllipse:
        return ConvertEllipse(RecordOf<SDetkConic>(select->kind, r));
    case detk::kHyperbola:
        return ConvertHyperbola(RecordOf<SDetkConic>(select->kind, r));
    case detk::kParabola:
        return ConvertParabola(RecordOf<SDetkConic>(select->kind, r));
    case detk::kTrimmedCurve:
        return ConvertTrimmedCurve(RecordOf<SDetkTrimmedCurve>(select->kind, r));
    case detk::kQuasiUniformCurve:
        return ConvertQuasiUniformCurve(RecordOf<SDetkBSplineCurve>(select->kind, r));
    case detk::kBSplineCurveWithKnots:
        return ConvertBSplineCurveWithKnots(RecordOf<SDetkBSplineCurve>(select->kind, r));
    case detk::kRationalBSplineCurveWithKnots:
        return ConvertRationalBSplineCurveWithKnots(RecordOf<SDetkBSplineCurve>(select->kind, r));
    case detk::kCompositeCurve:
        return ConvertCompositeCurve(RecordOf<SDetkCompositeCurve>(select->kind, r));
    case detk::kCompositeCurveSegment:
        return ConvertCompositeCurveSegment(RecordOf<SDetkCompositeCurveSegment>(select->kind, r));
    case detk::kConic:
        return ConvertConic(RecordOf<SDetkConic>(select->kind, r));
    case detk::kPolyline:
        return ConvertPolyline(RecordOf<SDetkPolyline>(select->kind, r));
    case detk::kBSplineCurve:
        return ConvertBSplineCurve(RecordOf<SDetkBSplineCurve>(select->kind, r));
    case detk::kPCurve:
        return ConvertPCurve(RecordOf<SDetkPCurve>(select->kind, r));
    case detk::kCompositeCurveOnSurface:
        return ConvertCompositeCurveOnSurface(
            RecordOf<SDetkCompositeCurveOnSurface>(select->kind, r));
    case detk::kBoundaryCurve:
        return ConvertBoundaryCurve(RecordOf<SDetkBoundaryCurve>(select->kind, r), kNoEntity);
    case detk::kOuterBoundaryCurve:
        return ConvertOuterBoundaryCurve(RecordOf<SDetkBoundaryCurve>(select->kind, r), kNoEntity);
    case detk::kSurfaceCurve:
        return ConvertSurfaceCurve(RecordOf<SDetkSurfaceCurve>(select->kind, r));
    case detk::kIntersectionCurve:
        return ConvertIntersectionCurve(RecordOf<SDetkSurfaceCurve>(select->kind, r));
    case detk::kSeamCurve:
        return ConvertSeamCurve(RecordOf<SDetkSurfaceCurve>(select->kind, r));
    case detk::kNestedCurve:
        return ConvertNestedCurve(RecordOf<SDetkNested>(select->kind, r));
    case detk::kUniformCurve:
        return ConvertUniformCurve(RecordOf<SDetkBSplineCurve>(select->kind, r));
    case detk::kBezierCurve:
        return ConvertBezierCurve(RecordOf<SDetkBSplineCurve>(select->kind, r));
    case detk::kRationalBSplineCurve:
        return ConvertRationalBSplineCurve(RecordOf<SDetkBSplineCurve>(select->kind, r));
    case detk::kCurveReplica:
        return ConvertCurveReplica(RecordOf<SDetkCurveReplica>(select->kind, r));
    case detk::kOffsetCurve2D:
        return ConvertOffsetCurve2D(RecordOf<SDetkOffsetCurve2D>(select->kind, r));
    case detk::kOffsetCurve3D:
        // No entity class takes a 3D offset curve; the rest of the file loads.
        CLogFilePtr(kLogWarning, m_database).AppendString(MessageText(kMsgDETKOffsetCurve3D));
        return kNoEntity;
    default:
        return kNoEntity;
    }
}

// Works as ConvertCurve does, with one more exit: the cases that break out of the switch end in
// Damaged. An unknown kind is skipped, but a plane or knotted B-spline whose record has another
// type is treated as a damaged file.
CEntityKey CDETKFile::ConvertSurface(const SDetkSelect* select)
{
    if (!select || !select->record)
        return kNoEntity;
    const SDetkRecord* r = select->record;
    switch (select->kind) {
    case detk::kCylindricalSurface:
        return ConvertCylindricalSurface(RecordOf<SDetkElementarySurface>(select->kind, r));
    case detk::kConicalSurface:
        return ConvertConicalSurface(RecordOf<SDetkElementarySurface>(select->kind, r));
    case detk::kSphericalSurface:
        return ConvertSphericalSurface(RecordOf<SDetkElementarySurface>(select->kind, r));
    case detk::kToroidalSurface:
        return ConvertToroidalSurface(RecordOf<SDetkElementarySurface>(select->kind, r));
    case detk::kSweptSurface:
        return ConvertSweptSurface(RecordOf<SDetkSweptSurface>(select->kind, r));
    case detk::kSurfaceOfLinearExtrusion:
        return ConvertSurfaceOfLinearExtrusion(
            RecordOf<SDetkSurfaceOfLinearExtrusion>(select->kind, r));
    case detk::kSurfaceOfRevolution:
        return ConvertSurfaceOfRevolution(RecordOf<SDetkSurfaceOfRevolution>(select->kind, r));
    case detk::kRuledSurface:
        return ConvertRuledSurface(RecordOf<SDetkRuledSurface>(select->kind, r));
    case detk::kRectangularCompositeSurface:
        return ConvertRectangularCompositeSurface(
            RecordOf<SDetkRectangularCompositeSurface>(select->kind, r));
    case detk::kRectangularTrimmedSurface:
        return ConvertRectangularTrimmedSurface(
            RecordOf<SDetkRectangularTrimmedSurface>(select->kind, r));
    case detk::kSurfacePatch:
        return ConvertSurfacePatch(RecordOf<SDetkSurfacePatch>(select->kind, r));
    case detk::kBSplineSurface:
        return ConvertBSplineSurface(RecordOf<SDetkBSplineSurface>(select->kind, r));
    case detk::kUniformSurface:
        return ConvertUniformSurface(RecordOf<SDetkBSplineSurface>(select->kind, r));
    case detk::kQuasiUniformSurface:
        return ConvertQuasiUniformSurface(RecordOf<SDetkBSplineSurface>(select->kind, r));
    case detk::kBezierSurface:
        return ConvertBezierSurface(RecordOf<SDetkBSplineSurface>(select->kind, r));
    case detk::kRationalBSplineSurface:
        return ConvertRationalBSplineSurface(RecordOf<SDetkBSplineSurface>(select->kind, r));
    case detk::kOffsetSurface:
        return ConvertOffsetSurface(RecordOf<SDetkOffsetSurface>(select->kind, r));
    case detk::kParametricSurface:
        return ConvertParametricSurface(RecordOf<SDetkParametricSurface>(select->kind, r));
    case detk::kSurfaceReplica:
        return ConvertSurfaceReplica(RecordOf<SDetkSurfaceReplica>(select->kind, r));
    case detk::kNestedSurface:
        return ConvertNestedSurface(RecordOf<SDetkNested>(select->kind, r));
    case detk::kPlane:
        if (const auto* plane = As<SDetkPlane>(r))
            return ConvertPlane(plane);
        break;
    case detk::kCurveBoundedSurface:
        return ConvertCurveBoundedSurface(r);
    case detk::kBSplineSurfaceWithKnots:
        if (const auto* surface = As<SDetkBSplineSurface>(r))
            return ConvertBSplineSurfaceWithKnots(surface);
        break;
    case detk::kRationalBSplineSurfaceWithKnots:
        if (const auto* surface = As<SDetkBSplineSurface>(r))
            return ConvertRationalBSplineSurfaceWithKnots(surface);
        break;
    default:
        return kNoEntity;
    }
    Damaged(select->kind, "the record is not of its kind");
}

CEntityKey CDETKFile::ConvertCartesianPoint(const SDetkCartesianPoint* record)
{
    if (!record)
        return kNoEntity;
    return Make<CDETKCartesianPoint>(record, [&](CDETKCartesianPoint& e) {
        e.dim = record->dim;
        e.coordinates = record->coordinates;
    });
}

CEntityKey CDETKFile::ConvertPointCoordinates(const SDetkBarePoint* point)
{
    if (!point)
        return kNoEntity;
    // The point is passed on as bare coordinates, so Make gets null where the other converters
    // pass their record.
    return Make<CDETKCartesianPoint>(nullptr, [&](CDETKCartesianPoint& e) {
        e.dim = point->dim;
        e.coordinates = point->xyz;
    });
}

CEntityKey CDETKFile::ConvertLine(const SDetkLine* record)
{
    if (!record)
        return kNoEntity;
    return Make<CDETKLine>(record, [&](CDETKLine& e) {
        // Without a start point the dimension keeps the entity's own default. Likewise a missing
        // vector leaves direction and magnitude untouched, while a vector without a direction
        // still passes on its magnitude.
        if (record->point)
            e.dim = record->point->dim;
        e.pnt = Coordinates(record->point);
        e.secondPoint = Coordinates(record->secondPoint);
        if (record->vector) {
            e.dirOrientation = Ratios(record->vector->direction);
            e.dirMagnitude = record->vector->magnitude;
        }
    });
}

// Accepts the two placement kinds and answers kNoEntity for the rest. Circles and other conics are
// still created in that case, with no position, so users of those entities must allow for an
// absent placement.
CEntityKey CDETKFile::ConvertPlacement(const SDetkSelect* select)
{
    if (!select)
        return kNoEntity;
    if (select->kind == detk::kAxisPlacement2D)
        return ConvertAxisPlacement2D(As<SDetkAxisPlacement2D>(select->record));
    if (select->kind == detk::kAxisPlacement3D)
        return ConvertAxisPlacement3D(As<SDetkAxisPlacement3D>(select->record));
    return kNoEntity;
}

CEntityKey CDETKFile::ConvertAxisPlacement2D(const SDetkAxisPlacement2D* record)
{
    if (!record)
        return kNoEntity;
    return Make<CDETKAxisPlacement2D>(record, [&](CDETKAxisPlacement2D& e) {
        e.location = Coordinates(record->location);
        e.refDirection = Ratios(record->refDirection);
    });
}

CEntityKey CDETKFile::ConvertAxisPlacement3D(const SDetkAxisPlacement3D* record)
{
    if (!record)
        return kNoEntity;
    return Make<CDETKAxisPlacement3D>(record, [&](CDETKAxisPlacement3D& e) {
        e.location = Coordinates(record->location);
        e.refDirection = Ratios(record->refDirection);
        e.axis = Ratios(record->axis);
    });
}

CEntityKey CDETKFile::ConvertCircle(const SDetkCircle* record)
{
    if (!record)
        return kNoEntity;
    const CVisit visit(*this, record, record->kind);
    const CEntityKey position = ConvertPlacement(record->placement);
    return Make<CDETKCircle>(record, [&](CDETKCircle& e) {
        e.position = position;
        e.radius = record->radius;
    });
}

// Shared path of the conics: the placement is converted first, then the entity is made and set
// adds the fields of its own type. Set runs only after the null test, so the callers' lambdas may
// read the record without a test.
template <class T, class TSet>
CEntityKey CDETKFile::ConvertPlacedConic(const SDetkConic* record, const TSet& set)
{
    if (!record)
        return kNoEntity;
    const CVisit visit(*this, record, record->kind);
    const CEntityKey position = ConvertPlacement(record->placement);
    return Make<T>(record, [&](T& e) {
        e.position = position;
        set(e);
    });
}

CEntityKey CDETKFile::ConvertEllipse(const SDetkConic* record)
{
    return ConvertPlacedConic<CDETKEllipse>(record, [&](CDETKEllipse& e) {
        e.semiAxis1 = record->first;
        e.semiAxis2 = record->second;
    });
}

CEntityKey CDETKFile::ConvertHyperbola(const SDetkConic* record)
{
    return ConvertPlacedConic<CDETKHyperbola>(record, [&](CDETKHyperbola& e) {
        e.semiAxis = record->first;
        e.semiImagAxis = record->second;
    });
}

CEntityKey CDETKFile::ConvertParabola(const SDetkConic* record)
{
    return ConvertPlacedConic<CDETKParabola>(
        record, [&](CDETKParabola& e) { e.focalDist = record->first; });
}

// A conic of kind 110 carries nothing but its placement.
CEntityKey CDETKFile::ConvertConic(const SDetkConic* record)
{
    return ConvertPlacedConic<CDETKConic>(record, [](CDETKConic&) {});
}

CEntityKey CDETKFile::ConvertTrimmedCurve(const SDetkTrimmedCurve* record)
{
    if (!record)
        return kNoEntity;
    const CVisit visit(*this, record, record->kind);
    // Trims are stored as they come: a point trim keeps parameter -1, a
    // parameter trim the point (-1, -1, -1).
    const auto trim = [](const SDetkTrim& t) {
        SDETKTrimmingValue value;
        // Both point kinds lead to the same result. A reader must decide by isPoint and not by the
        // fillers, because -1 can also be a genuine parameter. A parameter trim at 0.5 gives
        // isPoint false, parameter 0.5 and point (-1, -1, -1).
        value.isPoint = t.kind == detk::kPointTrim || t.kind == detk::kCartesianPoint;
        value.parameter = value.isPoint ? -1.0 : t.parameter;
        value.point = value.isPoint ? Coordinates(t.point) : Cxyz<double>{-1, -1, -1};
        return value;
    };
    // The basis curve is converted before Make, so its key is ready when the trimmed curve is
    // filled. A basis that cannot be converted leaves kNoEntity there, and the trimmed curve is
    // still made.
    const CEntityKey basis = ConvertCurve(record->basisCurve);
    return Make<CDETKTrimmedCurve>(record, [&](CDETKTrimmedCurve& e) {
        e.basisCurve = basis;
        e.trim1 = trim(record->trim1);
        e.trim2 = trim(record->trim2);
        e.senseAgreement = record->senseAgreement != 0;
        e.masterRepresentation = record->masterRepresentation;
    });
}

CEntityKey CDETKFile::ConvertPlane(const SDetkPlane* record)
{
    if (!record)
        return kNoEntity;
    const CEntityKey position = ConvertAxisPlacement3D(record->position);
    return Make<CDETKPlane>(record, [&](CDETKPlane& e) { e.position = position; });
}

CEntityKey
CDETKFile::ConvertCartesianTransformationOperator3D(const SDetkTransformationOperator3D* record)
{
    if (!record)
        return kNoEntity;
    return Make<CDETKCartesianTransformationOperator3D>(
        record, [&](CDETKCartesianTransformationOperator3D& e) {
            e.axis1 = Ratios(record->axis1);
            e.axis2 = Ratios(record->axis2);
            e.axis3 = Ratios(record->axis3);
            e.localOrigin = Coordinates(record->localOrigin);
            e.scale = record->scale;
        });
}

namespace {
// Declared ahead because ConvertBSplineCurveWithKnots calls it above its definition.
template <class TCurve> void FillKnots(TCurve& e, const SDetkBSplineCurve& record);
}  // namespace

CEntityKey CDETKFile::ConvertBSplineCurveWithKnots(const SDetkBSplineCurve* record)
{
    if (!record)
        return kNoEntity;
    CheckCount(record->kind, record->controlPointCount, record->controlPoints.size());
    // One count rules two lists, so it is held against the shorter. With 4 knots but only 3
    // multiplicities a count of 4 is refused, since FillKnots would read past the end of the
    // multiplicities.
    CheckCount(record->kind, record->knotCount,
               std::min(record->multiplicities.size(), record->knots.size()));
    return Make<CDETKBSplineCurveWithKnots>(record, [&](CDETKBSplineCurveWithKnots& e) {
        FillBSplineCurve(e, *record);
        FillKnots(e, *record);
    });
}

CEntityKey CDETKFile::ConvertBSplineCurve(const SDetkBSplineCurve* record)
{
    if (!record)
        return kNoEntity;
    CheckCount(record->kind, record->controlPointCount, record->controlPoints.size());
    return Make<CDETKBSplineCurve>(record,
                                   [&](CDETKBSplineCurve& e) { FillBSplineCurve(e, *record); });
}

CEntityKey CDETKFile::ConvertQuasiUniformCurve(const SDetkBSplineCurve* record)
{
    if (!record)
        return kNoEntity;
    CheckCount(record->kind, record->controlPointCount, record->controlPoints.size());
    return Make<CDETKQuasiUniformCurve>(
        record, [&](CDETKQuasiUniformCurve& e) { FillBSplineCurve(e, *record); });
}

// The parent curve may itself be a composite curve, so this can lead back into
// ConvertCompositeCurve. A parent that cannot be converted leaves kNoEntity and the segment is
// still made, which keeps its place in the curve.
CEntityKey CDETKFile::ConvertCompositeCurveSegment(const SDetkCompositeCurveSegment* record)
{
    if (!record)
        return kNoEntity;
    const CVisit visit(*this, record, record->kind);
    const CEntityKey parent = ConvertCurve(record->parentCurve);
    return Make<CDETKCompositeCurveSegment>(record, [&](CDETKCompositeCurveSegment& e) {
        e.transition = record->transition;
        e.sameSense = record->sameSense;
        e.parentCurve = parent;
    });
}

CEntityKey CDETKFile::ConvertCompositeCurve(const SDetkCompositeCurve* record)
{
    if (!record)
        return kNoEntity;
    const CVisit visit(*this, record, record->kind);
    // Checked before any segment is converted, because the loop and the look at the last segment
    // below both index the list by this count.
    CheckCount(record->kind, record->segmentCount, record->segments.size());
    std::vector<CEntityKey> segments;
    // The key is stored even when it is kNoEntity, so entry i still belongs to segment i and the
    // list stays as long as nSegments says.
    for (std::int32_t i = 0; i < record->segmentCount; ++i)
        segments.push_back(
            ConvertCompositeCurveSegment(record->segments[static_cast<std::size_t>(i)]));
    // The last segment's transition decides whether the curve is closed. With 3 segments it is
    // entry 2: a nonzero transition there means closed, 0 means open. A curve without segments, or
    // with a null last one, counts as open.
    const SDetkCompositeCurveSegment* last =
        record->segmentCount > 0
            ? record->segments[static_cast<std::size_t>(record->segmentCount - 1)]
            : nullptr;
    return Make<CDETKCompositeCurve>(record, [&](CDETKCompositeCurve& e) {
        e.segments = segments;
        e.selfIntersect = record->selfIntersect;
        e.nSegments = record->segmentCount;
        e.closedCurve = last && last->transition != 0;
    });
}

// Must pass before FillSurface, which copies by these counts without a test of its own. The u and
// v directions are checked apart, each count against the shorter of its knot and multiplicity
// lists.
void CDETKFile::CheckSurface(const SDetkBSplineSurface& record) const
{
    const std::int32_t kind = record.kind;
    CheckGrid(record);
    CheckCount(kind, record.uKnotCount,
               std::min(record.uMultiplicities.size(), record.uKnots.size()));
    CheckCount(kind, record.vKnotCount,
               std::min(record.vMultiplicities.size(), record.vKnots.size()));
}

namespace {
// Copies the grid and the knot data shared by the plain and rational surfaces. Being a template,
// it fills either entity type through the same field names; the weights are added by the rational
// converter.
template <class TSurface> void FillSurface(TSurface& e, const SDetkBSplineSurface& record)
{
    FillSplineGrid(e, record);
    const auto first = [](const auto& list, std::int32_t n) {
        // The parentheses matter: they build a vector of the elements between the two iterators,
        // whereas braces would build a vector holding the iterators. Only the first n entries are
        // taken, so a list longer than its count is cut to it.
        return std::vector(list.begin(), list.begin() + n);
    };
    e.uMultiplicities = first(record.uMultiplicities, record.uKnotCount);
    e.vMultiplicities = first(record.vMultiplicities, record.vKnotCount);
    e.uKnots = first(record.uKnots, record.uKnotCount);
    e.vKnots = first(record.vKnots, record.vKnotCount);
    e.uKnotCount = record.uKnotCount;
    e.vKnotCount = record.vKnotCount;
    e.knotSpec = record.knotSpec;
}

// Takes the first knotCount entries of both lists and so relies on the caller's CheckCount. With
// knotCount 2, knots {0, 1, 5} and multiplicities {4, 4, 1} become {0, 1} and {4, 4}.
template <class TCurve> void FillKnots(TCurve& e, const SDetkBSplineCurve& record)
{
    const auto m = static_cast<long>(record.knotCount);
    e.knotCount = record.knotCount;
    e.knotMultiplicities.assign(record.multiplicities.begin(), record.multiplicities.begin() + m);
    e.knots.assign(record.knots.begin(), record.knots.begin() + m);
    e.knotSpec = record.knotSpec;
}
}  // namespace

CEntityKey CDETKFile::ConvertBSplineSurfaceWithKnots(const SDetkBSplineSurface* record)
{
    if (!record)
        return kNoEntity;
    CheckSurface(*record);
    return Make<CDETKBSplineSurfaceWithKnots>(
        record, [&](CDETKBSplineSurfaceWithKnots& e) { FillSurface(e, *record); });
}

CEntityKey CDETKFile::ConvertRationalBSplineSurfaceWithKnots(const SDetkBSplineSurface* record)
{
    if (!record)
        return kNoEntity;
    CheckSurface(*record);
    // The weights have a check of their own, because CheckSurface covers just the grid and the
    // knots. It must come before SplineWeightRows builds the rows.
    CheckWeights(*record);
    return Make<CDETKRationalBSplineSurfaceWithKnots>(record,
                                                      [&](CDETKRationalBSplineSurfaceWithKnots& e) {
                                                          FillSurface(e, *record);
                                                          e.weightsData = SplineWeightRows(*record);
                                                      });
}

CEntityKey CDETKFile::ConvertRationalBSplineCurveWithKnots(const SDetkBSplineCurve* record)
{
    if (!record)
        return kNoEntity;
    CheckCount(record->kind, record->controlPointCount, record->controlPoints.size());
    // Each control point needs a weight, so the same count is also held against the weight list,
    // from which that many entries are copied below.
    CheckCount(record->kind, record->controlPointCount, record->weights.size());
    CheckCount(record->kind, record->knotCount,
               std::min(record->multiplicities.size(), record->knots.size()));
    return Make<CDETKRationalBSplineCurveWithKnots>(
        record, [&](CDETKRationalBSplineCurveWithKnots& e) {
            FillBSplineCurve(e, *record);
            FillKnots(e, *record);
            e.weightsData.assign(record->weights.begin(),
                                 record->weights.begin() + record->controlPointCount);
        });
}

CEntityKey CDETKFile::ConvertCurveBoundedSurface(const SDetkRecord* record)
{
    const auto* bounded = As<SDetkCurveBoundedSurface>(record);
    if (!bounded)
        return kNoEntity;
    const CVisit visit(*this, record, record->kind);
    // The surface comes first because each boundary curve is given its key as the surface it lies
    // on.
    const CEntityKey basis = ConvertSurface(bounded->basisSurface);
    // A negative boundary count is read as no boundaries and not as damage, unlike a negative
    // segment count. The check below therefore refuses just a count larger than the list.
    const std::int32_t count = std::max(bounded->boundaryCount, 0);
    CheckCount(record->kind, count, bounded->boundaries.size());
    std::vector<CEntityKey> boundaries;
    for (std::int32_t i = 0; i < count; ++i)
        boundaries.push_back(
            ConvertBoundaryCurve(bounded->boundaries[static_cast<std::size_t>(i)], basis));
    return Make<CDETKCurveBoundedSurface>(record, [&](CDETKCurveBoundedSurface& e) {
        e.basisSurface = basis;
        e.boundaryCount = bounded->boundaryCount;
        e.boundaries = boundaries;
        e.implicitOuter = bounded->implicitOuter;
    });
}

// ---- V4 -------------------------------------------------------------------

CEntityKey CCATIAFile::ConvertCurveBoundedSurface(const SDetkRecord* record)
{
    // Differs from the CDETKFile version in where boundaries come from: the library is asked for
    // each one as a composite curve, and the record's own boundary list is not used. Each such
    // curve belongs to this code until it is freed.
    const auto* bounded = As<SDetkCurveBoundedSurface>(record);
    if (!bounded)
        return kNoEntity;
    const CVisit visit(*this, record, record->kind);
    const CEntityKey basis = ConvertSurface(bounded->basisSurface);
    std::vector<CEntityKey> boundaries;
    const auto take = [&](const SDetkCompositeCurve* uv, bool outer) {
        // Released however the conversion leaves.
        struct SFree
        {
            IDetkLibrary& library;
            const SDetkCompositeCurve* record;
            ~SFree()
            {
                if (record)
                    library.FreeEntity(detk::kCompositeCurve, record);
            }
        } const release{m_library, uv};
        boundaries.push_back(ConvertBoundaryUV(uv, basis, outer));
    };
    // The outer boundary is taken first, so entry 0 is the outer one and inner boundaries start at
    // entry 1. If the library gives none, entry 0 is kNoEntity and the positions still hold.
    take(m_library.GetOuterBoundaryUV(record), true);
    const std::int32_t inner = m_library.GetNbInnerBoundaries(record);
    // The count comes from the library and there is no list to hold it against, so a fixed limit
    // keeps a damaged file from driving a near endless loop. 0 and 100000 are both accepted.
    if (inner < 0 || inner > 100000)
        Damaged(record->kind, "the inner boundary count is out of range");
    for (std::int32_t i = 0; i < inner; ++i)
        take(m_library.GetInnerBoundaryUV(record, i), false);
    return Make<CDETKCurveBoundedSurface>(record, [&](CDETKCurveBoundedSurface& e) {
        e.basisSurface = basis;
        e.boundaryCount = bounded->boundaryCount;
        e.boundaries = boundaries;
        e.implicitOuter = 0;
    });
}

CEntityKey CCATIAFile::ConvertBoundaryUV(const SDetkCompositeCurve* record, CEntityKey surface,
                                         bool outer)
{
    if (!record)
        return kNoEntity;
    const CVisit visit(*this, record, record->kind);
    CheckCount(record->kind, record->segmentCount, record->segments.size());
    std::vector<CEntityKey> segments;
    for (std::int32_t i = 0; i < record->segmentCount; ++i)
        segments.push_back(
            ConvertCompositeCurveSegment(record->segments[static_cast<std::size_t>(i)]));
    // One lambda fills both entity types, which works because an outer boundary can be passed as a
    // CDETKBoundaryCurve. The two results differ only in type, and that type is what tells outer
    // from inner later.
    const auto fill = [&](CDETKBoundaryCurve& e) {
        e.segments = segments;
        e.selfIntersect = record->selfIntersect;
        e.nSegments = record->segmentCount;
        // Set without looking at the last segment's transition, unlike in ConvertCompositeCurve: a
        // boundary is taken as closed.
        e.closedCurve = true;
        e.basisSurface = surface;
    };
    if (outer)
        return Make<CDETKOuterBoundaryCurve>(record, fill);
    return Make<CDETKBoundaryCurve>(record, fill);
}

// Walks the entities of the open model and converts the independent ones. Dependent entities are
// passed over here and arrive through the records that refer to them. An unreadable entity costs a
// warning, while damage found inside a record leaves by exception and undoes the whole read.
bool CCATIAFile::ReadModel(LiveWorkUnit* workUnit, const SDetkHeader& header)
{
    TakeHeader(header);
    const std::int32_t n = m_library.GetNbEntity();
    for (std::int32_t i = 0; i < n; ++i) {
        if (!m_library.IsEntityIndependant(i))
            continue;
        // Two numbers are in play: i counts positions in the model and is what the IsEntity
        // questions take, while e is the entity index used to read it and to ask for its infos.
        // Swapping them would read the wrong entity.
        const std::int32_t e = m_library.GetEntityIndex(i);
        std::int32_t kind = 0, typeCode = 0;
        const SDetkRecord* record = nullptr;
        const std::int32_t answer = m_library.ReadEntity(e, kind, typeCode, record);
        // Placed before the tests that follow, so that a record is given back when its type code
        // is skipped, when the read reports an error, and when a converter throws.
        struct SFree
        {
            IDetkLibrary& library;
            std::int32_t kind;
            const SDetkRecord* record;
            ~SFree()
            {
                if (record)
                    library.FreeEntity(kind, record);
            }
        } const release{m_library, kind, record};
        if (typeCode == 9 || typeCode == 15 || typeCode == 29 || typeCode == 31 || typeCode == 36 ||
            typeCode == 40 || typeCode >= 80)
            continue;
        if (answer != 0) {
            // The block names the entity also when its record cannot be read.
            SDetkInfo info;
            m_library.GetEntityInfos(e, info);
            CString text;
            LoadMessageText(text, kMsgDETKUnreadableEntity, e, typeCode, info.name.c_str());
            CLogFilePtr(kLogWarning, m_database).AppendString(text);
        } else if (kind == detk::kSewnGroup && m_library.IsEntitySewed(i)) {
            // A sewn group goes to ReadSewn only if the library also reports the entity as sewn;
            // if not, it is passed over in silence. The remaining kinds take the ordinary route
            // below.
            ReadSewn(e, typeCode, kind, record);
        } else if (kind != detk::kSewnGroup) {
            ConvertModelEntity(kind, record);
        }
        if (workUnit && n > 0)
            workUnit->SetProgress(static_cast<float>(i + 1) / static_cast<float>(n));
    }
    return true;
}

bool CCATIAFile::Read(CEntityDatabase& database, bool loadAllModels, EntityList* outputKeys,
                      LiveWorkUnit* workUnit, const ModelChooser& chooser)
{
    // The lock stands outside the try block, so Discard in the handlers below still runs before it
    // is released. It is a unique_lock because it has to be opened while the user chooses.
    std::unique_lock lock(DetkLock());
    Begin(database, outputKeys);
    try {
        std::vector<std::string> names;
        const std::int32_t count = m_library.GetListComponent(m_path, names);
        std::vector<std::int32_t> models;
        // Finding no models is logged but leaves the list empty, so the loop below does not run
        // and the result is true, as it is for a count of 0. A count below -1 means the read
        // itself failed and gives false.
        if (count == -1) {
            CLogFilePtr(kLogError, &database).AppendString(MessageText(kMsgDETKNoModels));
        } else if (count < 0) {
            CLogFilePtr(kLogError, &database).AppendString(MessageText(kMsgDETKIncomplete));
            return false;
        } else if (count == 1) {
            models.push_back(0);
        } else if (count > 1 && loadAllModels) {
            for (std::int32_t i = 0; i < count; ++i)
                models.push_back(i);
        } else if (count > 1 && chooser) {
            // No one waits on the library while the user chooses.
            lock.unlock();
            const std::optional<std::vector<std::int32_t>> chosen = chooser(names);
            lock.lock();
            // A cancelled choice has no value and becomes an empty list, so nothing is read and
            // the result is still true. Rows outside 0 to count - 1 are dropped, and the others
            // are read in the order chosen.
            for (const std::int32_t row : chosen.value_or(std::vector<std::int32_t>{}))
                if (row >= 0 && row < count)
                    models.push_back(row);
        } else if (count > 1) {
            models.push_back(0);
            std::string left;
            // Starts at 1 because model 0 is the one being read. Names A, B, C give the text "B,
            // C", with the separator added from the second name left out onwards.
            for (std::size_t i = 1; i < names.size(); ++i)
                left += (i > 1 ? ", " : "") + names[i];
            Warn(&database, kMsgDETKModelsLeftOut, left);
        }
        bool ok = true;
        for (std::size_t position = 0; position < models.size(); ++position) {
            const std::int32_t model = models[position];
            // The library's read state is closed however the model ends.
            struct SEnd
            {
                IDetkLibrary& library;
                ~SEnd() { library.EndRead(); }
            } const end{m_library};
            const CDetkLog log;
            // The list counts models from 0 and InitRead is given numbers from 1, so row 0 opens
            // model 1. The settings below are made after each successful InitRead, once per model.
            ok = m_library.InitRead(m_path, log.Path(), model + 1) == 0;
            if (ok) {
                m_library.SetConfigCloseBoundaries(1);
                m_library.SetConfigPlaneToUniform(0);
                m_library.SetConfigMockupAsPolyline(1);
                std::optional<LiveWorkUnit> unit;
                if (workUnit)
                    unit.emplace(*workUnit, static_cast<float>(position + 1) /
                                                static_cast<float>(models.size()));
                const SDetkHeader* header = m_library.GetHeader();
                ok = header && ReadModel(unit ? &*unit : nullptr, *header);
            }
            // The first model that fails ends the loop, and Discard then removes the models read
            // before it too. The caller gets the whole selection or nothing.
            if (!ok)
                break;
        }
        if (!ok)
            Discard();
        return ok;
    } catch (const CException&) {
        // A CException is passed on to the caller after the clean-up, whereas other standard
        // exceptions are logged and become false. By now the guards inside the try block have run,
        // so EndRead came before Discard.
        Discard();
        throw;
    } catch (const std::exception& error) {
        CLogFilePtr(kLogError, &database).AppendString(error.what());
        Discard();
        return false;
    }
}

// ---- V5 -------------------------------------------------------------------

namespace {
constexpr int kMaxProductDepth = 32;

bool IsExtension(const std::filesystem::path& path, const char* extension)
{
    std::string a = path.extension().string(), b = extension;
    // The parameter is unsigned char because tolower is undefined for negative values, which a
    // plain char can hold for letters outside ASCII. Lowering both sides makes ".catpart" match
    // ".CATPart".
    std::transform(a.begin(), a.end(), a.begin(), [](unsigned char c) { return std::tolower(c); });
    std::transform(b.begin(), b.end(), b.begin(), [](unsigned char c) { return std::tolower(c); });
    return a == b;
}
}  // namespace

// V5 reads ask the library for NURBS through SetConfigToNurbsV5, so just the rational curve with
// knots is accepted here. Other kinds give kNoEntity, and the edge using such a curve is made
// without a parent curve.
CEntityKey CCATIAv5File::ConvertCurve(const SDetkSelect* select)
{
    if (!select || select->kind != detk::kRationalBSplineCurveWithKnots)
        return kNoEntity;
    // The qualified name is needed: an unqualified call would come straight back to this function.
    return CDETKFile::ConvertCurve(select);
}

// The same filter for surfaces, with a harder result: ConvertFace gives up the face when its
// surface comes back as kNoEntity.
CEntityKey CCATIAv5File::ConvertSurface(const SDetkSelect* select)
{
    if (!select || select->kind != detk::kRationalBSplineSurfaceWithKnots)
        return kNoEntity;
    return CDETKFile::ConvertSurface(select);
}

void CCATIAv5File::SetAttributes(CEntityKey key, const SDetkInfo& info)
{
    if (!m_outputKeys)
        return;
    AddOutputKey(key);
    // A face without a name is named by its entity number, so number 42 gives the name "42"; -1
    // means there is no number. The change is made on a copy, as the info belongs to the library's
    // record. Type reads the store, so the entity must exist by now.
    if (info.name.empty() && info.entityNumber != -1 && Type(key) == kTypeDETKGenericFace) {
        SDetkInfo named = info;
        named.name = std::to_string(info.entityNumber);
        ApplyAttributes(key, named);
        return;
    }
    ApplyAttributes(key, info);
}

std::int32_t CDETKFile::Type(CEntityKey key) const
{
    return m_database->GetEntityStore().GetEntityType(key);
}

// Edges and loops carry an optional info, so null is allowed: the key is still listed, just
// without attributes. Unlike SetAttributes above, this gives no name from the entity number.
void CCATIAv5File::SetInfoAttributes(CEntityKey key, const SDetkInfo* info)
{
    if (!m_outputKeys)
        return;
    AddOutputKey(key);
    if (info)
        ApplyAttributes(key, *info);
}

// Turns one edge of a loop into a curve segment. It builds the entity by hand and so repeats the
// full sequence: create, note in m_made, fill, close the holder, commit, then set attributes.
CEntityKey CCATIAv5File::ConvertCoedge(const SDetkCoedge* coedge)
{
    if (!coedge)
        return kNoEntity;
    const CEntityKey curve = ConvertCurve(&coedge->curve);
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<CDETKCompositeCurveSegment> e(
            m_database, static_cast<std::uint32_t>(kTypeDETKCompositeCurveSegment), key);
        // Noted as soon as the key exists, before filling, so that an exception further on still
        // lets Discard find it.
        m_made.push_back(key);
        e->SetSourceKey(m_sourceKey);
        e->blankedStatus = coedge->info ? coedge->info->blankedStatus : 1;
        e->subordinateFlag = coedge->info ? coedge->info->subordinateFlag : 1;
        e->transition = 1;
        e->sameSense = coedge->sense != 0 ? 1 : 0;
        e->parentCurve = curve;
    }
    m_database->GetEntityStore().CommitEntity(key);
    SetInfoAttributes(key, coedge->info);
    return key;
}

// Builds a boundary curve from the loop's edges, all converted before the loop's own entity is
// opened. A null loop gives kNoEntity, which makes ConvertFace drop the whole face.
CEntityKey CCATIAv5File::ConvertLoop(const SDetkLoop* loop, CEntityKey surface)
{
    if (!loop)
        return kNoEntity;
    std::vector<CEntityKey> segments;
    for (const SDetkCoedge* coedge : loop->coedges) {
        const SDetkCoedge* chosen = coedge;
        // Neighbouring faces share an edge through a pair of coedges, and the list may hold the
        // one of the other face. Its partner is taken if that lies on this loop's face. If neither
        // does, the edge becomes null and kNoEntity keeps its place among the segments.
        if (chosen && chosen->face != loop->face)
            chosen = chosen->adjacent && chosen->adjacent->face == loop->face ? chosen->adjacent
                                                                              : nullptr;
        segments.push_back(ConvertCoedge(chosen));
    }
    const auto fill = [&](CDETKBoundaryCurve& e) {
        e.SetSourceKey(m_sourceKey);
        e.blankedStatus = loop->info ? loop->info->blankedStatus : 1;
        e.subordinateFlag = loop->info ? loop->info->subordinateFlag : 1;
        e.segments = segments;
        e.selfIntersect = 0;
        e.nSegments = static_cast<std::int32_t>(segments.size());
        e.closedCurve = true;
        e.basisSurface = surface;
    };
    CEntityKey key = kNoEntity;
    if (loop->isOuter) {
        CEntityHolderW<CDETKOuterBoundaryCurve> e(
            m_database, static_cast<std::uint32_t>(kTypeDETKOuterBoundaryCurve), key);
        m_made.push_back(key);
        fill(*e);
    } else {
        CEntityHolderW<CDETKBoundaryCurve> e(
            m_database, static_cast<std::uint32_t>(kTypeDETKBoundaryCurve), key);
        m_made.push_back(key);
        fill(*e);
    }
    // Reached after either branch has closed its holder, so the commit and the attributes are
    // common to both types.
    m_database->GetEntityStore().CommitEntity(key);
    SetInfoAttributes(key, loop->info);
    return key;
}

// Makes a face from a surface and its loops, or gives kNoEntity if the surface, a loop or the
// outer boundary is missing. ReadShells reports such a face as dropped and goes on with the next.
CEntityKey CCATIAv5File::ConvertFace(const SDetkFace* face, const SDetkTransform& placement)
{
    if (!face || !face->surface.record)
        return kNoEntity;
    // The placement must be applied before ConvertSurface copies the values out of the record, or
    // the surface would stay in the part's own coordinates. It is applied to the surface alone; no
    // transform is applied here to the loops.
    m_library.TransformEntity(placement, face->surface.kind, face->surface.record);
    const CEntityKey surface = ConvertSurface(&face->surface);
    if (surface == kNoEntity)
        return kNoEntity;
    CEntityKey outer = kNoEntity;
    std::vector<CEntityKey> inner;
    for (const SDetkLoop* loop : face->loops) {
        const CEntityKey key = ConvertLoop(loop, surface);
        if (key == kNoEntity)
            return kNoEntity;
        // The loop's role is read back from the type of the entity that ConvertLoop made, so the
        // two functions must agree on which type means outer.
        if (Type(key) == kTypeDETKOuterBoundaryCurve)
            outer = key;
        else
            inner.push_back(key);
    }
    if (outer == kNoEntity)
        return kNoEntity;
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<CDETKGenericFace> e(m_database,
                                           static_cast<std::uint32_t>(kTypeDETKGenericFace), key);
        m_made.push_back(key);
        e->SetSourceKey(m_sourceKey);
        e->blankedStatus = face->info ? face->info->blankedStatus : 0;
        e->subordinateFlag = face->info ? face->info->subordinateFlag : 0;
        e->faceGeometry = surface;
        // The outer boundary goes in first whatever its place in the loop list, so bounds[0] is
        // the outer one and the inner ones follow in file order.
        e->bounds.push_back(outer);
        e->bounds.insert(e->bounds.end(), inner.begin(), inner.end());
        e->reversed = face->sense == 0;
    }
    m_database->GetEntityStore().CommitEntity(key);
    SetAttributes(key, face->surface.record->info);
    return key;
}

// Reads the shells of the open part. Axis systems become transformation operators, infinite planes
// are passed over, and a normal shell is converted face by face if its blanked status is 0. A
// shell that cannot be read is skipped without ending the part.
void CCATIAv5File::ReadShells(const SDetkTransform& placement, LiveWorkUnit& parent)
{
    LiveWorkUnit unit(parent, 0.9f);
    const std::int32_t n = m_library.GetNbShells();
    for (std::int32_t i = 0; i < n; ++i) {
        // Called exactly once per pass and before any skip, because it moves the library on to the
        // next shell.
        const std::int32_t id = m_library.GetNextShell();
        if (m_library.IsAxisPlacementShell(id)) {
            const SDetkTransformationOperator3D* record = nullptr;
            if (m_library.ReadAxisPlacementShell(id, record) == 0 && record) {
                struct SFree
                {
                    IDetkLibrary& library;
                    const SDetkRecord* record;
                    // Freed as the kind it was read as.
                    ~SFree() { library.FreeEntity(detk::kTransformationOperator3D, record); }
                } const release{m_library, record};
                m_library.TransformEntity(placement, detk::kTransformationOperator3D, record);
                const CEntityKey key = ConvertCartesianTransformationOperator3D(record);
                // The name comes from the shell, so it is set here directly and does not depend on
                // there being an output list.
                CEntityAttributesHolderW attributes;
                attributes.Acquire(m_database, key, true);
                attributes->SetName(m_library.GetShellName(id));
            }
            continue;
        }
        if (m_library.IsInfinitePlaneShell(id))
            continue;
        struct SEnd
        {
            IDetkLibrary& library;
            ~SEnd() { library.EndShell(); }
        } const end{m_library};
        // The guard above is already in place, so EndShell also follows a ReadShell that fails.
        // Shells that left through the earlier branches never reach it and get no EndShell.
        m_library.ActivateTopologySettings(2);
        const SDetkShell* shell = nullptr;
        if (m_library.ReadShell(id, shell) == 0 && shell && shell->blankedStatus == 0) {
            // Every face is visited: one that fails costs that face only.
            for (std::size_t j = 0; j < shell->faces.size(); ++j) {
                const SDetkFace* face = shell->faces[j];
                // The tests run left to right, so ConvertFace is tried only on a face that exists
                // and was set up properly. Each of the three failures ends in the same warning,
                // which counts from 1: faces[0] is reported as 1.
                if (face && !face->initFails && ConvertFace(face, placement) != kNoEntity)
                    continue;
                Warn(m_database, kMsgDETKFaceDropped, std::to_string(j + 1));
            }
        }
        unit.SetProgress(static_cast<std::uint64_t>(i), static_cast<std::uint64_t>(n));
    }
}

// Reads one part into the entities of the current read. It takes no header, since Read has already
// taken one for the whole file, so each part of an assembly shares one source entity.
bool CCATIAv5File::ReadPart(const std::string& path, const SDetkTransform& placement,
                            LiveWorkUnit& unit)
{
    struct SEnd
    {
        IDetkLibrary& library;
        ~SEnd() { library.EndPart(); }
    } const end{m_library};
    // EndPart follows even when this fails, because the guard is built first. The false result
    // ends the read if the part is the file itself, but costs only a warning if it is a child of
    // an assembly.
    if (m_library.InitPart(path) != 0)
        return false;
    ReadShells(placement, unit);
    ReadWires(placement, unit);
    return true;
}

// Reads the children of one product and calls itself for products among them. It returns false
// only when the child list cannot be obtained; a child that fails is reported and the others still
// load.
bool CCATIAv5File::ReadAssembly(const std::string& path, std::int32_t id,
                                const SDetkTransform& placement, int depth, LiveWorkUnit& parent)
{
    std::vector<SDetkChild> children;
    if (m_library.GetListTreeAssembly(id, path, children) != 0)
        return false;
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(path).parent_path().lexically_normal();
    for (std::size_t i = 0; i < children.size(); ++i) {
        const SDetkChild& child = children[i];
        LiveWorkUnit unit(parent, static_cast<float>(i + 1) / static_cast<float>(children.size()));
        // Placements build up on the way down: a part inside product B inside product A is placed
        // by root * A * B. The order of the factors matters, as matrix products cannot be swapped.
        const SDetkTransform t = placement * child.matrix;
        if (child.flag1 != 0 || child.flag2 != 1)
            continue;
        // Child paths come from inside the file: only files below the
        // product's own folder are read. A part placed twice is read at
        // each placement; a product already open above this one would
        // recurse without end.
        const fs::path given(child.path);
        // Normalising folds the dots so that the test below sees where the path really leads. From
        // folder /a/b, "c/x.CATPart" stays inside, while "c/../../y.CATPart" becomes /a/y.CATPart,
        // whose relative form starts with ".." and is refused.
        const fs::path resolved = (given.is_absolute() ? given : folder / given).lexically_normal();
        const fs::path inside = resolved.lexically_relative(folder);
        const bool product = IsExtension(resolved, ".CATProduct");
        // An empty relative path means the two have no common base, such as different drives. The
        // root product has depth 0, so children of a product at depth 32 are refused, parts
        // included.
        if (inside.empty() || *inside.begin() == ".." || depth >= kMaxProductDepth ||
            (product && m_visited.count(resolved.string()) != 0)) {
            Warn(m_database, kMsgDETKChildRefused, child.path);
            continue;
        }
        bool ok = true;
        if (product) {
            // The path is in the set only while the product is being read, so it holds the chain
            // of open products. The same product can therefore appear again beside this one, but
            // not beneath itself.
            m_visited.insert(resolved.string());
            ok = ReadAssembly(resolved.string(), child.id, t, depth + 1, unit);
            m_visited.erase(resolved.string());
        } else if (IsExtension(resolved, ".CATPart")) {
            ok = ReadPart(resolved.string(), t, unit);
        } else {
            continue;
        }
        if (!ok)
            Warn(m_database, kMsgDETKFailedToLoad, child.path);
    }
    return true;
}

// Works on a copy so the library's header stays as it is. If the header has no file version, the
// number from GetFileVersion fills it, so 18 becomes "18"; values outside 1 to 9999 leave it
// empty.
bool CCATIAv5File::ReadHeader(std::int32_t version)
{
    const SDetkHeader* header = m_library.GetHeaderV5();
    if (!header)
        return false;
    SDetkHeader copy = *header;
    if (copy.fileVersion.empty() && version > 0 && version <= 9999)
        copy.fileVersion = std::to_string(version);
    TakeHeader(copy);
    return true;
}

// Reads a part or a whole assembly under one lock and as one unit: a false result or an exception
// takes back what was made, including parts that had loaded well.
bool CCATIAv5File::Read(CEntityDatabase& database, EntityList* outputKeys, LiveWorkUnit* workUnit)
{
    const std::lock_guard lock(DetkLock());
    LiveWorkUnit detached;
    // The functions below take the unit by reference, so a local one is used when the caller
    // passes none.
    LiveWorkUnit& unit = workUnit ? *workUnit : detached;
    Begin(database, outputKeys);
    try {
        const std::int32_t version = m_library.GetFileVersion(m_path);
        // A version outside 7 to 19 draws a warning and the read goes on. 0 is let through without
        // one.
        if (version != 0 && (version < 7 || version > 19))
            Warn(&database, kMsgDETKUnsupportedVersion, m_path);
        struct SEnd
        {
            IDetkLibrary& library;
            ~SEnd() { library.EndReadV5(); }
        } const end{m_library};
        const CDetkLog log;
        bool ok = m_library.InitReadV5(m_path, log.Path()) == 0;
        if (ok) {
            // Built before InitAssembly, so EndAssembly also follows a failed start. Being in the
            // inner block, it runs before EndReadV5, which closes the file session around it.
            struct SEndAssembly
            {
                IDetkLibrary& library;
                ~SEndAssembly() { library.EndAssembly(); }
            } const endAssembly{m_library};
            // Stored in the same normalised form that ReadAssembly uses for children, so a child
            // that names the root file again is recognised and refused.
            m_visited.insert(std::filesystem::path(m_path).lexically_normal().string());
            m_library.SetConfigToNurbsV5(1);
            const std::int32_t kind = m_library.InitAssembly(m_path);
            if (kind == 2) {
                // The header comes first and the && stops the read without it, because the
                // entities made by ReadPart need the source key it creates.
                ok = ReadHeader(version) && ReadPart(m_path, SDetkTransform(), unit);
            } else if (kind == 0) {
                const std::int32_t root = m_library.GetAsmRoot();
                // A root that does not meet both conditions is left unread and ok stays true, so
                // the result is a successful read that adds nothing. A kind other than 2 or 0 is a
                // failure.
                if (m_library.GetAsmRootVisibility(root) == 0 &&
                    m_library.GetAsmRootActivation(root) == 1)
                    ok = ReadHeader(version) &&
                         ReadAssembly(m_path, root, m_library.GetAsmRootMatrix(root), 0, unit);
            } else {
                ok = false;
            }
        }
        if (!ok)
            Discard();
        return ok;
    } catch (const CException&) {
        Discard();
        throw;
    } catch (const std::exception& error) {
        CLogFilePtr(kLogError, &database).AppendString(error.what());
        Discard();
        return false;
    }
}

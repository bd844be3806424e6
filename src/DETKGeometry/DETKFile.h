#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Core/EntityKey.h"
#include "DETKGeometry/DETKFileProperties.h"
#include "DETKGeometry/DETKRecords.h"

class CEntityDatabase;
class EntityList;
class IDetkLibrary;
class LiveWorkUnit;
class CDETKBase;

// The CATIA reader: walks a file through the CATIA library and turns each
// record into a CATIA entity. Referenced records are converted first, depth
// first, into entities of their own. Every entity a failed read made is
// erased again, so a failure leaves nothing behind.
class CDETKFile
{
public:
    CDETKFile(IDetkLibrary& library, std::string path);
    virtual ~CDETKFile() = default;
    CDETKFile(const CDETKFile&) = delete;
    CDETKFile& operator=(const CDETKFile&) = delete;

    // Top-level routing of a V4 model's records; other kinds give 0.
    CEntityKey ConvertModelEntity(std::int32_t kind, const SDetkRecord* record);

    virtual CEntityKey ConvertCurve(const SDetkSelect* select);
    virtual CEntityKey ConvertSurface(const SDetkSelect* select);
    virtual CEntityKey ConvertCurveBoundedSurface(const SDetkRecord* record);

    CEntityKey ConvertCartesianPoint(const SDetkCartesianPoint* record);
    CEntityKey ConvertPointCoordinates(const SDetkBarePoint* point);
    CEntityKey ConvertLine(const SDetkLine* record);
    CEntityKey ConvertCircle(const SDetkCircle* record);
    CEntityKey ConvertPlacement(const SDetkSelect* select);
    CEntityKey ConvertEllipse(const SDetkConic* record);
    CEntityKey ConvertHyperbola(const SDetkConic* record);
    CEntityKey ConvertParabola(const SDetkConic* record);
    CEntityKey ConvertTrimmedCurve(const SDetkTrimmedCurve* record);
    CEntityKey ConvertAxisPlacement2D(const SDetkAxisPlacement2D* record);
    CEntityKey ConvertAxisPlacement3D(const SDetkAxisPlacement3D* record);
    CEntityKey ConvertPlane(const SDetkPlane* record);
    CEntityKey
    ConvertCartesianTransformationOperator3D(const SDetkTransformationOperator3D* record);
    CEntityKey ConvertBSplineCurveWithKnots(const SDetkBSplineCurve* record);
    virtual CEntityKey ConvertQuasiUniformCurve(const SDetkBSplineCurve* record);
    CEntityKey ConvertCompositeCurveSegment(const SDetkCompositeCurveSegment* record);
    CEntityKey ConvertCompositeCurve(const SDetkCompositeCurve* record);
    CEntityKey ConvertBSplineSurfaceWithKnots(const SDetkBSplineSurface* record);
    CEntityKey ConvertRationalBSplineCurveWithKnots(const SDetkBSplineCurve* record);
    CEntityKey ConvertRationalBSplineSurfaceWithKnots(const SDetkBSplineSurface* record);

    // Joins the output keys and gives the entity the block's name, colour and
    // layer.
    virtual void SetAttributes(CEntityKey key, const SDetkInfo& info);
    // One colour definition per colour id per reader.
    CEntityKey CreateColorKey(std::int32_t colourId);

    const std::vector<CEntityKey>& Made() const { return m_made; }
    const DETKFileProperties& Properties() const { return *m_properties; }
    // Hands the properties to the caller after a successful read.
    std::unique_ptr<DETKFileProperties> TakeProperties() { return std::move(m_properties); }

protected:
    // A conversion's frame: the depth cap and the records in progress, which
    // stop a record that refers to itself.
    class CVisit;
    template <class T, class TFill> CEntityKey Make(const SDetkRecord* withInfo, const TFill& fill);
    template <class T, class TSet>
    CEntityKey ConvertPlacedConic(const SDetkConic* record, const TSet& set);
    // Raises 5717 after logging what is wrong with the record kind.
    [[noreturn]] void Damaged(std::int32_t kind, const char* what) const;
    void CheckSurface(const SDetkBSplineSurface& record) const;
    void CheckCount(std::int32_t kind, std::int32_t count, std::size_t held) const;
    // Erases what this read made; the read has failed.
    void Discard();
    void Begin(CEntityDatabase& database, EntityList* outputKeys);
    // Keeps the header and makes the source entity every entity refers to.
    void TakeHeader(const SDetkHeader& header);
    void AddOutputKey(CEntityKey key);
    std::int32_t Type(CEntityKey key) const;
    void ApplyAttributes(CEntityKey key, const SDetkInfo& info);

    IDetkLibrary& m_library;
    std::string m_path;
    CEntityDatabase* m_database = nullptr;
    EntityList* m_outputKeys = nullptr;
    CEntityKey m_sourceKey = kNoEntity;
    std::map<std::int32_t, CEntityKey> m_colours;
    std::vector<CEntityKey> m_made;
    std::unique_ptr<DETKFileProperties> m_properties;
    std::set<const void*> m_inProgress;
    int m_depth = 0;
};

// The CATIA V4 reader.
class CCATIAFile : public CDETKFile
{
public:
    using CDETKFile::CDETKFile;

    // Asked, without the reader's lock, which of several models to read: the
    // 0-based rows chosen, or nothing for Cancel.
    using ModelChooser =
        std::function<std::optional<std::vector<std::int32_t>>(const std::vector<std::string>&)>;

    // Reads the file's models: all of them with loadAllModels, else those the
    // chooser picks; without a chooser the first, logging the names left out.
    // False, with the reason logged and nothing left in the database, when a
    // model cannot be read.
    bool Read(CEntityDatabase& database, bool loadAllModels, EntityList* outputKeys,
              LiveWorkUnit* workUnit, const ModelChooser& chooser = {});

    CEntityKey ConvertCurveBoundedSurface(const SDetkRecord* record) override;

private:
    bool ReadModel(LiveWorkUnit* workUnit, const SDetkHeader& header);
    CEntityKey ConvertBoundaryUV(const SDetkCompositeCurve* record, CEntityKey surface, bool outer);
};

// The CATIA V5 reader: a part, or a product and the parts and products below
// it. Every curve and surface arrives as a rational B-spline with knots.
class CCATIAv5File : public CDETKFile
{
public:
    using CDETKFile::CDETKFile;

    bool Read(CEntityDatabase& database, EntityList* outputKeys, LiveWorkUnit* workUnit);

    CEntityKey ConvertCurve(const SDetkSelect* select) override;
    CEntityKey ConvertSurface(const SDetkSelect* select) override;
    // Generic faces with no name are named after their entity number.
    void SetAttributes(CEntityKey key, const SDetkInfo& info) override;

    CEntityKey ConvertFace(const SDetkFace* face, const SDetkTransform& placement);
    CEntityKey ConvertLoop(const SDetkLoop* loop, CEntityKey surface);
    CEntityKey ConvertCoedge(const SDetkCoedge* coedge);

private:
    bool ReadHeader(std::int32_t version);
    bool ReadAssembly(const std::string& path, std::int32_t id, const SDetkTransform& placement,
                      int depth);
    bool ReadPart(const std::string& path, const SDetkTransform& placement);
    void ReadShells(const SDetkTransform& placement);
    void SetInfoAttributes(CEntityKey key, const SDetkInfo* info);

    std::set<std::string> m_visited;
};

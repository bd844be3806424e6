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
    // Conics of kind 110, directions, vectors, trimming selects, and the
    // transformation records that replicas refer to.
    virtual CEntityKey ConvertConic(const SDetkConic* record);
    virtual CEntityKey ConvertDirection(const SDetkDirection* record);
    virtual CEntityKey ConvertVector(const SDetkVector* record);
    virtual CEntityKey ConvertTrimmingSelect(const SDetkTrim* select);
    virtual CEntityKey ConvertCartesianTransformationOperator(const SDetkTransformation* record);
    virtual CEntityKey
    ConvertCartesianTransformationOperator2D(const SDetkTransformationOperator2D* record);
    CEntityKey ConvertBSplineCurveWithKnots(const SDetkBSplineCurve* record);
    virtual CEntityKey ConvertQuasiUniformCurve(const SDetkBSplineCurve* record);
    CEntityKey ConvertCompositeCurveSegment(const SDetkCompositeCurveSegment* record);
    CEntityKey ConvertCompositeCurve(const SDetkCompositeCurve* record);
    CEntityKey ConvertBSplineSurfaceWithKnots(const SDetkBSplineSurface* record);
    CEntityKey ConvertRationalBSplineCurveWithKnots(const SDetkBSplineCurve* record);
    CEntityKey ConvertRationalBSplineSurfaceWithKnots(const SDetkBSplineSurface* record);

    // Polylines, B-spline curves without knots, curves on surfaces, pcurves,
    // geometric sets, and the two selects that reach any representation item
    // or set element by its kind.
    CEntityKey ConvertPolyline(const SDetkPolyline* record);
    CEntityKey ConvertBSplineCurve(const SDetkBSplineCurve* record);
    CEntityKey ConvertCompositeCurveOnSurface(const SDetkCompositeCurveOnSurface* record);
    // surface: the key of the surface the boundary bounds; 0 when the
    // boundary is reached as a curve.
    CEntityKey ConvertBoundaryCurve(const SDetkBoundaryCurve* record, CEntityKey surface);
    CEntityKey ConvertOuterBoundaryCurve(const SDetkBoundaryCurve* record, CEntityKey surface);
    CEntityKey ConvertSurfaceCurve(const SDetkSurfaceCurve* record);
    CEntityKey ConvertSeamCurve(const SDetkSurfaceCurve* record);
    CEntityKey ConvertIntersectionCurve(const SDetkSurfaceCurve* record);
    CEntityKey ConvertPCurveOrSurface(const SDetkSelect* select);
    CEntityKey ConvertPCurve(const SDetkPCurve* record);
    CEntityKey ConvertDefinitionalRepresentation(const SDetkDefinitionalRepresentation* record);
    CEntityKey
    ConvertParametricRepresentationContext(const SDetkParametricRepresentationContext* record);
    CEntityKey ConvertRepresentationItem(const SDetkSelect* select);
    CEntityKey ConvertGeometricSetElement(const SDetkSelect* select);
    CEntityKey ConvertGeometricSet(const SDetkGeometricSet* record);
    CEntityKey ConvertGeometricCurveSet(const SDetkGeometricCurveSet* record);
    CEntityKey ConvertGeometricSetReplica(const SDetkGeometricSetReplica* record);

protected:
    // Both selects send a kind where the base reader's dispatchers send it.
    CEntityKey ConvertSelected(const SDetkSelect* select, bool setElement);
    std::vector<CEntityKey> ConvertSegments(const SDetkCompositeCurve& record);
    std::vector<CEntityKey> ConvertSetElements(std::int32_t kind, std::int32_t count,
                                               const std::vector<const SDetkSelect*>& elements);
    template <class T> CEntityKey ConvertCurveOnSurfaces(const SDetkSurfaceCurve* record);
    template <class T>
    CEntityKey ConvertBoundary(const SDetkBoundaryCurve* record, CEntityKey surface);

public:
    // Shells, faces, bounds, loops and edges. A reference of a kind not
    // listed, or without its record, gives 0. The shells advance the work
    // unit's progress face by face, which is where a cancelled read stops;
    // without a work unit they convert the same and report nothing.
    CEntityKey ConvertShellReference(const SDetkSelect* reference, LiveWorkUnit* workUnit);
    CEntityKey ConvertClosedShell(const SDetkConnectedFaceSet* record, LiveWorkUnit* workUnit);
    CEntityKey ConvertOpenShell(const SDetkConnectedFaceSet* record, LiveWorkUnit* workUnit);
    CEntityKey ConvertFaceReference(const SDetkFaceReference* reference);
    CEntityKey ConvertOrientedFace(const SDetkOrientedFace* record);
    CEntityKey ConvertAdvancedFace(const SDetkAdvancedFace* record);
    CEntityKey ConvertFaceBound(const SDetkFaceBound* record);
    CEntityKey ConvertLoopReference(const SDetkSelect* reference);
    CEntityKey ConvertEdgeLoop(const SDetkEdgeLoop* record);
    CEntityKey ConvertOrientedEdge(const SDetkOrientedEdge* record);
    CEntityKey ConvertEdgeCurve(const SDetkEdgeCurve* record);
    CEntityKey ConvertEdgeReference(const SDetkSelect* reference);
    // A vertex becomes a point of its own at every use.
    CEntityKey ConvertVertex(const SDetkVertex* vertex);
    CEntityKey ConvertPointReference(const SDetkSelect* reference);

    // Surfaces and the curves converted beside them.
    virtual CEntityKey ConvertParametricSurface(const SDetkParametricSurface* record);
    virtual CEntityKey ConvertParametricPatch(const SDetkParametricPatch* record);
    virtual CEntityKey ConvertUniformSurface(const SDetkBSplineSurface* record);
    CEntityKey ConvertUniformCurve(const SDetkBSplineCurve* record);
    CEntityKey ConvertBezierCurve(const SDetkBSplineCurve* record);
    CEntityKey ConvertRationalBSplineCurve(const SDetkBSplineCurve* record);
    CEntityKey ConvertCurveReplica(const SDetkCurveReplica* record);
    CEntityKey ConvertOffsetCurve2D(const SDetkOffsetCurve2D* record);
    CEntityKey ConvertNestedCurve(const SDetkNested* record);
    CEntityKey ConvertNestedSurface(const SDetkNested* record);
    CEntityKey ConvertCylindricalSurface(const SDetkElementarySurface* record);
    CEntityKey ConvertConicalSurface(const SDetkElementarySurface* record);
    CEntityKey ConvertSphericalSurface(const SDetkElementarySurface* record);
    CEntityKey ConvertToroidalSurface(const SDetkElementarySurface* record);
    CEntityKey ConvertSweptSurface(const SDetkSweptSurface* record);
    CEntityKey ConvertSurfaceOfLinearExtrusion(const SDetkSurfaceOfLinearExtrusion* record);
    CEntityKey ConvertSurfaceOfRevolution(const SDetkSurfaceOfRevolution* record);
    CEntityKey ConvertAxis1Placement(const SDetkAxis1Placement* record);
    CEntityKey ConvertRuledSurface(const SDetkRuledSurface* record);
    CEntityKey ConvertOffsetSurface(const SDetkOffsetSurface* record);
    CEntityKey ConvertSurfaceReplica(const SDetkSurfaceReplica* record);
    CEntityKey ConvertRectangularTrimmedSurface(const SDetkRectangularTrimmedSurface* record);
    CEntityKey ConvertRectangularCompositeSurface(const SDetkRectangularCompositeSurface* record);
    CEntityKey ConvertSurfacePatch(const SDetkSurfacePatch* record);
    // The parent of a surface patch: bounded and spline surfaces only.
    CEntityKey ConvertBoundedSurfaceReference(const SDetkSelect* select);
    CEntityKey ConvertBSplineSurface(const SDetkBSplineSurface* record);
    CEntityKey ConvertQuasiUniformSurface(const SDetkBSplineSurface* record);
    CEntityKey ConvertBezierSurface(const SDetkBSplineSurface* record);
    CEntityKey ConvertRationalBSplineSurface(const SDetkBSplineSurface* record);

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
    // The control point grid and the weight grid against the counts.
    void CheckGrid(const SDetkBSplineSurface& record) const;
    void CheckWeights(const SDetkBSplineSurface& record) const;
    template <class T, class TSet>
    CEntityKey ConvertPlacedSurface(const SDetkElementarySurface* record, const TSet& set);
    // A grid of rows by columns, checked against the lists; counts below 0
    // count as 0.
    template <class TGrid>
    void CheckRows(std::int32_t kind, std::int32_t rows, std::int32_t columns,
                   const TGrid& grid) const;
    template <class TCell, class TConvert>
    std::vector<std::vector<CEntityKey>>
    ConvertRows(std::int32_t kind, std::int32_t rows, std::int32_t columns,
                const std::vector<std::vector<TCell>>& grid, const TConvert& convert);
    void CheckCount(std::int32_t kind, std::int32_t count, std::size_t held) const;
    // Erases what this read made; the read has failed.
    void Discard();
    void Begin(CEntityDatabase& database, EntityList* outputKeys);
    // Keeps the header and makes the source entity every entity refers to.
    void TakeHeader(const SDetkHeader& header);
    void AddOutputKey(CEntityKey key);
    std::int32_t Type(CEntityKey key) const;
    void ApplyAttributes(CEntityKey key, const SDetkInfo& info);

    // Steps of the shell, face and edge conversions.
    template <class T>
    CEntityKey ConvertShell(const SDetkConnectedFaceSet* record, LiveWorkUnit* workUnit);
    std::vector<CEntityKey> ConvertBounds(const SDetkBoundedFace& record);
    template <class R> const R* RecordOf(std::int32_t kind, const SDetkRecord* record) const;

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

    // Sewn groups and solids: their members reach the routing one by one.
    void ReadSewn(std::int32_t index, std::int32_t typeCode, std::int32_t kind,
                  const SDetkRecord* record);
    void ReadSewnGroup(std::int32_t index, const SDetkRecord* record);
    bool ReadSolidFaces(std::int32_t index);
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
                      int depth, LiveWorkUnit& unit);
    bool ReadPart(const std::string& path, const SDetkTransform& placement, LiveWorkUnit& unit);
    void ReadShells(const SDetkTransform& placement, LiveWorkUnit& unit);
    // The part's free curves, moved into its placement.
    void ReadWires(const SDetkTransform& placement, LiveWorkUnit& unit);
    void SetInfoAttributes(CEntityKey key, const SDetkInfo* info);

    // The products open from the file down to the one being read.
    std::set<std::string> m_visited;
};

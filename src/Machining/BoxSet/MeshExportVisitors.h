#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "Core/Cxyz.h"
#include "Core/HeapContainers.h"
#include "Core/Quaternion.h"
#include "Machining/StockModel/StockModelDrawing.h"
#include "Machining/StockModel/WeldedMeshCollector.h"
#include "MeshFiles/RAWFile.h"
#include "Platform/CString.h"

class COutputFile;
class EvaTessBase;

// Facet points three to a triangle, on the private heap of the thread that
// makes the list (the run-time heap when it has none).
using FacetPointList = TArray<Cxyz<float>>;

// The RAW writer: collects the facets of one surface at a time and writes
// them under the surface's name through the RAW file. Owns its file, which
// ends where the writing stopped when the writer goes; one thread.
class CRAWTriangleWriter
{
public:
    // Creates the file, or opens the one there to write it anew; raises the
    // file exception of the system error when it cannot.
    explicit CRAWTriangleWriter(const std::filesystem::path& path);
    // Writes into an open output file, which its owner closes or discards.
    explicit CRAWTriangleWriter(COutputFile& output) : m_output(&output) {}

    // Every facet of the area; surface collections give none, areas of
    // unknown type raise 5719.
    void VisitTessArea(EvaTessBase* area);
    void AddFacet(const Cxyz<float>& p1, const Cxyz<float>& p2, const Cxyz<float>& p3,
                  const Quaternion* rotation);
    void AddTriangle(const Cxyz<float>& p1, const Cxyz<float>& p2, const Cxyz<float>& p3);

    void SetName(const CString& name) { m_name = name; }
    // The name line, then a line of nine coordinates per triangle in fixed
    // point with 15 decimals; empties the list. A failed write raises the
    // file exception of the system error.
    void WriteTriangles();

    const FacetPointList& GetPoints() const { return m_points; }

private:
    // Latin-1, characters outside it as "?".
    void WriteText(std::string_view text);

    std::optional<CRAWFile> m_file;
    COutputFile* m_output = nullptr;
    CString m_name;
    FacetPointList m_points;
};

// The STL writer: collects the facets of every surface of a plan, then
// writes them once as binary STL.
class CSTLTriangleWriter
{
public:
    explicit CSTLTriangleWriter(std::filesystem::path path) : m_path(std::move(path)) {}

    void VisitTessArea(EvaTessBase* area);
    void AddFacet(const Cxyz<float>& p1, const Cxyz<float>& p2, const Cxyz<float>& p3,
                  const Quaternion* rotation);
    void AddTriangle(const Cxyz<float>& p1, const Cxyz<float>& p2, const Cxyz<float>& p3);

    // False after an error line when there are no facets or the points are
    // not whole triangles; a file that cannot be written raises the file
    // exception of the system error. Empties the list once written.
    bool Write();
    // The same checks, with their error lines, before anything is written.
    bool HasWholeFacets() const;
    // The binary STL of the facets into an open output file, which its owner
    // closes or discards; empties the list.
    void WriteTo(COutputFile& output);

    const FacetPointList& GetPoints() const { return m_points; }

private:
    std::filesystem::path m_path;
    FacetPointList m_points;
};

// What the VRML visitor hands its triangles to: the VRML writer takes each
// triangle with its material class into its current primitive, and ends
// that primitive where the walk's triangles stop adjoining.
class IVRMLTriangleSink
{
public:
    virtual void AddTriangle(const Cxyz<float>& p1, const Cxyz<float>& p2, const Cxyz<float>& p3,
                             std::int32_t materialClass) = 0;
    // A triangle whose corners keep their own classes: the ear triangles of
    // a stock cell program made just for the cell, with the class the step
    // selects and its band bit.
    virtual void AddNodeClassTriangle(const Cxyz<float>& p1, std::int32_t class1,
                                      const Cxyz<float>& p2, std::int32_t class2,
                                      const Cxyz<float>& p3, std::int32_t class3,
                                      std::int32_t selectedClass, bool band) = 0;
    virtual void EndPrimitive() = 0;

protected:
    ~IVRMLTriangleSink() = default;
};

// The VRML visitor: every facet of an area to the writer with material
// class 0 (a stock model's with its cell's or node's class; the ear
// triangles of a cell program made just for the cell through the writer's
// per-node-class entry), the primitive
// ended at absent grid cells, at the end of every grid line, before every
// strip but the first and after the last, after the triples of a raw area
// and after every stock cell.
class CVRMLFacetVisitor
{
public:
    explicit CVRMLFacetVisitor(IVRMLTriangleSink& writer) : m_writer(writer) {}

    void VisitTessArea(EvaTessBase* area);
    void AddFacet(const Cxyz<float>& p1, const Cxyz<float>& p2, const Cxyz<float>& p3,
                  const Quaternion* rotation);
    void AddClassedFacet(const Cxyz<float>& p1, const Cxyz<float>& p2, const Cxyz<float>& p3,
                         std::int32_t materialClass)
    {
        m_writer.AddTriangle(p1, p2, p3, materialClass);
    }
    void AddNodeClassedFacet(const Cxyz<float>& p1, std::int32_t class1, const Cxyz<float>& p2,
                             std::int32_t class2, const Cxyz<float>& p3, std::int32_t class3,
                             std::int32_t selectedClass, bool band)
    {
        m_writer.AddNodeClassTriangle(p1, class1, p2, class2, p3, class3, selectedClass, band);
    }
    void EndPrimitive() { m_writer.EndPrimitive(); }

private:
    IVRMLTriangleSink& m_writer;
};

// The coloured triangle walk: every facet of an area into a stock triangle
// collector in the colour element of its class, a stock model's by its
// cell's or node's class, every other facet and the gap triangles of split
// points as uncut stock; rotated and rounded to float when the area is, with
// no box test.
class CStockTriangleVisitor
{
public:
    explicit CStockTriangleVisitor(IStockTriangleCollector& collector) : m_collector(collector) {}

    void VisitTessArea(EvaTessBase* area);
    void AddFacet(const Cxyz<float>& p1, const Cxyz<float>& p2, const Cxyz<float>& p3,
                  const Quaternion* rotation);
    void AddClassedFacet(const Cxyz<float>& p1, const Cxyz<float>& p2, const Cxyz<float>& p3,
                         std::int32_t materialClass);

private:
    IStockTriangleCollector& m_collector;
};

// The raw mesh builder's walk: every facet of an area, rotated and rounded
// to float when the area is, with no box test, welded by the stock model's
// collector, which merges equal points (0.0 and -0.0 included) and drops
// facets with two equal corners.
class CRawMeshBuilder
{
public:
    explicit CRawMeshBuilder(CWeldedMeshCollector& collector) : m_collector(collector) {}

    void VisitTessArea(EvaTessBase* area);
    void AddFacet(const Cxyz<float>& p1, const Cxyz<float>& p2, const Cxyz<float>& p3,
                  const Quaternion* rotation);

private:
    CWeldedMeshCollector& m_collector;
};

// The ASCII text of one RAW coordinate: the float widened to double, fixed
// point with exactly 15 decimals, a "-" kept on a negative value that rounds
// to zero.
CString RawCoordinateText(float value);

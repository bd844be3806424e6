/*
 * Turns the facets of tessellated areas into mesh output. In each visitor VisitTessArea hands the
 * visitor itself to VisitTessAreaTriangles, which calls back with the facets it finds, and
 * AddFacet turns the corners before they go on. The RAW and STL writers gather the points in a
 * list and write them in a later call, which then empties it, while the VRML, stock and raw mesh
 * visitors pass each triangle straight to their sink or collector and hold no points.
 */
#include "Machining/BoxSet/MeshExportVisitors.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/ThreadDatabase.h"
#include "Machining/BoxSet/BoxSetFuncs.h"
#include "MeshFiles/MeshFileSupport.h"
#include "MeshFiles/MeshFilesMessages.h"
#include "MeshFiles/STLFile.h"
#include "PostProcessing/OutputFile.h"

namespace {
constexpr int kRawDecimals = 15;

// Adds exactly three points per call, so a list filled only through here keeps a length that is a
// multiple of three, which the writers below rely on.
void AppendFacet(FacetPointList& points, const Cxyz<float>& p1, const Cxyz<float>& p2,
                 const Cxyz<float>& p3, const Quaternion* rotation)
{
    points.push_back(RotateFacetPoint(p1, rotation));
    points.push_back(RotateFacetPoint(p2, rotation));
    points.push_back(RotateFacetPoint(p3, rotation));
}

void LogError(int id)
{
    CLogFilePtr(kLogError, GetThreadDatabase()).AppendString(MessageText(id));
}
}  // namespace

CString RawCoordinateText(float value)
{
    // The longest finite float fits: a sign, 39 digits before the point, the point and 15 decimals
    // make 56 characters.
    char text[64];
    // Widening to double shows the float's own value: 0.1f becomes "0.100000001490116".
    // std::to_chars ignores the locale, so the decimal sign stays a point, and it adds no
    // terminating zero, so the text is cut at end.
    const auto [end, error] = std::to_chars(text, text + sizeof text, static_cast<double>(value),
                                            std::chars_format::fixed, kRawDecimals);
    if (error != std::errc())
        return {};
    return CString(text, end);
}

CRAWTriangleWriter::CRAWTriangleWriter(const std::filesystem::path& path)
{
    // m_output stays null here, and the other constructor leaves m_file empty, so exactly one
    // target is set and WriteText can choose by m_file alone.
    m_file.emplace(path.string(), CRAWFile::SForWriting{});
}

void CRAWTriangleWriter::WriteText(std::string_view text)
{
    if (m_file) {
        m_file->WriteText(text);
        return;
    }
    // The output file takes raw bytes, so the text is converted here first; the byte count is that
    // of the converted string, not of the text passed in.
    const std::string bytes = ToLatin1(text);
    m_output->WriteBytes(bytes.data(), bytes.size());
}

void CRAWTriangleWriter::VisitTessArea(EvaTessBase* area)
{
    VisitTessAreaTriangles(*this, area);
}

void CRAWTriangleWriter::AddFacet(const Cxyz<float>& p1, const Cxyz<float>& p2,
                                  const Cxyz<float>& p3, const Quaternion* rotation)
{
    AppendFacet(m_points, p1, p2, p3, rotation);
}

void CRAWTriangleWriter::AddTriangle(const Cxyz<float>& p1, const Cxyz<float>& p2,
                                     const Cxyz<float>& p3)
{
    AppendFacet(m_points, p1, p2, p3, nullptr);
}

void CRAWTriangleWriter::WriteTriangles()
{
    // The name line goes out even when the list is empty, so a surface without facets still leaves
    // its name.
    WriteText(RAWNameLine(m_name));
    CString text;
    // Comparing i + 2 avoids subtracting from an unsigned size, which would wrap round on an empty
    // list. An incomplete last triple is left out: 7 points give triangles at 0 and 3.
    for (std::size_t i = 0; i + 2 < m_points.size(); i += 3) {
        for (std::size_t k = 0; k < 3; ++k) {
            const Cxyz<float>& p = m_points[i + k];
            for (const float v : {p.x, p.y, p.z})
                text += RawCoordinateText(v) + ' ';
        }
        // Nine values separated by single spaces: the last one ends the line.
        text.back() = '\n';
    }
    WriteText(text);
    // Reached only when both writes succeed; after an exception the points are still in the list.
    m_points.clear();
}

void CSTLTriangleWriter::VisitTessArea(EvaTessBase* area)
{
    VisitTessAreaTriangles(*this, area);
}

void CSTLTriangleWriter::AddFacet(const Cxyz<float>& p1, const Cxyz<float>& p2,
                                  const Cxyz<float>& p3, const Quaternion* rotation)
{
    AppendFacet(m_points, p1, p2, p3, rotation);
}

void CSTLTriangleWriter::AddTriangle(const Cxyz<float>& p1, const Cxyz<float>& p2,
                                     const Cxyz<float>& p3)
{
    AppendFacet(m_points, p1, p2, p3, nullptr);
}

bool CSTLTriangleWriter::HasWholeFacets() const
{
    // Tested apart from the remainder below, because an empty list has a remainder of 0 and would
    // pass as whole.
    if (m_points.empty()) {
        LogError(kMsgSTLNoFacets);
        return false;
    }
    if (m_points.size() % 3 != 0) {
        LogError(kMsgSTLBadFacets);
        return false;
    }
    return true;
}

void CSTLTriangleWriter::WriteTo(COutputFile& output)
{
    // Makes no check of its own, so HasWholeFacets belongs before this call. The lambda captures
    // output by reference and forwards the bytes as they come.
    WriteBinarySTL(m_points.data(), m_points.size(), [&output](std::string_view bytes) {
        output.WriteBytes(bytes.data(), bytes.size());
    });
    m_points.clear();
}

bool CSTLTriangleWriter::Write()
{
    // Checked before the file is opened for writing, so a refused list does not touch a file
    // already at the path.
    if (!HasWholeFacets())
        return false;
    CSTLFile file(m_path.string(), CSTLFile::SForWriting{});
    file.WriteBinary(m_points.data(), m_points.size());
    file.FinishWriting();
    m_points.clear();
    return true;
}

void CVRMLFacetVisitor::VisitTessArea(EvaTessBase* area)
{
    VisitTessAreaTriangles(*this, area);
}

void CVRMLFacetVisitor::AddFacet(const Cxyz<float>& p1, const Cxyz<float>& p2,
                                 const Cxyz<float>& p3, const Quaternion* rotation)
{
    m_writer.AddTriangle(RotateFacetPoint(p1, rotation), RotateFacetPoint(p2, rotation),
                         RotateFacetPoint(p3, rotation), 0);
}

void CStockTriangleVisitor::VisitTessArea(EvaTessBase* area)
{
    VisitTessAreaTriangles(*this, area);
}

void CStockTriangleVisitor::AddFacet(const Cxyz<float>& p1, const Cxyz<float>& p2,
                                     const Cxyz<float>& p3, const Quaternion* rotation)
{
    // Facets that arrive here carry no class of their own and count as uncut stock; those with a
    // class come through AddClassedFacet.
    DrawCodedTriangleToCollector(m_collector, RotateFacetPoint(p1, rotation),
                                 RotateFacetPoint(p2, rotation), RotateFacetPoint(p3, rotation),
                                 kUncutStockClass);
}

void CStockTriangleVisitor::AddClassedFacet(const Cxyz<float>& p1, const Cxyz<float>& p2,
                                            const Cxyz<float>& p3, std::int32_t materialClass)
{
    // Keeps the low six bits of the class, so 0x45 becomes 5. The points go on unturned, as this
    // handler receives no rotation.
    DrawCodedTriangleToCollector(m_collector, p1, p2, p3,
                                 static_cast<std::uint8_t>(materialClass & 0x3F));
}

void CRawMeshBuilder::VisitTessArea(EvaTessBase* area)
{
    VisitTessAreaTriangles(*this, area);
}

void CRawMeshBuilder::AddFacet(const Cxyz<float>& p1, const Cxyz<float>& p2, const Cxyz<float>& p3,
                               const Quaternion* rotation)
{
    m_collector.AddTriangle(RotateFacetPoint(p1, rotation), RotateFacetPoint(p2, rotation),
                            RotateFacetPoint(p3, rotation));
}

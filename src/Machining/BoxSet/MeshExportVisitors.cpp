#include "Machining/BoxSet/MeshExportVisitors.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

#include "Core/LogFile.h"
#include "Core/ThreadDatabase.h"
#include "Machining/BoxSet/BoxSetFuncs.h"
#include "Platform/FileException.h"

namespace {
constexpr int kRawDecimals = 15;
// The banner that opens the 80-byte header of the binary files written here.
constexpr const char* kStlBanner = "Binary STL file written by Kavrel";
constexpr std::size_t kStlHeaderBytes = 80;

void AppendFacet(FacetPointList& points, const Cxyz<float>& p1, const Cxyz<float>& p2,
                 const Cxyz<float>& p3, const Quaternion* rotation)
{
    points.push_back(RotateFacetPoint(p1, rotation));
    points.push_back(RotateFacetPoint(p2, rotation));
    points.push_back(RotateFacetPoint(p3, rotation));
}

void CheckWritten(const std::ofstream& file, const std::filesystem::path& path)
{
    if (!file)
        ThrowFileException(errno != 0 ? errno : EIO, path.string());
}

void LogError(const char* text)
{
    CLogFilePtr(kLogError, GetThreadDatabase()).AppendText(text);
}

template <class T> void WriteLittleEndian(std::ofstream& file, T value)
{
    char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    file.write(bytes, sizeof value);
}
}  // namespace

CString RawCoordinateText(float value)
{
    char text[64];
    const auto [end, error] = std::to_chars(text, text + sizeof text, static_cast<double>(value),
                                            std::chars_format::fixed, kRawDecimals);
    if (error != std::errc())
        return {};
    return CString(text, end);
}

CRAWFile::CRAWFile(const std::filesystem::path& path)
    : m_path(path), m_file(path, std::ios::binary | std::ios::trunc)
{
    CheckWritten(m_file, m_path);
}

void CRAWFile::VisitTessArea(EvaTessBase* area)
{
    VisitTessAreaTriangles(*this, area);
}

void CRAWFile::AddFacet(const Cxyz<float>& p1, const Cxyz<float>& p2, const Cxyz<float>& p3,
                        const Quaternion* rotation)
{
    AppendFacet(m_points, p1, p2, p3, rotation);
}

void CRAWFile::AddTriangle(const Cxyz<float>& p1, const Cxyz<float>& p2, const Cxyz<float>& p3)
{
    AppendFacet(m_points, p1, p2, p3, nullptr);
}

void CRAWFile::WriteTriangles()
{
    CString text = m_name + "\n";
    for (std::size_t i = 0; i + 2 < m_points.size(); i += 3) {
        for (std::size_t k = 0; k < 3; ++k) {
            const Cxyz<float>& p = m_points[i + k];
            for (const float v : {p.x, p.y, p.z})
                text += RawCoordinateText(v) + ' ';
        }
        // Nine values separated by single spaces: the last one ends the line.
        text.back() = '\n';
    }
    m_file.write(text.data(), static_cast<std::streamsize>(text.size()));
    m_file.flush();
    CheckWritten(m_file, m_path);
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

bool CSTLTriangleWriter::Write()
{
    if (m_points.empty()) {
        LogError("There are no facets.  The STL file has not been written");
        return false;
    }
    if (m_points.size() % 3 != 0) {
        LogError("There is an error in the facets.  The STL file has not been written");
        return false;
    }
    std::ofstream file(m_path, std::ios::binary | std::ios::trunc);
    CheckWritten(file, m_path);
    char header[kStlHeaderBytes] = {};
    std::memcpy(header, kStlBanner, std::strlen(kStlBanner));
    file.write(header, sizeof header);
    WriteLittleEndian(file, static_cast<std::uint32_t>(m_points.size() / 3));
    for (std::size_t i = 0; i < m_points.size(); i += 3) {
        const Cxyz<float>& a = m_points[i];
        const Cxyz<float>& b = m_points[i + 1];
        const Cxyz<float>& c = m_points[i + 2];
        // The unit normal of (b - a) x (c - a); zero for a facet without area.
        const Cxyz<double> n = Cross(Cxyz<double>{b.x - a.x, b.y - a.y, b.z - a.z},
                                     Cxyz<double>{c.x - a.x, c.y - a.y, c.z - a.z});
        const double length = Length(n);
        const Cxyz<double> unit = length > 0 ? n / length : Cxyz<double>{0, 0, 0};
        for (const double v : {unit.x, unit.y, unit.z})
            WriteLittleEndian(file, static_cast<float>(v));
        for (const Cxyz<float>* p : {&a, &b, &c})
            for (const float v : {p->x, p->y, p->z})
                WriteLittleEndian(file, v);
        WriteLittleEndian(file, std::uint16_t{0});
    }
    file.flush();
    CheckWritten(file, m_path);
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

#include "MeshFiles/RAWFile.h"

#include <string>

#include "Core/LiveWorkUnit.h"
#include "MeshFiles/MeshFileSupport.h"
#include "MeshFiles/MeshFilesMessages.h"
#include "MeshFiles/MeshRecordPtr.h"
#include "Core/MessageTable.h"
#include "Tessellation/TessRawSurface.h"

std::vector<RAWFileProperties::SRow> RAWFileProperties::HeaderRows() const
{
    std::vector<SRow> rows;
    for (const SBlock& block : blocks)
        rows.emplace_back(block.name, std::to_string(static_cast<std::int32_t>(block.count)));
    return rows;
}

RAWFileProperties::SRow RAWFileProperties::Columns()
{
    return {MessageText(kMsgRAWNameColumn), MessageText(kMsgRAWTrianglesColumn)};
}

CString RAWFileProperties::Caption()
{
    return MessageText(kMsgRAWPropertiesCaption);
}

CRAWFile::CRAWFile(const CString& path)
    : CTextInputOutputFile(path), m_properties(std::make_unique<RAWFileProperties>(path))
{
}

CRAWFile::CRAWFile(const CString& path, SForWriting)
{
    OpenForWriting(path);
}

bool CRAWFile::ReadVertex(CRAWRecordPtr& cursor, std::vector<MeshCorner>& vertices)
{
    if (cursor.AtEnd())
        return false;
    double xyz[3];
    for (int k = 0; k < 2; ++k) {
        cursor.SkipBlanks();
        if (!cursor.ReadNumberHere(xyz[k]) || cursor.AtEnd())
            return false;
    }
    if (!cursor.ReadNumber(xyz[2]))
        return false;
    MeshCorner corner;
    // A number beyond the float range cannot be stored: not a vertex.
    if (!ToFiniteFloat(xyz[0], corner.x) || !ToFiniteFloat(xyz[1], corner.y) ||
        !ToFiniteFloat(xyz[2], corner.z))
        return false;
    corner.index = static_cast<std::int32_t>(vertices.size());
    vertices.push_back(corner);
    return true;
}

bool CRAWFile::ReadBlock(CRAWRecordPtr& cursor, CString& name, std::vector<MeshCorner>& vertices,
                         LiveWorkUnit* workUnit)
{
    cursor.ReadLine(name);
    CMeshProgress progress(workUnit, Size());
    for (std::uint64_t triangle = 0;; ++triangle) {
        if (!ReadVertex(cursor, vertices) || !ReadVertex(cursor, vertices) ||
            !ReadVertex(cursor, vertices))
            break;
        progress.Step(triangle, cursor.Consumed() + 1);
    }
    const std::size_t n = vertices.size();
    if (n % 3 != 0) {
        AddTextError(nullptr, kMsgRAWVertexCount, static_cast<int>(n), static_cast<int>(n - n % 3));
        vertices.resize(n - n % 3);
    }
    if (!name.empty() && !vertices.empty())
        m_properties->blocks.push_back({name, vertices.size()});
    return !vertices.empty();
}

bool CRAWFile::Load(CEntityDatabase& database, EntityList& keys, LiveWorkUnit* workUnit)
{
    CRAWRecordPtr cursor(this);
    if (cursor.AtEnd())
        return true;
    const CFloatingPointMask mask;
    CMeshLoadEntities made(database);
    std::vector<MeshCorner> vertices;
    CString name;
    for (;;) {
        cursor.SkipBlanks();
        const char* blockStart = cursor.Position();
        if (!ReadBlock(cursor, name, vertices, workUnit)) {
            // Text that gives no triangles, a name line after the last
            // triangle among it, is no RAW block: only white space may end
            // the file.
            if (!cursor.AtEnd() || !name.empty()) {
                AddTextError(blockStart, kMsgRAWBadBlock,
                             static_cast<unsigned long long>(blockStart - View()));
                return false;
            }
            break;
        }
        CreateMeshEntities(database, made.Keys(), kTypeTessRawSurface, vertices, name, false, 0);
        vertices.clear();
        if (cursor.AtEnd())
            break;
    }
    made.HandOver(keys);
    return true;
}

bool CRAWFile::IsRAWFile()
{
    CRAWRecordPtr cursor(this);
    CString line;
    cursor.ReadLine(line);
    if (line.empty())
        return false;
    std::vector<MeshCorner> vertices;
    return ReadVertex(cursor, vertices) && ReadVertex(cursor, vertices) &&
           ReadVertex(cursor, vertices);
}

void CRAWFile::WriteText(std::string_view text)
{
    WriteFileBytes(*this, ToLatin1(text));
}

std::string RAWNameLine(std::string_view name)
{
    std::string line(name);
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 32 || c == 127)
            c = ' ';
    line += '\n';
    return line;
}

void CRAWFile::WriteNameLine(std::string_view name)
{
    WriteText(RAWNameLine(name));
}

void CRAWFile::FinishWriting()
{
    CloseAt(0);
}

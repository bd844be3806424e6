#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Core/Cxyz.h"
#include "Core/TextInputOutputFile.h"
#include "Core/ValueList.h"
#include "Database/InputFileProperties.h"
#include "Tessellation/MeshImport.h"

class CEntityDatabase;
class CSTLRecordPtr;
class LiveWorkUnit;

// What an STL file said about itself: the form it was read in, its header
// text (the solid's name, the binary header, or its colour tag spelt out)
// and its triangle count. The header page is given as rows of text.
class STLFileProperties : public CInputFileProperties
{
public:
    using SRow = std::pair<CString, CString>;
    static constexpr std::int32_t kKindNone = 0;
    static constexpr std::int32_t kKindAscii = 1;
    static constexpr std::int32_t kKindBinary = 2;

    explicit STLFileProperties(CString path) : CInputFileProperties(std::move(path)) {}

    void Reset();
    // The header text, then the triangle count ("%d").
    std::vector<SRow> HeaderRows() const;
    static CString Caption();

    std::int32_t kind = kKindNone;
    CString headerText;
    std::int32_t triangleCount = -1;  // -1 until one is read
};

// The facets of one non-zero attribute word of a binary file.
struct STLColorGroup
{
    std::uint16_t attribute;
    std::vector<MeshCorner> vertices;
};

// An STL file, binary or ASCII. Opened from a path it is mapped for reading
// and owns its properties; opened for writing it has none and writes binary
// STL. One thread.
class CSTLFile : public CTextInputOutputFile
{
public:
    struct SForWriting
    {
    };

    explicit CSTLFile(const CString& path);
    // Creates the file or opens the one there, writing from its start;
    // raises the file exception of the system error when it cannot.
    CSTLFile(const CString& path, SForWriting);

    // The header has no control character before its first NUL, LF or CR,
    // or holds a colour tag, and the size is that of the facet count within
    // a tenth. Fills the properties.
    bool IsBinarySTL();
    // Whether the file is a binary STL file whose facets disagree with its
    // header's count: cut short (whole facets, fewer than it counts, or
    // part of one more), or whole facets more than it counts or than a
    // count of its size can be, or too short for the header and count at
    // all. Told as an error when it is.
    bool IsMiscountedBinarySTL();
    // "solid", a name, the end of its line and "facet". Fills the properties.
    bool IsAsciiSTL();
    // Reads the form that the tests find, then makes the 5034 meshes: one of
    // the uncoloured facets, then one of each attribute word in ascending
    // order, coloured by it. False when neither form holds or the reading
    // fails; nothing made is then left.
    bool Load(CEntityDatabase& database, EntityList& keys, LiveWorkUnit* workUnit);

    bool ReadHeaderText(CString& text);
    bool FindHeaderColor(CString& text);
    // Takes the corners of chunks of at most kMeshChunkCorners of one
    // attribute word, in file order.
    using MeshChunkSink = std::function<void(std::span<const MeshCorner>, std::uint16_t)>;
    bool LoadBinary(LiveWorkUnit* workUnit, const MeshChunkSink& sink = {});
    // Two passes over the records from first: the first checks every vertex
    // and counts the facets of each attribute word, so that the lists are
    // reserved once; the second fills them. Where every facet has one word
    // and there is a sink, the second pass hands the sink each chunk of
    // corners instead, from one list reserved at a chunk's size, and the
    // lists stay empty. False at a NaN or an infinity, before any chunk.
    bool ReadBinaryFacets(std::uint32_t count, const char* first, LiveWorkUnit* workUnit,
                          const MeshChunkSink& sink = {});

    bool LoadAscii(LiveWorkUnit* workUnit);
    bool ReadSolid(CSTLRecordPtr& cursor, LiveWorkUnit* workUnit);
    bool ReadFacet(CSTLRecordPtr& cursor, std::int32_t facet);
    bool ReadVertex(CSTLRecordPtr& cursor, std::int32_t vertex);

    // A whole binary file of the points, three a facet, at the current
    // position of a file opened for writing; each failed write raises the
    // file exception of the system error.
    void WriteBinary(const Cxyz<float>* points, std::size_t count);
    // One facet record with its unit normal, computed in double.
    void WriteFacet(const Cxyz<float>& p1, const Cxyz<float>& p2, const Cxyz<float>& p3);
    // Ends the file where the writing stopped and closes it; raises the file
    // exception when that fails.
    void FinishWriting();

    const std::vector<MeshCorner>& Vertices() const { return m_vertices; }
    const std::vector<STLColorGroup>& ColorGroups() const { return m_colorGroups; }
    STLFileProperties* Properties() const { return m_properties.get(); }
    std::unique_ptr<STLFileProperties> TakeProperties() { return std::move(m_properties); }

private:
    void FlushWritten();

    std::vector<MeshCorner> m_vertices;  // uncoloured facets and every ASCII facet
    // Where the ASCII read stopped in a vertex's numbers on its own line.
    const char* m_badVertexLine = nullptr;
    // The first binary facet, from 0, with a coordinate that is no finite
    // number, and which of its nine; the count when none.
    std::uint32_t m_badFacet = 0;
    int m_badCoordinate = 0;
    std::vector<STLColorGroup> m_colorGroups;
    std::unique_ptr<STLFileProperties> m_properties;
    std::string m_written;  // records not yet written
};

// What a binary STL body is handed to, a chunk at a time.
using STLByteSink = std::function<void(std::string_view bytes)>;
// A whole binary STL body of the points, three a facet: the banner header,
// the facet count and one record a facet.
void WriteBinarySTL(const Cxyz<float>* points, std::size_t count, const STLByteSink& sink);
// One facet record with its unit normal, computed in double.
void AppendSTLFacet(std::string& out, const Cxyz<float>& p1, const Cxyz<float>& p2,
                    const Cxyz<float>& p3);

// The colour of an attribute word, 0xAABBGGRR: five bits each of red, green
// and blue, each times 8, and alpha 255; bit 15 is not a colour.
std::uint32_t STLGroupColor(std::uint16_t attribute);

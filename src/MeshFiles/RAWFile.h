#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Core/TextInputOutputFile.h"
#include "Core/ValueList.h"
#include "Database/InputFileProperties.h"
#include "Tessellation/MeshImport.h"

class CEntityDatabase;
class CRAWRecordPtr;
class LiveWorkUnit;

// What a RAW file held: the name of each named block read, with its vertex
// count (three a triangle, not the triangle count). The header page is given
// as rows of text.
class RAWFileProperties : public CInputFileProperties
{
public:
    using SRow = std::pair<CString, CString>;
    struct SBlock
    {
        CString name;
        std::uint64_t count;
    };

    explicit RAWFileProperties(CString path) : CInputFileProperties(std::move(path)) {}

    // Name and count ("%d") of each block, in file order.
    std::vector<SRow> HeaderRows() const;
    static SRow Columns();
    static CString Caption();

    std::vector<SBlock> blocks;
};

// A RAW file: named blocks of triangles, three numbers a vertex, as text.
// Opened from a path it is mapped for reading and owns its properties;
// opened for writing it has none and writes the same layout. One thread.
class CRAWFile : public CTextInputOutputFile
{
public:
    struct SForWriting
    {
    };

    explicit CRAWFile(const CString& path);
    // Creates the file or opens the one there, writing from its start;
    // raises the file exception of the system error when it cannot.
    CRAWFile(const CString& path, SForWriting);

    // The first non-blank line holds some text and nine numbers follow it.
    bool IsRAWFile();
    // Where the reading of IsRAWFile stops, to be named to the user; null
    // when the test holds.
    const char* WhereTestFails();
    // Makes one or more 5038 meshes a block, named by the block's name line,
    // and adds their keys to keys; false, with what it made erased again and
    // an error at the offending text, when anything but white space is left
    // after the last block.
    bool Load(CEntityDatabase& database, EntityList& keys, LiveWorkUnit* workUnit);
    // The name line and the triangles after it: false when none follow. A
    // vertex count that is not a multiple of three is reported with 5605
    // and cut to one.
    bool ReadBlock(CRAWRecordPtr& cursor, CString& name, std::vector<MeshCorner>& vertices,
                   LiveWorkUnit* workUnit);
    bool ReadVertex(CRAWRecordPtr& cursor, std::vector<MeshCorner>& vertices);

    // Writes the text, as Latin-1 (characters outside it as "?"), at the
    // current position of a file opened for writing; a failed write raises
    // the file exception of the system error.
    void WriteText(std::string_view text);
    // The name line of a block: control characters, which would end or
    // break the line, become blanks.
    void WriteNameLine(std::string_view name);
    // Ends the file where the writing stopped and closes it; raises the file
    // exception when that fails.
    void FinishWriting();

    RAWFileProperties* Properties() const { return m_properties.get(); }
    std::unique_ptr<RAWFileProperties> TakeProperties() { return std::move(m_properties); }

private:
    std::unique_ptr<RAWFileProperties> m_properties;
};

// The name line of a block, line feed included: control characters, which
// would end or break the line, become blanks.
std::string RAWNameLine(std::string_view name);

#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "Core/ValueList.h"
#include "Machining/Tools/Material.h"
#include "Machining/Tools/ToolDefinitions.h"
#include "Platform/CString.h"

class CSafeFileReplace;

// The byte stream of one tool catalogue or material file, little-endian with
// nothing between values: integers 4 bytes, reals 8, flags 1, strings a
// 4-byte count of UTF-16 units and the units, lists their sorted flag, a
// count and the elements. Opened for writing, it writes a new version of the
// file beside the old one, which takes the old one's place only when the
// archive is closed after a complete write; opened for reading, it reads the
// file from its start in order. Counts are written 4 bytes wide and read 4
// or, for files that stored them wide, 8 bytes wide (the low 32 bits count).
// One pass over one file, on one thread.
class CToolDatabaseArchive
{
public:
    struct SReading
    {
    };

    // Raises CFileException when the new file cannot be made.
    explicit CToolDatabaseArchive(const CString& path);
    // Raises CFileException when the file cannot be opened.
    CToolDatabaseArchive(const CString& path, bool longCounts, SReading);
    // A writer that is destroyed while an exception passes discards what it
    // wrote; otherwise it closes as Close does, swallowing a failure.
    virtual ~CToolDatabaseArchive();
    CToolDatabaseArchive(const CToolDatabaseArchive&) = delete;
    CToolDatabaseArchive& operator=(const CToolDatabaseArchive&) = delete;

    // Raises CFileException when the bytes cannot be written.
    virtual CToolDatabaseArchive& Write(const void* data, std::size_t byteCount);
    // Raises 5709 for a read past the end of the file.
    virtual CToolDatabaseArchive& Read(void* data, std::size_t byteCount);
    // A writer puts the new file in the target's place; raises CFileException
    // when it cannot, and the target keeps its previous contents.
    void Close();

    std::uint64_t BytesLeft() const { return m_size - m_readPosition; }
    bool UsesLongCounts() const { return m_longCounts; }
    bool IsWriting() const { return m_replace != nullptr; }

    CToolDatabaseArchive& WriteInt(std::int32_t value);
    CToolDatabaseArchive& ReadInt(std::int32_t& value);
    CToolDatabaseArchive& WriteReal(double value);
    CToolDatabaseArchive& ReadReal(double& value);
    CToolDatabaseArchive& WriteFlag(bool value);
    CToolDatabaseArchive& ReadFlag(bool& value);  // any byte but 0 is true
    CToolDatabaseArchive& WriteString(const CString& text);
    CToolDatabaseArchive& ReadString(CString& text);
    // The low 32 bits of the count.
    CToolDatabaseArchive& WriteCount(std::size_t count);
    // A count of elements of at least elementBytes each; raises 5709, before
    // anything is sized, when the file cannot hold so many.
    std::size_t ReadCount(std::size_t elementBytes);

    CToolDatabaseArchive& WriteRealList(const RealList& list);
    CToolDatabaseArchive& ReadRealList(RealList& list);
    CToolDatabaseArchive& WriteIntList(const IntList& list);
    CToolDatabaseArchive& ReadIntList(IntList& list);
    CToolDatabaseArchive& WriteStringList(const StringList& list);
    CToolDatabaseArchive& ReadStringList(StringList& list);

    // Records: each begins with its record version, 1; reading another
    // version raises 5712. A read fills the given object field by field.
    CToolDatabaseArchive& WriteCutter(const CCutterDefinition& cutter);
    CToolDatabaseArchive& ReadCutter(CCutterDefinition& cutter);
    CToolDatabaseArchive& WriteHolderSegment(const CHolderSegment& segment);
    CToolDatabaseArchive& ReadHolderSegment(CHolderSegment& segment);
    CToolDatabaseArchive& WriteHolder(const CHolderDefinition& holder);
    CToolDatabaseArchive& ReadHolder(CHolderDefinition& holder);
    CToolDatabaseArchive& WriteTool(const CToolDefinition& tool);
    CToolDatabaseArchive& ReadTool(CToolDefinition& tool);
    CToolDatabaseArchive& WriteMaterial(const CMaterial& material);
    CToolDatabaseArchive& ReadMaterial(CMaterial& material);

private:
    void FlushBuffer();

    CString m_path;
    std::unique_ptr<CSafeFileReplace> m_replace;  // writing only
    std::vector<std::uint8_t> m_buffer;           // written, not yet handed on
    std::FILE* m_file = nullptr;                  // reading only
    std::uint64_t m_size = 0;
    std::uint64_t m_readPosition = 0;
    bool m_longCounts = false;
    int m_exceptionsAtOpen = 0;
};

// The contents of a ".tdb" file. The stored path is written but not read.
struct SToolCatalogueFile
{
    CString name;
    CString path;
    std::int32_t nextId = 0;
    std::map<std::int32_t, CToolDefinition> tools;
    std::map<std::int32_t, CHolderSegment> holderSegments;
    std::map<std::int32_t, CCutterDefinition> cutters;
};

// The contents of a ".materials" file.
struct SMaterialFile
{
    CString path;
    std::int32_t nextId = 0;
    std::map<std::int32_t, CMaterial> materials;
};

// Writes the whole file; the previous file stays when writing fails.
void WriteToolCatalogueFile(const CString& path, const SToolCatalogueFile& catalogue);
void WriteMaterialFile(const CString& path, const SMaterialFile& materials);
// One reading attempt into the maps, which keep what was read before a
// failure. False, reading nothing more, for a file version other than 1;
// 5709 for a file that ends early, 5712 for a record of another version.
bool ReadToolCatalogueFile(const CString& path, bool longCounts, SToolCatalogueFile& catalogue);
bool ReadMaterialFile(const CString& path, bool longCounts, SMaterialFile& materials);
// With 4-byte counts, and when that fails for any reason once more from
// empty maps with 8-byte counts; the second attempt's failure passes out.
bool ReadToolCatalogueFileEitherCounts(const CString& path, SToolCatalogueFile& catalogue);
bool ReadMaterialFileEitherCounts(const CString& path, SMaterialFile& materials);

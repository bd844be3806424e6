#pragma once
#include <cstdint>
#include <memory>
#include <utility>

#include "Core/TextInputOutputFile.h"
#include "Core/ValueList.h"
#include "Database/InputFileProperties.h"

class CEntityDatabase;
class LiveWorkUnit;

// The header of an HMT file.
class HMTFileProperties : public CInputFileProperties
{
public:
    explicit HMTFileProperties(CString path) : CInputFileProperties(std::move(path)) {}

    CString title;
    bool nativeOrder = true;
    bool doublePrecision = false;
    std::int32_t blockCount = 0;
    std::int32_t furtherValues[2] = {0, 0};  // kept, not used
};

// The cursor over a whole HMT file, in the byte order and precision its
// header gives. It must not outlive its file; one thread.
class CHMTRecordPtr : public CInputRecordPtr
{
public:
    explicit CHMTRecordPtr(CInputOutputFile* file);

    // Up to the NUL that ends it, which is consumed: at most 81 characters,
    // CR and LF among them, and no other control character.
    bool ReadTitle(CString& title);
    bool ReadUnsigned16(std::uint16_t& value);
    bool ReadInt16(std::int16_t& value);
    bool ReadInt32(std::int32_t& value);
    // A double or a float as the precision says, stored as a float; false
    // also for a value that is not finite or beyond the float range.
    bool ReadValue(float& value);
    // Bytes from the start of the data to the cursor.
    std::uint64_t Offset() const;

    bool nativeOrder = true;
    bool doublePrecision = false;

private:
    const char* m_start;
    std::uint64_t m_size;
};

// An HMT file ("Machining Triangles"): binary, in either byte order, several
// indexed meshes, each made one 5038 entity of its own points and strips.
// Mapped for reading; owns its properties. One thread.
class CHMTFile : public CInputOutputFile
{
public:
    // Raises the file exception when the file cannot be opened.
    explicit CHMTFile(const CString& path);

    bool IsHMTFile();
    // False, with the meshes of the blocks before erased again, at the first
    // block that cannot be read; that block is logged with its byte offset.
    bool Load(CEntityDatabase& database, EntityList& keys, LiveWorkUnit* workUnit);
    bool ReadHeader(CHMTRecordPtr& cursor);
    // An index outside the block's vertices, or a count that the bytes left
    // cannot hold, fails the block.
    bool ReadBlock(CHMTRecordPtr& cursor, CEntityDatabase& database, EntityList& keys);

    HMTFileProperties* Properties() const { return m_properties.get(); }
    std::unique_ptr<HMTFileProperties> TakeProperties() { return std::move(m_properties); }

private:
    std::unique_ptr<HMTFileProperties> m_properties;
};

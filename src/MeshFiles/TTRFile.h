#pragma once
#include <cstdint>
#include <memory>
#include <utility>

#include "Core/TextInputOutputFile.h"
#include "Core/ValueList.h"
#include "Database/InputFileProperties.h"

class CEntityDatabase;
class LiveWorkUnit;

// The header of a TTR file.
class TTRFileProperties : public CInputFileProperties
{
public:
    explicit TTRFileProperties(CString path) : CInputFileProperties(std::move(path)) {}

    CString title;
    std::int32_t triangleCount = 0;
};

// The cursor over a whole TTR file. It must not outlive its file; one thread.
class CTTRRecordPtr : public CInputRecordPtr
{
public:
    explicit CTTRRecordPtr(CInputOutputFile* file);

    // The 80 title bytes, taken up to the first NUL; false when fewer are left.
    bool ReadTitle(CString& title);
};

// A TTR file: binary, little-endian, one mesh of separate triangles, made
// one 5038 entity. Mapped for reading; owns its properties. One thread.
class CTTRFile : public CInputOutputFile
{
public:
    // Raises the file exception when the file cannot be opened.
    explicit CTTRFile(const CString& path);

    bool IsTTRFile();
    bool Load(CEntityDatabase& database, EntityList& keys, LiveWorkUnit* workUnit);
    // Longer than 120 bytes, the magic "BRTR", a count, two zeros and a box.
    bool ReadHeader(CTTRRecordPtr& cursor);
    // A count that the bytes left cannot hold, or a coordinate that is not
    // finite, fails with nothing made and is logged with its byte offset.
    bool ReadTriangles(CTTRRecordPtr& cursor, CEntityDatabase& database, EntityList& keys,
                       std::int32_t count, LiveWorkUnit* workUnit);

    TTRFileProperties* Properties() const { return m_properties.get(); }
    std::unique_ptr<TTRFileProperties> TakeProperties() { return std::move(m_properties); }

private:
    std::unique_ptr<TTRFileProperties> m_properties;
};

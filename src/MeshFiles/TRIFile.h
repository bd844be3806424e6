#pragma once
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "Core/TextInputOutputFile.h"
#include "Core/ValueList.h"
#include "Database/InputFileProperties.h"
#include "MeshFiles/RAWFile.h"

class CEntityDatabase;
class CTRIRecordPtr;
class LiveWorkUnit;

// The header of a TRI file. The block list stays empty: TRI blocks carry no
// names.
class TRIFileProperties : public CInputFileProperties
{
public:
    explicit TRIFileProperties(CString path) : CInputFileProperties(std::move(path)) {}

    CString title;
    std::int32_t blockCount = 0;
    std::vector<RAWFileProperties::SBlock> blocks;
};

// A TRI file: text, a title, a block directory and indexed meshes, each made
// one 5038 entity of its own points and strips. Mapped for reading; owns its
// properties. One thread.
class CTRIFile : public CTextInputOutputFile
{
public:
    // Raises the file exception when the file cannot be opened.
    explicit CTRIFile(const CString& path);

    bool IsTRIFile();
    // False, with the meshes of the blocks before erased again, at the first
    // block that cannot be read; that block is logged with its byte offset.
    bool Load(CEntityDatabase& database, EntityList& keys, LiveWorkUnit* workUnit);
    bool ReadHeader(CTRIRecordPtr& cursor);
    // A vertex number outside 1 to the vertices read, or a count that the
    // text left cannot hold, fails the block.
    bool ReadBlock(CTRIRecordPtr& cursor, CEntityDatabase& database, EntityList& keys);

    TRIFileProperties* Properties() const { return m_properties.get(); }
    std::unique_ptr<TRIFileProperties> TakeProperties() { return std::move(m_properties); }

private:
    std::unique_ptr<TRIFileProperties> m_properties;
};

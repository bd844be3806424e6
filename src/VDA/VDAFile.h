#pragma once
#include <memory>

#include "Core/EntityKey.h"
#include "Core/TextInputOutputFile.h"
#include "Core/ValueList.h"

class CEntityDatabase;
class CGeometryBase;
class CInputFileProperties;

// A VDA-FS file as the loader drives it: the format check, the directory
// phase that makes one entity per element, and each element's input from its
// record. A bad record raises CVDARecordException. One thread.
class CVDAFile : public CTextInputOutputFile
{
public:
    using CTextInputOutputFile::CTextInputOutputFile;

    // The header statement and cards at the start: the format check.
    virtual bool ReadHeader() = 0;
    // The file pass: makes the entities of the elements, their keys in the
    // file's order.
    virtual bool Read(CEntityDatabase& database, EntityList& keys) = 0;
    // The entity of key reads its element's record (its VDA-FS input);
    // further entities it makes go to extra.
    virtual bool InputRecord(CGeometryBase& entity, CEntityKey key, EntityList& extra) = 0;
    virtual std::unique_ptr<CInputFileProperties> TakeProperties() = 0;
};

// The reader of a path; none while no reader is installed, as on this
// platform so far. Any thread.
using VDAFileMaker = std::unique_ptr<CVDAFile> (*)(const CString& path);
void InstallVDAFileMaker(VDAFileMaker maker);
std::unique_ptr<CVDAFile> OpenVDAFile(const CString& path);

#pragma once
#include <memory>

#include "Core/EntityKey.h"
#include "Core/TextInputOutputFile.h"
#include "Core/ValueList.h"

class CEntityDatabase;
class CInputFileProperties;

// An older database file as the loader drives it: the format check, the
// directory phase that makes one entity per record, and each record's read
// into its entity. A bad record raises CKVRecordException. One thread.
class CKVFile : public CInputOutputFile
{
public:
    using CInputOutputFile::CInputOutputFile;

    // The header: the format check.
    virtual bool CheckHeader() = 0;
    // The first phase: makes the entities of the records, their keys in the
    // file's order.
    virtual bool Load(CEntityDatabase& database, EntityList& keys) = 0;
    // Reads the record of key into its entity; further entities it makes go
    // to extra.
    virtual bool InputEntity(CEntityKey key, CEntityDatabase& database, EntityList& extra) = 0;
    virtual std::unique_ptr<CInputFileProperties> TakeProperties() = 0;
};

// The reader of a path; none while no reader is installed, as on this
// platform so far. Any thread.
using KVFileMaker = std::unique_ptr<CKVFile> (*)(const CString& path);
void InstallKVFileMaker(KVFileMaker maker);
std::unique_ptr<CKVFile> OpenKVFile(const CString& path);

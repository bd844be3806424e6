#pragma once
#include "Database/EntityBase.h"
#include "PostProcessing/CLDFile.h"
#include "PostProcessing/TapeFile.h"

inline constexpr std::int32_t kTypeTapeFileEntity = 9010;
inline constexpr std::int32_t kTypeCLDFileEntity = 9011;

// An entity that stands for an output file a post program opened, so that a
// macro can name the file by key. The file is never archived: an entity read
// back is a closed resource. Used under a write reference by the thread that
// runs the macro.
class CResourceEntity : public CEntityBase
{
public:
    using CEntityBase::CEntityBase;

    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;
    // Flushes, cuts and closes the file; true, also when it is closed already.
    virtual bool Close() = 0;

protected:
    // The versions the two file entities store before the resource part.
    static void SaveFileEntity(CResourceEntity& entity, EntityArchive& archive);
    static void LoadFileEntity(CResourceEntity& entity, EntityArchive& archive);
};

class CTapeFileEntity : public CResourceEntity
{
public:
    CTapeFileEntity() : CResourceEntity(kTypeTapeFileEntity) {}

    void Save(EntityArchive& archive) override { SaveFileEntity(*this, archive); }
    void Load(EntityArchive& archive) override { LoadFileEntity(*this, archive); }
    bool Close() override { return m_file.Close(); }

    CTapeFile& File() { return m_file; }

private:
    CTapeFile m_file;
};

class CCLDFileEntity : public CResourceEntity
{
public:
    CCLDFileEntity() : CResourceEntity(kTypeCLDFileEntity) {}

    void Save(EntityArchive& archive) override { SaveFileEntity(*this, archive); }
    void Load(EntityArchive& archive) override { LoadFileEntity(*this, archive); }
    bool Close() override { return m_file.Close(); }
    virtual bool Open(const CString& path) { return m_file.Open(path); }
    virtual bool WriteTextRecord(const CString& text) { return m_file.WriteTextRecord(text); }
    virtual bool WriteMotionRecord(std::int32_t type, std::int32_t subtype, std::int32_t reserved1,
                                   std::int32_t reserved2, const std::vector<Cxyz<double>>& points,
                                   const std::vector<Cxyz<double>>& axes)
    {
        return m_file.WriteMotionRecord(type, subtype, reserved1, reserved2, points, axes);
    }

private:
    CCLDFile m_file;
};

// Closes every resource entity whose key the list holds and empties it, as a
// macro run ends. A key that names no resource, or a file that cannot be
// closed, is logged as an error on the database and the others still close.
class CEntityDatabase;
void CloseRunResources(CEntityDatabase& database, MSet<CEntityKey>& keys);

#pragma once
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Core/Cxyz.h"
#include "PostProcessing/CLDFile.h"
#include "PostProcessing/ResourceEntity.h"
#include "PostProcessing/TapeFile.h"

// The entity of an NC tape file a post program writes. Closed when made.
class CTapeFileEntity : public CResourceEntity
{
public:
    CTapeFileEntity() : CResourceEntity(kTypeTapeFileEntity) {}

    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;
    bool Close() override { return m_file.Close(); }
    void Discard() override { m_file.Discard(); }

    CTapeFile& File() { return m_file; }

private:
    CTapeFile m_file;
};

// The entity of a CL data file a post program writes. Closed when made.
class CCLDFileEntity : public CResourceEntity
{
public:
    CCLDFileEntity() : CResourceEntity(kTypeCLDFileEntity) {}

    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;
    bool Close() override { return m_file.Close(); }
    void Discard() override { m_file.Discard(); }
    virtual bool Open(const CString& path, const std::vector<std::filesystem::path>& allowed)
    {
        return m_file.Open(path, allowed);
    }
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

#include "Core/ZipFileSet.h"

#include <zip.h>

#include "Core/Paths.h"

namespace {
constexpr zip_uint32_t kHighestLevel = 9;

// Owns an open archive: discards it unless it was closed successfully.
class CZipArchive
{
public:
    explicit CZipArchive(const CString& path)
    {
        int error = 0;
        m_archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    }
    ~CZipArchive()
    {
        if (m_archive)
            zip_discard(m_archive);
    }
    CZipArchive(const CZipArchive&) = delete;
    CZipArchive& operator=(const CZipArchive&) = delete;

    zip_t* Get() const { return m_archive; }
    bool Close()
    {
        if (zip_close(m_archive) != 0)
            return false;
        m_archive = nullptr;
        return true;
    }

private:
    zip_t* m_archive = nullptr;
};

// Adds one file under its bare name; false when it cannot be read. A name
// already in the archive is no failure: the first file of that name stays.
bool AddFile(zip_t* archive, const CString& path)
{
    zip_source_t* source = zip_source_file(archive, path.c_str(), 0, -1);
    if (!source)
        return false;
    const CString name = GetFileName(path);
    const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        return zip_error_code_zip(zip_get_error(archive)) == ZIP_ER_EXISTS;
    }
    return zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE,
                                    kHighestLevel) == 0;
}
}  // namespace

bool ZipFileSet(const CString& zipPath, const MSet<CString>& paths)
{
    if (paths.IsEmpty())
        return false;
    CZipArchive archive(zipPath);
    if (!archive.Get())
        return false;
    for (const CString& path : paths.Elements())
        if (!AddFile(archive.Get(), path))
            return false;
    return archive.Close();
}

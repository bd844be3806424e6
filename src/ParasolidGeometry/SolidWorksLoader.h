#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "Core/EntityKey.h"
#include "ParasolidGeometry/DocumentManager.h"
#include "ParasolidGeometry/ParasolidFileProperties.h"
#include "ParasolidGeometry/ParasolidLoader.h"
#include "Platform/CString.h"

class CEntityDatabase;
class EntityList;
class LiveWorkUnit;

// Assemblies nested deeper are not followed.
inline constexpr int kMaxSolidWorksNesting = 32;
// Component instances one load follows at most, so that a wide assembly
// nested deep cannot run for ever.
inline constexpr std::size_t kMaxSolidWorksInstances = 10000;

// "SolidWorks 2000" for 1500 ... "SolidWorks 2008" for 3800, else
// "SolidWorks unknown version N".
CString GetSolidWorksVersionName(std::int32_t version);
bool IsSupportedSolidWorksVersion(std::int32_t version);
// The component's placement M (its numbers n give M[r][c] = n[4c + r]),
// multiplied after the parent's: P x M. None when the query fails or gives
// fewer than 16 numbers.
std::optional<PKMatrix> GetComponentTransform(ISwComponent& component, const PKMatrix* parent);
// Whether a reference file's name, folder and extension dropped, is the
// component's name exactly or after its leading "_" are removed.
bool ReferenceMatchesComponent(const CString& referencePath, const CString& componentName);
// The file a document's external reference is read from: the reference's
// file name in the referring document's folder, else in one of the folders
// given, never outside them (links followed), never a device or network
// path. Empty when there is none.
CString ResolveExternalReference(const CString& reference, const CString& referringDocument,
                                 const std::vector<CString>& folders);

// Loads SolidWorks documents: the Document Manager writes the Parasolid
// data of the document and of every component it places into files of a
// folder of this load's own, which the Parasolid loader then reads, each
// file once for every instance at the instance's placement. Dialogs
// become log lines; the one question goes to the question hook.
class CSolidWorksLoader : public CParasolidLoader
{
public:
    // True for Yes.
    using QuestionHook = std::function<bool(const CString& question)>;

    explicit CSolidWorksLoader(CString path);
    // Deletes the stream files this load had written and its folder.
    ~CSolidWorksLoader() override;
    CSolidWorksLoader(const CSolidWorksLoader&) = delete;
    CSolidWorksLoader& operator=(const CSolidWorksLoader&) = delete;

    // Folders besides the document's own where external references are
    // looked for.
    void SetReferenceFolders(std::vector<CString> folders)
    {
        m_referenceFolders = std::move(folders);
    }
    // Without a hook every question is answered No.
    void SetQuestionHook(QuestionHook hook) { m_ask = std::move(hook); }

    // report: tell why the Document Manager cannot be used. handled turns
    // true once the document is known to be this loader's (opened, or the
    // Document Manager missing), so that no other reader is tried on it.
    bool Load(CEntityDatabase& database, bool suppressDialogs, bool report, const CString& path,
              EntityList& keys, bool& handled, LiveWorkUnit& workUnit);

    const std::vector<SParasolidStreamRecord>& StreamRecords() const { return m_records; }
    const CString& PrivateFolder() const { return m_folder; }
    // The document was opened: its properties say what it is, loaded or not.
    bool DocumentOpened() const { return m_opened; }
    // Null once taken.
    CSolidWorksFileProperties* SolidWorksProperties() const
    {
        return static_cast<CSolidWorksFileProperties*>(Properties());
    }

    bool HasStreamFile(const CString& path) const;
    void AddStreamRecord(const CString& path, const PKMatrix* transform);

private:
    struct SWalk;

    bool RegisterDocumentManager(IDocumentManager* manager, bool report);
    bool OpenAndExtract(IDocumentManager& manager, const CString& path, std::int32_t& timeStamp,
                        bool& handled, std::int32_t& version, bool suppressDialogs);
    bool MakePrivateFolder();
    bool CheckSolidWorksVersion(ISwDocument& document, bool suppressDialogs);
    bool ExtractDocument(const CString& path, bool suppressDialogs, const PKMatrix* transform,
                         SWalk& walk);
    bool ExtractBodyStreams(const CString& base, ISwDocument& document, bool suppressDialogs,
                            const PKMatrix* transform);
    void ExtractImportedBodies(bool suppressDialogs, const CString& base, const CString& path,
                               ISwDocument& document, const PKMatrix* transform);
    bool ExtractComponents(ISwDocument& document, const CString& path, bool suppressDialogs,
                           const PKMatrix* transform, SWalk& walk);
    // The base name of a document's stream files: a folder of its own in
    // this load's folder, and its file name without extension.
    CString StreamBaseName(const CString& path);
    // Records the file as this load's before anything is written to it.
    void Owns(const CString& file);
    void VersionMessage(std::int32_t version, bool suppressDialogs) const;
    void Warn(const CString& text) const;

    CString m_path;
    CEntityDatabase* m_database = nullptr;
    std::vector<SParasolidStreamRecord> m_records;
    std::vector<CString> m_referenceFolders;
    QuestionHook m_ask;
    bool m_opened = false;
    CString m_folder;                         // this load's own, empty until made
    std::vector<CString> m_subfolders;        // one per document, in m_folder
    std::vector<CString> m_documents;         // the documents of m_subfolders
    std::set<CString> m_ownedFiles;           // asked to be written by this load
    std::map<CString, bool> m_importAnswers;  // by stream base name
};

// Leaves the Document Manager's application object, if one is held.
void ReleaseDocumentManager();
// A new, committed 9015 entity for the document; raises 5707 when it cannot
// be made.
CEntityKey CreateSolidWorksSourceEntity(CEntityDatabase& database, const CString& path,
                                        std::int32_t timeStamp);

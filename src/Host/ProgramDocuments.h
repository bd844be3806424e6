#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "Core/EntityKey.h"
#include "Core/ValueList.h"
#include "Host/DocumentFramework.h"
#include "Platform/CString.h"

class CEntityDatabase;
class CFrameWindowEntity;
class CGraphicsFrameModel;

// The resources of the stand-alone edition's three templates.
inline constexpr std::int32_t kGeometryTemplateResource = 124;
inline constexpr std::int32_t kDatabaseTemplateResource = 126;
inline constexpr std::int32_t kParameterSpaceTemplateResource = 127;

// The file-type lists of the program's file dialogs, by the ids of the
// file-type table: entity archives, and the macro files a document opening
// offers besides the loader's own types.
inline constexpr std::uint32_t kArchiveFileTypeList = 1;
inline constexpr std::uint32_t kMacroFileTypeList = 9;

// A frame of a project's document over its headless model, which a save
// records as an entity.
class CProgramFrame : public CFrameWnd
{
public:
    CProgramFrame();
    ~CProgramFrame() override;

    CGraphicsFrameModel& Model() const { return *m_model; }
    // Writes the frame's state (the plans it holds) into the entity.
    void SaveToEntity(CFrameWindowEntity& entity) const;

protected:
    // The number of the frame's model among the document's frames.
    virtual std::int32_t WindowNumber(const CDocument& document) const = 0;
    bool OnLoadFrame(CDocument& document) override;

private:
    std::unique_ptr<CGraphicsFrameModel> m_model;
};

// The frame of a document's database: the plan tree of the whole project.
class CDatabaseFrame final : public CProgramFrame
{
public:
    // Follows the "Geometry" output of a loader plan.
    void WatchGeometry(CEntityKey loaderPlan);

protected:
    std::int32_t WindowNumber(const CDocument&) const override { return 0; }
};

// A graphics frame of a document: the commands by which a document opening
// creates its plans.
class CGraphicsFrame final : public CProgramFrame
{
public:
    std::optional<CEntityKey> CreateProjectSettingsPlan();
    std::optional<CEntityKey> CreateLoadToolpathsPlan(CEntityKey loaderPlan, double cutterDiameter,
                                                      double cornerRadius, const CString& fileName,
                                                      std::int32_t toolpathNumber);
    std::optional<CEntityKey> CreateCuttingParametersPlan(CEntityKey toolpathPlan);
    // Skipping triangulation is the opening's to act on: the plan itself
    // detects the same entities either way.
    std::optional<CEntityKey> CreateDetectTopEntitiesPlan(CEntityKey loaderPlan,
                                                          bool displayDialogs);
    std::optional<CEntityKey> CreateSurfaceTessellationPlan(CEntityKey plan, bool displayDialogs);
    std::optional<CEntityKey> CreateCurveTessellationPlan(CEntityKey plan, bool displayDialogs);
    void RefreshPlans();
    void ShowPlan(CEntityKey key);
    // Shows the key and hides everything else the frame shows.
    void ShowPlanAlone(CEntityKey key);
    EntityList GetMacroTargets() const;
    bool RunMacroFile(const CString& path, const EntityList& targets);

protected:
    // Numbered from 1 among the document's graphics frames, each with a
    // backup of its own.
    std::int32_t WindowNumber(const CDocument& document) const override;
};

// The document of one project: it owns the project's database, whose plan
// queue loads, saves and closes it.
class CProgramDoc final : public CDocument
{
public:
    CProgramDoc();
    ~CProgramDoc() override;

    CEntityDatabase& GetDatabase() const { return *m_database; }
    bool IsModified() const override;
    // A model opened through its loader names its file in the database alone.
    bool HasPath(const CString& path) const override;

    // On the recent-file list, the file name as the title, the path as the
    // database's file name.
    void SetPathAndTitle(const CString& path);
    // The program's save dialog for archives, proposing the project path;
    // false when the user cancelled.
    bool PromptArchiveFileName(CString& path);
    bool HasViewsInSeveralFrames() const;
    CDatabaseFrame* GetDatabaseFrame() const;
    // Records every frame but the database frame as a frame-window entity of
    // a new collection.
    void CollectFrameWindows(CEntityKey& collection);
    // Asks whether to save and, on Yes with a path chosen, queues the
    // archiver and the closer; answers the button (IDCANCEL also when the
    // path was not chosen).
    int SaveOnClose(CDatabaseFrame& frame);
    // The number of the backup file of the document's frame.
    std::int32_t BackupNumber() const { return 0; }

private:
    std::unique_ptr<CEntityDatabase> m_database;
};

// The stand-alone edition's template: the shell's document, frame and view
// classes for its resource, and the closing of its documents through plans.
class CHBMultiDocTemplate final : public CMultiDocTemplate
{
public:
    explicit CHBMultiDocTemplate(std::int32_t resource);

    // The framework's update, then kMsgFrameInitialised to the frame.
    void InitialUpdateFrame(CFrameWnd& frame, CDocument* document, bool makeVisible) override;
    bool SaveAllModified() override;
    std::unique_ptr<CFrameWnd> CreateFrameObject() override;
    bool LoadFrameForDocument(CDocument& document, CFrameWnd& frame) override;

    // What hides the application once every document has been asked.
    void SetHideApplication(std::function<void()> hide) { m_hideApplication = std::move(hide); }

private:
    std::function<void()> m_hideApplication;
};

// A Plan of Plans over the collection, made without being queued; raises
// message 5707 when the plan cannot be made.
CEntityKey BuildPlanOfPlans(CEntityDatabase& database, CEntityKey collection);
// The plan queued and counted among its kind's plans; raises message 5707
// for the null key.
void SubmitCountedPlan(CEntityDatabase& database, CEntityKey plan);
// A Plan of Plans over the collection, queued and counted.
CEntityKey CreatePlanOfPlans(CEntityDatabase& database, CEntityKey collection);

bool IsDocumentAlreadyOpen(const CDocManager& manager, const CString& path);

// The templates a document opening uses; the database template makes the
// document, the geometry template its graphics frames.
struct SOpeningTemplates
{
    CDocManager* manager = nullptr;
    CMultiDocTemplate* databaseTemplate = nullptr;
    CMultiDocTemplate* geometryTemplate = nullptr;
};

// Turns a file of any kind the loader reads into a new document, or
// activates the document already open on the path; without a path the
// loader's dialog asks for one. Null when nothing was opened.
CDocument* OpenDocumentWithLoader(const SOpeningTemplates& templates, const CString& path,
                                  bool flag);

#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Platform/CString.h"

class CDocument;
class CFrameWnd;
class CMultiDocTemplate;
class CRecentFileList;

// The document side of the stand-alone shell without a window system: what
// the shell's document, frame and view classes take from the framework's
// document manager, templates, frames and views. A frame keeps its state
// (shown, enabled, the messages sent to it) where a window binding or a test
// reads it. Everything here runs on the interface thread.

// The application's recent-file list, which documents put their paths on;
// none (nothing is recorded) until the stand-alone start-up sets it.
void SetRecentFileList(CRecentFileList* list);
CRecentFileList* GetRecentFileList();
void AddToRecentFileList(const CString& path);

// The message a template sends a frame after its initial update (WM_APP + 2):
// the document as wParam and whether the frame is made visible as lParam.
inline constexpr std::uint32_t kMsgFrameInitialised = 0x8002;

// Show commands, as the framework numbers them.
inline constexpr int kShowHide = 0;
inline constexpr int kShowNormal = 1;

// One message sent to a frame.
struct SFrameMessage
{
    std::uint32_t message = 0;
    const void* wParam = nullptr;
    std::intptr_t lParam = 0;
};

// A view: one pane of a frame that shows a document.
class CView
{
public:
    CView(CFrameWnd& parent, CDocument& document) : m_parent(parent), m_document(document) {}
    virtual ~CView() = default;
    CView(const CView&) = delete;
    CView& operator=(const CView&) = delete;

    CFrameWnd& GetParentFrame() const { return m_parent; }
    CDocument& GetDocument() const { return m_document; }
    virtual void OnInitialUpdate() { m_initialised = true; }
    bool IsInitialised() const { return m_initialised; }

private:
    CFrameWnd& m_parent;
    CDocument& m_document;
    bool m_initialised = false;
};

// A frame window: made as an object first, its window loaded for one
// document afterwards, which makes its view.
class CFrameWnd
{
public:
    using ViewFactory = std::function<std::unique_ptr<CView>(CFrameWnd&, CDocument&)>;

    CFrameWnd() = default;
    virtual ~CFrameWnd();
    CFrameWnd(const CFrameWnd&) = delete;
    CFrameWnd& operator=(const CFrameWnd&) = delete;

    // Loads the window with the resource for the document and makes the
    // view of the creation context; false when the frame refuses the
    // document (OnLoadFrame) or a window is already loaded.
    bool LoadFrame(std::int32_t resource, CDocument& document, const ViewFactory& makeView);
    bool IsLoaded() const { return m_loaded; }
    std::int32_t ResourceId() const { return m_resource; }
    CDocument* GetDocument() const { return m_document; }
    CView* GetActiveView() const { return m_view.get(); }

    // The framework's initial update: the frame's views, then the frame
    // shown when asked.
    void InitialUpdateFrame(bool makeVisible);
    void ShowWindow(int command) { m_visible = command != kShowHide; }
    bool IsVisible() const { return m_visible; }
    void EnableWindow(bool enable) { m_enabled = enable; }
    bool IsEnabled() const { return m_enabled; }
    void UpdateWindow() { ++m_updates; }
    int Updates() const { return m_updates; }
    void ActivateFrame();
    int Activations() const { return m_activations; }
    virtual void SendMessage(const SFrameMessage& message) { m_messages.push_back(message); }
    const std::vector<SFrameMessage>& Messages() const { return m_messages; }

protected:
    // The shell frame's own set-up once its window is there.
    virtual bool OnLoadFrame(CDocument& document)
    {
        (void)document;
        return true;
    }

private:
    std::int32_t m_resource = 0;
    CDocument* m_document = nullptr;
    std::unique_ptr<CView> m_view;
    bool m_loaded = false;
    bool m_visible = false;
    bool m_enabled = true;
    int m_updates = 0;
    int m_activations = 0;
    std::vector<SFrameMessage> m_messages;
};

// A document: its title and path, its views in the order they were added,
// and the frames that show it, which it owns.
class CDocument
{
public:
    CDocument() = default;
    virtual ~CDocument();
    CDocument(const CDocument&) = delete;
    CDocument& operator=(const CDocument&) = delete;

    const CString& GetTitle() const { return m_title; }
    void SetTitle(const CString& title) { m_title = title; }
    const CString& GetPathName() const { return m_pathName; }
    // The path, and the title from its file name; on the application's
    // recent-file list when asked.
    virtual void SetPathName(const CString& path, bool addToRecentFiles);
    virtual bool IsModified() const { return false; }
    // Whether the document was opened from the path.
    virtual bool HasPath(const CString& path) const { return !path.empty() && path == m_pathName; }

    std::vector<CView*> Views() const;
    const std::vector<std::unique_ptr<CFrameWnd>>& Frames() const { return m_frames; }
    CMultiDocTemplate* GetDocTemplate() const { return m_template; }

    // Closes the document: its frames first, then the document itself, which
    // its template destroys; nothing may use it afterwards.
    virtual void OnCloseDocument();

private:
    friend class CMultiDocTemplate;
    CString m_title;
    CString m_pathName;
    CMultiDocTemplate* m_template = nullptr;
    std::vector<std::unique_ptr<CFrameWnd>> m_frames;
};

// A template of documents, frames and views of given classes, under one
// resource id. It owns the documents it made.
class CMultiDocTemplate
{
public:
    using DocumentFactory = std::function<std::unique_ptr<CDocument>()>;
    using FrameFactory = std::function<std::unique_ptr<CFrameWnd>()>;

    // How well a path matches a template's documents.
    enum EConfidence
    {
        kNoAttempt = 0,
        kMaybeAttemptForeign = 1,
        kMaybeAttemptNative = 2,
        kYesAttemptForeign = 3,
        kYesAttemptNative = 4,
        kYesAlreadyOpen = 5,
    };

    explicit CMultiDocTemplate(std::int32_t resource) : m_resource(resource) {}
    virtual ~CMultiDocTemplate();
    CMultiDocTemplate(const CMultiDocTemplate&) = delete;
    CMultiDocTemplate& operator=(const CMultiDocTemplate&) = delete;

    std::int32_t ResourceId() const { return m_resource; }
    void SetClasses(DocumentFactory document, FrameFactory frame, CFrameWnd::ViewFactory view);

    // A new document with its first frame; without a path it stays untitled.
    // Null when the document or its frame cannot be made.
    virtual CDocument* OpenDocumentFile(const CString* path, bool makeVisible);
    // A new frame of this template's classes for a document of any template,
    // owned by the document; null when it cannot be made or loaded.
    CFrameWnd* CreateNewFrame(CDocument& document);
    virtual void InitialUpdateFrame(CFrameWnd& frame, CDocument* document, bool makeVisible);
    // Closes every document unless one is kept; true when all were closed.
    virtual bool SaveAllModified();
    // A frame object of the template's class, no window yet.
    virtual std::unique_ptr<CFrameWnd> CreateFrameObject();
    virtual bool LoadFrameForDocument(CDocument& document, CFrameWnd& frame);

    // kYesAlreadyOpen with the document when one of this template's has the
    // path (HasPath); kNoAttempt otherwise.
    EConfidence MatchDocType(const CString& path, CDocument*& match) const;
    std::vector<CDocument*> Documents() const;

protected:
    const CFrameWnd::ViewFactory& ViewClass() const { return m_makeView; }

private:
    friend class CDocument;
    void RemoveDocument(CDocument& document);

    std::int32_t m_resource;
    DocumentFactory m_makeDocument;
    FrameFactory m_makeFrame;
    CFrameWnd::ViewFactory m_makeView;
    std::vector<std::unique_ptr<CDocument>> m_documents;
};

// The document manager: the templates a file may open as, in order.
class CDocManager
{
public:
    void AddDocTemplate(CMultiDocTemplate& docTemplate) { m_templates.push_back(&docTemplate); }
    const std::vector<CMultiDocTemplate*>& Templates() const { return m_templates; }
    // The framework's opening of a path that is already open: the document's
    // first frame is activated and the document answered; null when no
    // template has the path open.
    CDocument* ActivateOpenDocument(const CString& path) const;
    // Asks every template in order; false when one kept a document open.
    bool SaveAllModified();

private:
    std::vector<CMultiDocTemplate*> m_templates;  // not owned
};

/*
 * Takes documents through opening, showing and closing. A template makes a document, lists it,
 * makes and loads a frame with its view, hands the frame to the document and then runs the initial
 * update. Closing goes the other way: the document drops its frames, then its template destroys
 * it. Frames and views hold plain pointers or references to the document, so they must go first.
 * The recent-file list is a single pointer shared by all documents.
 */
#include "Host/DocumentFramework.h"

#include <algorithm>
#include <filesystem>

#include "Core/RecentFileList.h"

namespace {
// Not owned: the list must outlive its use here, or be replaced by null before it goes.
CRecentFileList* g_recentFiles = nullptr;
}  // namespace

void SetRecentFileList(CRecentFileList* list)
{
    g_recentFiles = list;
}

CRecentFileList* GetRecentFileList()
{
    return g_recentFiles;
}

void AddToRecentFileList(const CString& path)
{
    if (g_recentFiles && !path.empty())
        g_recentFiles->Add(path);
}

CFrameWnd::~CFrameWnd() = default;

bool CFrameWnd::LoadFrame(std::int32_t resource, CDocument& document, const ViewFactory& makeView)
{
    if (m_loaded)
        return false;
    m_resource = resource;
    m_document = &document;
    if (makeView)
        m_view = makeView(*this, document);
    // The view exists before OnLoadFrame runs, so an override can reach it through GetActiveView.
    // A refusal drops the view and the document again, and the frame may then be loaded anew.
    m_loaded = OnLoadFrame(document);
    if (!m_loaded) {
        m_view.reset();
        m_document = nullptr;
    }
    return m_loaded;
}

void CFrameWnd::InitialUpdateFrame(bool makeVisible)
{
    if (m_view)
        m_view->OnInitialUpdate();
    if (makeVisible)
        ActivateFrame();
}

void CFrameWnd::ActivateFrame()
{
    m_visible = true;
    ++m_activations;
}

CDocument::~CDocument() = default;

void CDocument::SetPathName(const CString& path, bool addToRecentFiles)
{
    m_pathName = path;
    // Only the last component becomes the title: parts/gear.txt gives gear.txt.
    m_title = std::filesystem::path(path.c_str()).filename().string();
    if (addToRecentFiles)
        AddToRecentFileList(path);
}

std::vector<CView*> CDocument::Views() const
{
    std::vector<CView*> views;
    // The pointers stay owned by the frames and are valid only while those keep their views; a
    // frame without a view adds nothing.
    for (const std::unique_ptr<CFrameWnd>& frame : m_frames)
        if (CView* view = frame->GetActiveView())
            views.push_back(view);
    return views;
}

void CDocument::OnCloseDocument()
{
    // The frames go first: their views refer to the document.
    m_frames.clear();
    // This destroys the object, so no member may be touched after the call. A document without a
    // template only loses its frames.
    if (m_template)
        m_template->RemoveDocument(*this);
}

CMultiDocTemplate::~CMultiDocTemplate()
{
    // A document's frames may hold what other documents share: each closes
    // as it would at exit, last made first.
    while (!m_documents.empty()) {
        m_documents.back()->m_frames.clear();
        m_documents.pop_back();
    }
}

void CMultiDocTemplate::SetClasses(DocumentFactory document, FrameFactory frame,
                                   CFrameWnd::ViewFactory view)
{
    m_makeDocument = std::move(document);
    m_makeFrame = std::move(frame);
    m_makeView = std::move(view);
}

CDocument* CMultiDocTemplate::OpenDocumentFile(const CString* path, bool makeVisible)
{
    if (!m_makeDocument)
        return nullptr;
    std::unique_ptr<CDocument> made = m_makeDocument();
    if (!made)
        return nullptr;
    made->m_template = this;
    CDocument& document = *made;
    // Listed before its frame is made, so code run while the frame loads already finds the
    // document in Documents(). The reference stays valid because the vector moves only the owning
    // pointer.
    m_documents.push_back(std::move(made));
    CFrameWnd* frame = CreateNewFrame(document);
    if (!frame) {
        RemoveDocument(document);
        return nullptr;
    }
    // The path is set only once a frame exists, so an opening that fails for want of one adds
    // nothing here to the recent-file list.
    if (path)
        document.SetPathName(*path, true);
    else
        document.SetTitle("Untitled");
    InitialUpdateFrame(*frame, &document, makeVisible);
    return &document;
}

CFrameWnd* CMultiDocTemplate::CreateNewFrame(CDocument& document)
{
    std::unique_ptr<CFrameWnd> frame = CreateFrameObject();
    if (!frame || !LoadFrameForDocument(document, *frame))
        return nullptr;
    // The document takes the frame only after it has loaded; a refused one is destroyed on return
    // above. The initial update is left to the caller.
    document.m_frames.push_back(std::move(frame));
    return document.m_frames.back().get();
}

void CMultiDocTemplate::InitialUpdateFrame(CFrameWnd& frame, CDocument* document, bool makeVisible)
{
    (void)document;
    frame.InitialUpdateFrame(makeVisible);
}

bool CMultiDocTemplate::SaveAllModified()
{
    // Documents() returns a separate list of pointers, so a closing document can be erased from
    // m_documents without disturbing this loop.
    for (CDocument* document : Documents())
        document->OnCloseDocument();
    return true;
}

std::unique_ptr<CFrameWnd> CMultiDocTemplate::CreateFrameObject()
{
    return m_makeFrame ? m_makeFrame() : nullptr;
}

bool CMultiDocTemplate::LoadFrameForDocument(CDocument& document, CFrameWnd& frame)
{
    return frame.LoadFrame(m_resource, document, m_makeView);
}

CMultiDocTemplate::EConfidence CMultiDocTemplate::MatchDocType(const CString& path,
                                                               CDocument*& match) const
{
    match = nullptr;
    for (const std::unique_ptr<CDocument>& document : m_documents)
        if (document->HasPath(path)) {
            match = document.get();
            return kYesAlreadyOpen;
        }
    return kNoAttempt;
}

std::vector<CDocument*> CMultiDocTemplate::Documents() const
{
    std::vector<CDocument*> documents;
    for (const std::unique_ptr<CDocument>& document : m_documents)
        documents.push_back(document.get());
    return documents;
}

void CMultiDocTemplate::RemoveDocument(CDocument& document)
{
    // A document this template does not hold is left alone.
    const auto found = std::find_if(
        m_documents.begin(), m_documents.end(),
        [&](const std::unique_ptr<CDocument>& held) { return held.get() == &document; });
    if (found == m_documents.end())
        return;
    // Out of the list before it is destroyed: its destructor may ask the
    // template for its documents.
    std::unique_ptr<CDocument> closing = std::move(*found);
    m_documents.erase(found);
}

CDocument* CDocManager::ActivateOpenDocument(const CString& path) const
{
    for (CMultiDocTemplate* docTemplate : m_templates) {
        CDocument* match = nullptr;
        if (docTemplate->MatchDocType(path, match) == CMultiDocTemplate::kYesAlreadyOpen) {
            // A document without frames is still returned, with nothing activated.
            if (!match->Frames().empty())
                match->Frames().front()->ActivateFrame();
            return match;
        }
    }
    return nullptr;
}

bool CDocManager::SaveAllModified()
{
    // Stops at the first refusal: the templates before it have already been asked, the later ones
    // are not.
    for (CMultiDocTemplate* docTemplate : m_templates)
        if (!docTemplate->SaveAllModified())
            return false;
    return true;
}

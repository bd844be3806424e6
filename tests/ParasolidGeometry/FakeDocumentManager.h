/*
 * Stands in for the Document Manager so that loader code can run on documents described in memory.
 * A test creates the scope object, which installs the fake, and fills the manager's state with
 * documents by path. Calls then go from the manager to an application, a document, a configuration
 * manager and a configuration, each made on demand. They all hold a reference to the one
 * SFakeManagerState, so the manager must outlive them, and the test reads the results from that
 * same state.
 */
#pragma once
#include <array>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ParasolidGeometry/DocumentManager.h"
#include "ParasolidGeometry/SolidWorksLoader.h"

// An in-memory Document Manager serving documents by path; every write puts
// a small file where it is asked to, and every call it was asked is kept.
struct SFakeComponent
{
    std::string name;
    std::vector<double> transform;  // 16 numbers, column by column
    bool flags[2] = {false, false};
};

struct SFakeDocument
{
    std::int32_t version = 2500;
    std::int32_t timeStamp = 0;
    std::int32_t bodies = 1;
    std::int32_t importedBodies = 0;
    std::int32_t writeError = 0;  // what every write answers
    std::vector<SFakeComponent> components;
    SSwExternalReferences references;
};

struct SFakeManagerState
{
    // The key is the exact path given to Open. Documents and configurations look it up again on
    // each call, so a change made here shows at once, and removing an entry in use makes the
    // lookup throw.
    std::map<std::string, SFakeDocument> documents;
    std::vector<std::string> opened;   // paths, in order
    std::vector<std::string> written;  // files, in order
    // Raised when a document is made and lowered by Close, so 0 at the end means that the two
    // balance.
    int openDocuments = 0;
    // EnterThread calls minus LeaveThread calls; 0 when they are paired.
    int threadDepth = 0;
    bool throwOnOpen = false;
};

inline void WriteFakeStream(SFakeManagerState& state, const CString& file, const std::string& text)
{
    // The temporary stream is closed at the end of the statement, so the contents are on disk
    // before the name is recorded. The name is recorded even if the file could not be opened.
    std::ofstream(file, std::ios::binary) << text;
    state.written.push_back(file);
}

struct CFakeSwComponent : ISwComponent
{
    SFakeComponent data;
    std::optional<CString> Name() override { return data.name; }
    // Only 0 and 1 are valid, as the array has two entries and the index is not checked.
    std::optional<bool> Flag(int which) override { return data.flags[which]; }
    std::optional<std::vector<double>> Transform() override { return data.transform; }
};

struct CFakeSwConfiguration : ISwConfiguration
{
    SFakeManagerState& state;
    std::string path;
    CFakeSwConfiguration(SFakeManagerState& s, std::string p) : state(s), path(std::move(p)) {}
    const SFakeDocument& Document() const { return state.documents.at(path); }

    std::optional<std::int32_t> BodyCount() override { return Document().bodies; }
    // With a nonzero writeError no file is made and nothing is added to the written list; the code
    // is just returned. Otherwise the text names its source: body 2 of "a" gives "a body 2", so a
    // test can tell the files apart.
    std::optional<std::int32_t> WriteBody(std::int32_t index, const CString& file) override
    {
        if (Document().writeError == 0)
            WriteFakeStream(state, file, path + " body " + std::to_string(index));
        return Document().writeError;
    }
    std::optional<std::int32_t> WritePartition(const CString& file) override
    {
        if (Document().writeError == 0)
            WriteFakeStream(state, file, path + " partition");
        return Document().writeError;
    }
    std::optional<std::vector<std::shared_ptr<ISwComponent>>> Components() override
    {
        std::vector<std::shared_ptr<ISwComponent>> made;
        for (const SFakeComponent& component : Document().components) {
            auto fake = std::make_shared<CFakeSwComponent>();
            // The component is copied, so objects already handed out do not follow later changes
            // to the document.
            fake->data = component;
            made.push_back(fake);
        }
        return made;
    }
    std::optional<std::int32_t> ImportedBodyCount() override { return Document().importedBodies; }
    // Writes the file and answers 0 whatever writeError holds, unlike the two writes above.
    std::optional<std::int32_t> WriteImportedBody(std::int32_t index, const CString& file) override
    {
        WriteFakeStream(state, file, path + " imported " + std::to_string(index));
        return 0;
    }
};

struct CFakeSwConfigurationManager : ISwConfigurationManager
{
    SFakeManagerState& state;
    std::string path;
    CFakeSwConfigurationManager(SFakeManagerState& s, std::string p) : state(s), path(std::move(p))
    {
    }
    CString ActiveConfigurationName() override { return "Default"; }
    std::shared_ptr<ISwConfiguration> Configuration(const CString& name) override
    {
        // Any other name gives null, as for a configuration that does not exist.
        return name == "Default" ? std::make_shared<CFakeSwConfiguration>(state, path) : nullptr;
    }
};

struct CFakeSwDocument : ISwDocument
{
    SFakeManagerState& state;
    std::string path;
    CFakeSwDocument(SFakeManagerState& s, std::string p) : state(s), path(std::move(p))
    {
        ++state.openDocuments;
    }
    const SFakeDocument& Document() const { return state.documents.at(path); }

    std::shared_ptr<ISwConfigurationManager> ConfigurationManager() override
    {
        return std::make_shared<CFakeSwConfigurationManager>(state, path);
    }
    std::optional<std::int32_t> TimeStamp() override { return Document().timeStamp; }
    std::optional<std::int32_t> Version() override { return Document().version; }
    std::optional<SSwExternalReferences> ExternalReferences(ISwSearchOptions&) override
    {
        return Document().references;
    }
    // The count drops here and not in a destructor, so a document that is released without Close
    // stays counted as open.
    void Close() override { --state.openDocuments; }
};

struct CFakeSwSearchOptions : ISwSearchOptions
{
    // Accepts the single value 16, so a caller that asks for other options sees a failure.
    bool Set(std::int32_t options) override { return options == 16; }
};

struct CFakeSwApplication : ISwApplication
{
    SFakeManagerState& state;
    explicit CFakeSwApplication(SFakeManagerState& s) : state(s) {}
    std::shared_ptr<ISwDocument> Open(const CString& path, int) override
    {
        // Comes before the path is recorded, so a refused open leaves no trace in the opened list.
        // An unknown path is recorded and then gives null, without raising the open count.
        if (state.throwOnOpen)
            throw CDocumentManagerError("the document interface was refused");
        state.opened.push_back(path);
        if (!state.documents.contains(path))
            return nullptr;
        return std::make_shared<CFakeSwDocument>(state, path);
    }
    std::shared_ptr<ISwSearchOptions> SearchOptions() override
    {
        return std::make_shared<CFakeSwSearchOptions>();
    }
};

struct CFakeDocumentManager : IDocumentManager
{
    SFakeManagerState state;
    // A test can set another status; Connect does not look at it and still gives an application.
    std::int32_t status = kAvailable;
    std::int32_t LibraryStatus() override { return status; }
    void EnterThread() override { ++state.threadDepth; }
    void LeaveThread() override { --state.threadDepth; }
    std::shared_ptr<ISwApplication> Connect() override
    {
        return std::make_shared<CFakeSwApplication>(state);
    }
};

class CFakeDocumentManagerScope
{
public:
    CFakeDocumentManagerScope() : manager(std::make_shared<CFakeDocumentManager>())
    {
        InstallDocumentManager(manager);
    }
    // The release runs while the fake is still installed, and null then takes its place. The
    // manager member is destroyed after this body, so the state is still alive during both calls.
    ~CFakeDocumentManagerScope()
    {
        ReleaseDocumentManager();
        InstallDocumentManager(nullptr);
    }
    // A copy would run the destructor a second time and remove a manager installed since.
    CFakeDocumentManagerScope(const CFakeDocumentManagerScope&) = delete;
    CFakeDocumentManagerScope& operator=(const CFakeDocumentManagerScope&) = delete;

    // Public so that a test can fill the state before the calls and inspect it afterwards.
    std::shared_ptr<CFakeDocumentManager> manager;
};

// A component placement as the Document Manager gives it: the matrix in
// rows, handed over column by column.
inline std::vector<double> ComponentNumbers(const std::array<double, 16>& rows)
{
    // Transposes the matrix: row r, column c moves from 4r + c to 4c + r. The last entry of the
    // first row goes from index 3 to 12, so a last column at 3, 7 and 11 ends up at 12, 13 and 14.
    std::vector<double> numbers(16);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            numbers[static_cast<std::size_t>(4 * c + r)] =
                rows[static_cast<std::size_t>(4 * r + c)];
    return numbers;
}

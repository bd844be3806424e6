/*
 * Runs CSolidWorksLoader against a fake document manager and checks what it extracts, logs and
 * leaves on disk. The tests describe documents in the fake's state, run a load, then compare
 * stream records, placements, log lines and the fake's own counters. The fixture points TMPDIR at
 * a scratch folder, so the loader's private folder lands where the tests can inspect it. That
 * folder goes when the loader is destroyed, so the fixture copies what it needs into a plain
 * result first. The last test adds a fake Parasolid kernel and follows the streams into database
 * entities.
 */
#include "ParasolidGeometry/SolidWorksLoader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Core/LiveWorkUnit.h"
#include "Core/ValueList.h"
#include "Database/SourceEntity.h"
#include "FakeDocumentManager.h"
#include "FakeParasolidKernel.h"
#include "ParasolidGeometry/ParasolidEntities.h"
#include "Support/LogCapture.h"
#include "Support/ScratchFolder.h"
#include "Templates/TypedDtbObjectPtr.h"

namespace {
namespace fs = std::filesystem;

// Row-major 4 x 4 matrix with the move in elements 3, 7 and 11, the same layout Apply reads.
// AddComponent passes it through ComponentNumbers to get the component's own number order.
std::array<double, 16> Translation(double x, double y, double z)
{
    return {1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, z, 0, 0, 0, 1};
}

// A quarter turn about z, then a move.
std::array<double, 16> QuarterTurnThen(double x, double y, double z)
{
    // Takes (1,0,0) to (0,1,0) before the move, so with a move of (0,5,0) the result is (0,6,0).
    // Unlike a pure translation, it shows up a swap of rows and columns or a wrong order of
    // multiplication.
    return {0, -1, 0, x, 1, 0, 0, y, 0, 0, 1, z, 0, 0, 0, 1};
}

// Leaves out the bottom row, so it holds for matrices whose last row is 0 0 0 1. The tests use
// small whole numbers, which is why the results can be compared exactly.
std::array<double, 3> Apply(const PKMatrix& m, double x, double y, double z)
{
    return {m[0] * x + m[1] * y + m[2] * z + m[3], m[4] * x + m[5] * y + m[6] * z + m[7],
            m[8] * x + m[9] * y + m[10] * z + m[11]};
}

// A copy of the loader's state taken while the loader was alive. By the time a test reads it the
// loader is gone, so the paths in it serve as names and for checking that the files were removed.
struct SLoadResult
{
    bool loaded = false;
    bool handled = false;
    std::vector<SParasolidStreamRecord> records;
    CString privateFolder;
    bool opened = false;
    CString createdWith, timeStamp;
    CEntityKey source = kNoEntity;
    std::vector<std::string> files;  // relative to the private folder, sorted
    unsigned folderMode = 0;
};

class SolidWorksLoaderTest : public ::testing::Test
{
protected:
    // The folders are made canonical because the tests compare paths as text, and a temporary
    // folder reached through a symbolic link would otherwise compare unequal. TMPDIR changes in
    // the body, after the scratch folders have been created by the member initializers.
    SolidWorksLoaderTest()
        : m_docs(fs::canonical(m_docFolder.Path()).string()),
          m_temporary(fs::canonical(m_temporaryFolder.Path()).string()),
          m_thread(&m_logged.database)
    {
        // The value is copied into a string at once, since the setenv below may invalidate the
        // pointer getenv returned.
        if (const char* old = std::getenv("TMPDIR"))
            m_oldTemporary = old;
        ::setenv("TMPDIR", m_temporary.c_str(), 1);
    }
    // A variable that was unset before is removed again rather than set to empty, so later tests
    // in the same process see the environment they would have had.
    ~SolidWorksLoaderTest() override
    {
        if (m_oldTemporary)
            ::setenv("TMPDIR", m_oldTemporary->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }

    // A document the fake serves, with a file of its name in the documents'
    // folder so that references to it resolve.
    SFakeDocument& Document(const std::string& name, std::int32_t version = 2500,
                            const std::string& folder = {})
    {
        // The full path is the key into the fake's state. A second call with the same name returns
        // the existing entry with its version reset and its other fields kept. Tests hold the
        // returned reference while adding more documents, so the container must not move its
        // entries.
        const std::string path = (folder.empty() ? m_docs : folder) + "/" + name;
        // The file is empty because it only has to exist for a reference to resolve; the
        // document's content comes from the fake's entry.
        WriteWholeFile(path, "");
        SFakeDocument& document = fake.manager->state.documents[path];
        document.version = version;
        return document;
    }

    std::string Path(const std::string& name) const { return m_docs + "/" + name; }

    // Pushes one component and one reference together, keeping the paths and kinds lists the same
    // length. A part placed twice therefore appears twice in both lists. Kind 0 is followed by the
    // loader; the assembly test uses kind 1 for a reference that is not.
    static void AddComponent(SFakeDocument& document, const std::string& name,
                             const std::string& referencePath,
                             const std::array<double, 16>& rows = Translation(0, 0, 0),
                             std::int32_t kind = 0)
    {
        document.components.push_back({name, ComponentNumbers(rows)});
        document.references.paths.push_back(referencePath);
        document.references.kinds.push_back(kind);
    }

    // Makes a new loader for each call, so nothing carries over from one load to the next except
    // the fake's state and the log. The hook and the reference folders have to be set before the
    // load runs. An exception from the load passes straight through, after the loader has been
    // destroyed.
    SLoadResult Load(const std::string& path, bool suppress = true,
                     CSolidWorksLoader::QuestionHook ask = {},
                     std::vector<CString> referenceFolders = {}, bool report = true)
    {
        SLoadResult result;
        CSolidWorksLoader loader(path);
        loader.SetQuestionHook(std::move(ask));
        loader.SetReferenceFolders(std::move(referenceFolders));
        EntityList keys(false);
        LiveWorkUnit unit;
        result.loaded =
            loader.Load(m_logged.database, suppress, report, path, keys, result.handled, unit);
        result.records = loader.StreamRecords();
        result.privateFolder = loader.PrivateFolder();
        result.opened = loader.DocumentOpened();
        // Read without a check, also after a refused or failed load, so the loader must have a
        // properties object in those cases too.
        result.createdWith = loader.SolidWorksProperties()->createdWith;
        result.timeStamp = loader.SolidWorksProperties()->timeStamp;
        result.source = loader.SourceKey();
        // The folder name stays empty when the document manager could not be loaded, and there is
        // then nothing to stat or walk.
        if (!result.privateFolder.empty()) {
            struct stat info
            {
            };
            ::stat(result.privateFolder.c_str(), &info);
            // The mask drops the file type bits that stat also returns, leaving a value that can
            // be compared with 0700.
            result.folderMode = info.st_mode & 0777;
            for (const auto& entry : fs::recursive_directory_iterator(result.privateFolder))
                if (entry.is_regular_file())
                    result.files.push_back(
                        fs::relative(entry.path(), result.privateFolder.c_str()).string());
            // Directory iteration has no fixed order, so the names are sorted before tests compare
            // them with a list.
            std::ranges::sort(result.files);
        }
        return result;
    }

    std::vector<std::string> Log() { return m_logged.window.Texts(); }
    // Counts over the whole log since the test began, not just the latest load. A test with
    // several loads must look for texts that differ or expect the running total.
    int LinesWith(const std::string& text)
    {
        const std::vector<std::string> lines = Log();
        return static_cast<int>(std::ranges::count_if(
            lines, [&](const std::string& line) { return line.find(text) != std::string::npos; }));
    }

    CFakeDocumentManagerScope fake;
    // The scratch folders are declared before the two path strings because members are initialized
    // in declaration order and the strings are computed from the folders.
    const CScratchFolder m_docFolder, m_temporaryFolder;
    const std::string m_docs, m_temporary;

private:
    // Has to come before m_thread, which is constructed with a pointer to this object's database
    // and must be destroyed first.
    SCapturedLogDatabase m_logged;
    CScopedThreadDatabase m_thread;
    std::optional<std::string> m_oldTemporary;

protected:
    CEntityDatabase& Database() { return m_logged.database; }
};

// Gives names such as "1/top.p_b", with the numbered subfolder included. It works after the folder
// has been deleted, since fs::relative accepts paths that do not exist. The order of the records
// is kept and repeats stay in.
std::vector<std::string> RecordNames(const SLoadResult& result)
{
    std::vector<std::string> names;
    for (const SParasolidStreamRecord& record : result.records)
        names.push_back(fs::relative(record.path.c_str(), result.privateFolder.c_str()).string());
    return names;
}
}  // namespace

// The supported versions are a set and not a range: 2000 is refused although 1950 and 2200 on
// either side of it are accepted. 1499 and 1500 fix the lower edge. An unlisted number still gets
// a name, with the number in it.
TEST(SolidWorksVersions, NamesAndTheSupportedSet)
{
    const struct
    {
        std::int32_t version;
        const char* name;
        bool supported;
    } cases[] = {
        {1500, "SolidWorks 2000", true},
        {1950, "SolidWorks 2001Plus", true},
        {2200, "SolidWorks 2003", true},
        {3800, "SolidWorks 2008", true},
        {1499, "SolidWorks unknown version 1499", false},
        {2000, "SolidWorks unknown version 2000", false},
        {4100, "SolidWorks unknown version 4100", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetSolidWorksVersionName(c.version), c.name) << c.version;
        EXPECT_EQ(IsSupportedSolidWorksVersion(c.version), c.supported) << c.version;
    }
}

// The reference is reduced to its file name without folder or extension, with both slash styles
// accepted. Underscores are dropped from the reference's side alone, so "bracket" does not match
// the component "_bracket". Case counts, and a name of nothing but underscores does not match an
// empty component name.
TEST(SolidWorksComponents, ReferencesMatchByExactNameOrAfterLeadingUnderscores)
{
    const struct
    {
        const char* reference;
        const char* component;
        bool matches;
    } cases[] = {
        {"C:\\w\\_bracket.SLDPRT", "bracket", true},
        {"C:\\w\\__bracket.SLDPRT", "bracket", true},
        {"/w/bracket.SLDPRT", "bracket", true},
        {"C:\\w\\Bracket-1.SLDPRT", "bracket-1", false},
        {"C:\\w\\bracket.SLDPRT", "_bracket", false},
        {"C:\\w\\___.SLDPRT", "", false},
        {"C:\\w\\bracket2.SLDPRT", "bracket", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReferenceMatchesComponent(c.reference, c.component), c.matches)
            << c.reference << " / " << c.component;
}

TEST(SolidWorksComponents, TransformsTakeColumnsAndFollowTheirParent)
{
    CFakeSwComponent component;
    component.data.transform = ComponentNumbers(QuarterTurnThen(0, 5, 0));
    const std::optional<PKMatrix> own = GetComponentTransform(component, nullptr);
    ASSERT_TRUE(own);
    EXPECT_EQ(Apply(*own, 1, 0, 0), (std::array<double, 3>{0, 6, 0}));
    const PKMatrix parent = Translation(10, 0, 0);
    // The component's own transform applies first and the parent's second: (1,0,0) becomes
    // (0,6,0), then (10,6,0). The reverse order would give (0,16,0), so this point tells the two
    // apart.
    const std::optional<PKMatrix> placed = GetComponentTransform(component, &parent);
    ASSERT_TRUE(placed);
    EXPECT_EQ(Apply(*placed, 1, 0, 0), (std::array<double, 3>{10, 6, 0}));
    // Too few numbers: no placement rather than a read past them.
    component.data.transform.resize(15);
    EXPECT_FALSE(GetComponentTransform(component, &parent));
}

// Just the last part of a reference is used, looked up first beside the document and then in the
// given folders. The folder written in the reference does not count, so an absolute path to an
// existing file elsewhere still resolves to nothing.
TEST(SolidWorksReferences, OnlyTheDocumentsAndTheGivenFoldersAreSearched)
{
    const CScratchFolder docs, configured, elsewhere;
    const std::string d = fs::canonical(docs.Path()).string();
    const std::string c = fs::canonical(configured.Path()).string();
    const std::string e = fs::canonical(elsewhere.Path()).string();
    WriteWholeFile(d + "/near.SLDPRT", "");
    WriteWholeFile(c + "/far.SLDPRT", "");
    WriteWholeFile(e + "/away.SLDPRT", "");
    // The link lies in the searched folder but its target does not, so this case fails unless the
    // resolver looks at where a link leads.
    fs::create_symlink(e + "/away.SLDPRT", d + "/link.SLDPRT");
    // The file really exists here, which shows that the reserved device name is refused for its
    // own sake and not because nothing was found.
    WriteWholeFile(d + "/CON.SLDPRT", "");
    // This file is not created: the resolver needs the path for its folder alone.
    const std::string document = d + "/top.SLDASM";
    // The share, device and /dev cases mostly end in near.SLDPRT, which exists beside the
    // document. Their empty results therefore come from the form of the reference and not from a
    // missing file.
    const struct
    {
        std::string reference;
        std::string resolved;
    } cases[] = {
        {"C:\\designs\\near.SLDPRT", d + "/near.SLDPRT"},
        {e + "/near.SLDPRT", d + "/near.SLDPRT"},
        {"C:\\designs\\far.SLDPRT", c + "/far.SLDPRT"},
        {e + "/away.SLDPRT", ""},
        {"link.SLDPRT", ""},
        {"\\\\server\\share\\near.SLDPRT", ""},
        {"//server/share/near.SLDPRT", ""},
        {"\\\\?\\C:\\near.SLDPRT", ""},
        {"\\\\.\\PhysicalDrive0", ""},
        {"/dev/near.SLDPRT", ""},
        {"C:\\designs\\CON.SLDPRT", ""},
        {"C:\\designs\\..", ""},
        {"", ""},
    };
    for (const auto& k : cases)
        EXPECT_EQ(ResolveExternalReference(k.reference, document, {c}), k.resolved) << k.reference;
}

// From the versions tried, 2500 and 3800 give one .p_b partition however many bodies there are,
// while 1950 and 2200 give one .x_b file per body, numbered from 0. Three bodies at 1950 become
// bracket0, bracket1 and bracket2.
TEST_F(SolidWorksLoaderTest, StreamFilesByVersionGoToAPrivateFolderAndLeaveWithTheLoader)
{
    const struct
    {
        std::int32_t version;
        std::int32_t bodies;
        std::vector<std::string> files;
    } cases[] = {
        {2500, 1, {"1/bracket.p_b"}},
        {3800, 4, {"1/bracket.p_b"}},
        {1950, 3, {"1/bracket0.x_b", "1/bracket1.x_b", "1/bracket2.x_b"}},
        {2200, 2, {"1/bracket0.x_b", "1/bracket1.x_b"}},
    };
    // A file of the Part's shared name is someone else's: it stays.
    WriteWholeFile(m_temporary + "/bracket.p_b", "not this load's");
    for (const auto& c : cases) {
        SFakeDocument& document = Document("bracket.SLDPRT");
        document.version = c.version;
        document.bodies = c.bodies;
        const SLoadResult result = Load(Path("bracket.SLDPRT"));
        EXPECT_TRUE(result.handled);
        EXPECT_EQ(RecordNames(result), c.files) << c.version;
        EXPECT_EQ(result.files, c.files) << c.version;
        EXPECT_EQ(fs::path(result.privateFolder.c_str()).parent_path(), fs::path(m_temporary));
        EXPECT_EQ(result.folderMode, 0700u);
        for (const SParasolidStreamRecord& record : result.records)
            EXPECT_FALSE(record.hasTransform);
        // Load has returned, so its loader has been destroyed; the folder it reported must be gone
        // with it.
        EXPECT_FALSE(fs::exists(result.privateFolder.c_str())) << c.version;
    }
    EXPECT_EQ(ReadWholeFile(m_temporary + "/bracket.p_b"), "not this load's");
    // The one file left is the one written before the loop, so four loads added nothing that
    // outlived them.
    EXPECT_EQ(FilesIn(m_temporary), 1u);
    EXPECT_EQ(fake.manager->state.openDocuments, 0);
}

// The loader's clean-up removes the files it wrote itself instead of deleting the folder tree. A
// folder that still holds something else then has to stay as well.
TEST_F(SolidWorksLoaderTest, AFileLeftInThePrivateFolderByAnotherIsNotDeleted)
{
    Document("bracket.SLDPRT");
    std::string foreign;
    {
        // The loader lives in this inner block, so its destructor has run by the time the checks
        // below look at the disk.
        CSolidWorksLoader loader(Path("bracket.SLDPRT"));
        EntityList keys(false);
        LiveWorkUnit unit;
        bool handled = false;
        loader.Load(Database(), true, true, Path("bracket.SLDPRT"), keys, handled, unit);
        ASSERT_EQ(loader.StreamRecords().size(), 1u);
        foreign = loader.PrivateFolder() + "/1/other.x_b";
        WriteWholeFile(foreign, "x");
    }
    EXPECT_TRUE(fs::exists(foreign));
    // A count of one means the loader's own bracket.p_b was removed from the same folder in which
    // other.x_b stayed.
    EXPECT_EQ(FilesIn(fs::path(foreign).parent_path().string()), 1u);
}

// The walk goes depth first in component order, and a sub-assembly's placement is carried down to
// its parts. The subfolder number belongs to the document, not to the instance, so later instances
// of a part reuse the file already written.
TEST_F(SolidWorksLoaderTest, AnAssemblyPlacesItsComponentsThroughItsSubAssemblies)
{
    SFakeDocument& top = Document("top.SLDASM");
    AddComponent(top, "sub", "C:\\designs\\sub.SLDASM", Translation(10, 0, 0));
    AddComponent(top, "bracket", "C:\\designs\\_bracket.SLDPRT", Translation(0, 0, 7));
    AddComponent(top, "bracket", "C:\\designs\\_bracket.SLDPRT", Translation(0, 0, 9));
    // An assembly without bodies of its own still gets its partition and a record, which is why
    // 1/top.p_b is expected below.
    top.bodies = 0;
    SFakeDocument& sub = Document("sub.SLDASM");
    AddComponent(sub, "bracket", "C:\\designs\\_bracket.SLDPRT", QuarterTurnThen(0, 5, 0));
    Document("_bracket.SLDPRT");
    // Not matched: the case differs, or the reference is of kind 1.
    AddComponent(top, "bracket-1", "C:\\designs\\Bracket-1.SLDPRT");
    Document("Bracket-1.SLDPRT");
    AddComponent(top, "skipped", "C:\\designs\\skipped.SLDPRT", Translation(0, 0, 0), 1);
    Document("skipped.SLDPRT");
    // A component with either flag set is left out.
    AddComponent(top, "flagged", "C:\\designs\\flagged.SLDPRT");
    // Changes the component added last, so it has to follow its AddComponent call before another
    // is added.
    top.components.back().flags[1] = true;
    Document("flagged.SLDPRT");

    const SLoadResult result = Load(Path("top.SLDASM"));
    // The top assembly's own partition, then bracket in the sub-assembly,
    // then bracket twice at the top: one file, one record per instance.
    ASSERT_EQ(RecordNames(result),
              (std::vector<std::string>{"1/top.p_b", "2/sub.p_b", "3/_bracket.p_b",
                                        "3/_bracket.p_b", "3/_bracket.p_b"}));
    EXPECT_EQ(result.files, (std::vector<std::string>{"1/top.p_b", "2/sub.p_b", "3/_bracket.p_b"}));
    EXPECT_FALSE(result.records[0].hasTransform);
    EXPECT_TRUE(result.records[2].hasTransform);
    // Inside the sub-assembly (1,0,0) becomes (0,6,0), and the sub-assembly's own move of 10 along
    // x gives (10,6,0). The next two records are placed directly by the top, hence plain moves of
    // 7 and 9 along z.
    EXPECT_EQ(Apply(result.records[2].transform, 1, 0, 0), (std::array<double, 3>{10, 6, 0}));
    EXPECT_EQ(Apply(result.records[3].transform, 1, 0, 0), (std::array<double, 3>{1, 0, 7}));
    EXPECT_EQ(Apply(result.records[4].transform, 1, 0, 0), (std::array<double, 3>{1, 0, 9}));
    const std::vector<std::string>& opened = fake.manager->state.opened;
    for (const char* never : {"Bracket-1.SLDPRT", "skipped.SLDPRT", "flagged.SLDPRT"})
        EXPECT_EQ(std::ranges::count(opened, Path(never)), 0) << never;
    EXPECT_EQ(LinesWith("Fail to load the external references"), 0);
    EXPECT_EQ(fake.manager->state.openDocuments, 0);
    EXPECT_EQ(std::ranges::count(fake.manager->state.written, Path("_bracket.SLDPRT")), 0);
}

// The top's bracket is found beside the top, while the sub-assembly's bracket is found beside the
// sub-assembly in the other folder. Streams are told apart by the full path of the document, so
// the two parts get folders 2 and 4 even though their file names are equal.
TEST_F(SolidWorksLoaderTest, AlikeNamesInDifferentFoldersGetTheirOwnStreams)
{
    const CScratchFolder otherFolder;
    const std::string other = fs::canonical(otherFolder.Path()).string();
    SFakeDocument& top = Document("top.SLDASM");
    AddComponent(top, "bracket", "C:\\a\\bracket.SLDPRT");
    AddComponent(top, "sub", "C:\\b\\sub.SLDASM");
    Document("bracket.SLDPRT");
    SFakeDocument& sub = Document("sub.SLDASM", 2500, other);
    AddComponent(sub, "bracket", "C:\\b\\bracket.SLDPRT");
    Document("bracket.SLDPRT", 2500, other);

    // The other folder must be given here, as sub.SLDASM is not beside the top and would otherwise
    // not be found.
    const SLoadResult result = Load(Path("top.SLDASM"), true, {}, {other});
    ASSERT_EQ(RecordNames(result), (std::vector<std::string>{"1/top.p_b", "2/bracket.p_b",
                                                             "3/sub.p_b", "4/bracket.p_b"}));
    // Each written by its own document.
    EXPECT_EQ(fake.manager->state.written.size(), 4u);
}

// A loop is recognised on the path being walked and ends after the document's first record. Long
// chains without a loop are cut by a separate depth limit, and both cases log one warning while
// keeping what was already extracted.
TEST_F(SolidWorksLoaderTest, ReferenceLoopsAndDeepNestingStopWithAWarning)
{
    SFakeDocument& self = Document("self.SLDASM");
    AddComponent(self, "self", "C:\\w\\self.SLDASM");
    const SLoadResult looped = Load(Path("self.SLDASM"));
    EXPECT_EQ(RecordNames(looped), (std::vector<std::string>{"1/self.p_b"}));
    EXPECT_EQ(LinesWith("refers back to itself"), 1);

    // a0 places a1, which places a2, ... a39.
    for (int i = 0; i < 40; ++i) {
        SFakeDocument& level = Document("a" + std::to_string(i) + ".SLDASM");
        AddComponent(level, "a" + std::to_string(i + 1),
                     "C:\\w\\a" + std::to_string(i + 1) + ".SLDASM");
    }
    // Forgets the documents opened by the first load, so the counts below concern the deep chain
    // alone.
    fake.manager->state.opened.clear();
    const SLoadResult deep = Load(Path("a0.SLDASM"));
    EXPECT_EQ(deep.records.size(), static_cast<std::size_t>(kMaxSolidWorksNesting));
    // With a limit of 32 the documents a0 to a31 are opened, which makes 32 records. The document
    // a32 exists but is not opened, so the limit is checked before opening.
    EXPECT_EQ(std::ranges::count(fake.manager->state.opened, Path("a31.SLDASM")), 1);
    EXPECT_EQ(std::ranges::count(fake.manager->state.opened, Path("a32.SLDASM")), 0);
    EXPECT_EQ(LinesWith("nest more than 32 deep"), 1);
}

// 30 x 30 x 30 instances: the walk stops at its limit with one warning
// instead of running on.
TEST_F(SolidWorksLoaderTest, AWideDeepAssemblyStopsAtTheInstanceLimit)
{
    for (const char* level : {"a", "b", "c"}) {
        SFakeDocument& document = Document(std::string(level) + ".SLDASM");
        // Adding 1 to the letter gives the next level, "a" to "b" and "b" to "c", while "c" places
        // the part. Without a limit that would be 30 + 900 + 27000 = 27930 instances.
        const std::string next = level[0] == 'c' ? "part" : std::string(1, level[0] + 1);
        for (int i = 0; i < 30; ++i)
            AddComponent(document, next,
                         "C:\\w\\" + next + (level[0] == 'c' ? ".SLDPRT" : ".SLDASM"));
    }
    Document("part.SLDPRT");
    const SLoadResult result = Load(Path("a.SLDASM"));
    // The extra one is the top assembly's own record, which does not count as a placed instance.
    EXPECT_EQ(result.records.size(), kMaxSolidWorksInstances + 1);
    EXPECT_EQ(LinesWith("places more than 10000 components"), 1);
    // The files a, b, c and part are each written once, however many of the 10000 instances refer
    // to them.
    EXPECT_EQ(fake.manager->state.written.size(), 4u);
}

// For these versions the components are not followed, even though the referenced part exists and
// could be resolved. The assembly yields its own body file and the log stays free of any
// complaint.
TEST_F(SolidWorksLoaderTest, OlderVersionsWalkNoComponentsAndSayNothing)
{
    for (const std::int32_t version : {1500, 1750, 1950}) {
        SFakeDocument& top = Document("old.SLDASM");
        // Document returns the same entry on every turn, so without this reset the components of
        // earlier turns would pile up. The version is set afterwards because the reset clears it
        // too.
        top = SFakeDocument{};
        top.version = version;
        AddComponent(top, "bracket", "C:\\w\\bracket.SLDPRT");
        Document("bracket.SLDPRT");
        const SLoadResult result = Load(Path("old.SLDASM"));
        EXPECT_EQ(RecordNames(result), (std::vector<std::string>{"1/old0.x_b"})) << version;
        EXPECT_EQ(std::ranges::count(fake.manager->state.opened, Path("bracket.SLDPRT")), 0);
    }
    EXPECT_EQ(LinesWith("Fail to load"), 0);
    EXPECT_EQ(LinesWith("SolidWorks"), 0);
}

// The version is checked after the document has been opened and its properties read, but before
// anything is extracted. That is why the name and time stamp are filled in while there are no
// records and no source entity.
TEST_F(SolidWorksLoaderTest, UnsupportedVersionsAreRefusedButStillDescribed)
{
    const struct
    {
        std::int32_t version;
        const char* message;
        const char* name;
    } cases[] = {
        {4100,
         "This version can only load SolidWorks documents up to SolidWorks 2008. Please contact "
         "your agent for an update.",
         "SolidWorks unknown version 4100"},
        {1400, "Documents created using SolidWorks 99 or earlier are not supported",
         "SolidWorks unknown version 1400"},
    };
    for (const auto& c : cases) {
        SFakeDocument& document = Document("new.SLDPRT");
        document.version = c.version;
        document.timeStamp = 12345;
        const SLoadResult result = Load(Path("new.SLDPRT"));
        EXPECT_FALSE(result.loaded);
        EXPECT_TRUE(result.handled);
        EXPECT_TRUE(result.opened);
        EXPECT_TRUE(result.records.empty());
        EXPECT_EQ(result.source, kNoEntity);
        EXPECT_EQ(result.createdWith, c.name);
        EXPECT_EQ(result.timeStamp, "12345");
        EXPECT_EQ(LinesWith(c.message), 1) << c.version;
    }
    EXPECT_TRUE(fake.manager->state.written.empty());
}

// The question comes up when suppress is false and a hook is set. With suppress true it is not
// asked and the imported bodies are loaded, whatever the hook would answer; without a hook they
// are left out. The answer is kept per document, so two instances of the part cause one question.
TEST_F(SolidWorksLoaderTest, ImportedBodiesAreAskedForOncePerDocument)
{
    const struct
    {
        const char* name;
        bool suppress;
        std::optional<bool> answer;  // none: no hook
        int asked;
        std::vector<std::string> records;
    } cases[] = {
        {"no hook", false, std::nullopt, 0, {"1/top.p_b", "2/part.p_b", "2/part.p_b"}},
        {"No", false, false, 1, {"1/top.p_b", "2/part.p_b", "2/part.p_b"}},
        {"Yes",
         false,
         true,
         1,
         {"1/top.p_b", "2/part.p_b", "2/partimport0.x_b", "2/partimport1.x_b", "2/part.p_b",
          "2/partimport0.x_b", "2/partimport1.x_b"}},
        {"suppressed",
         true,
         false,
         0,
         {"1/top.p_b", "2/part.p_b", "2/partimport0.x_b", "2/partimport1.x_b", "2/part.p_b",
          "2/partimport0.x_b", "2/partimport1.x_b"}},
    };
    SFakeDocument& top = Document("top.SLDASM");
    AddComponent(top, "part", "C:\\w\\part.SLDPRT");
    AddComponent(top, "part", "C:\\w\\part.SLDPRT");
    // Two imported bodies give partimport0.x_b and partimport1.x_b, and their records repeat after
    // part.p_b for each instance.
    Document("part.SLDPRT").importedBodies = 2;
    for (const auto& c : cases) {
        int asked = 0;
        std::string question;
        CSolidWorksLoader::QuestionHook hook;
        // The answer is held by value, but the counter and the text by reference, so the hook must
        // not be called after this turn of the loop ends.
        if (c.answer)
            hook = [&, answer = *c.answer](const CString& text) {
                ++asked;
                question = text;
                return answer;
            };
        const SLoadResult result = Load(Path("top.SLDASM"), c.suppress, hook);
        EXPECT_EQ(asked, c.asked) << c.name;
        EXPECT_EQ(RecordNames(result), c.records) << c.name;
        if (c.asked) {
            EXPECT_EQ(question, Path("part.SLDPRT") +
                                    " contains imported geometries. Do you want to load them too?");
        }
    }
}

// The default version 2500 is reported as "SolidWorks 2004". The entity keeps the document's path
// and the time stamp as a number, whereas the loader's properties carry the time stamp as text.
TEST_F(SolidWorksLoaderTest, AnExtractedDocumentIsRecordedInItsSourceEntity)
{
    Document("bracket.SLDPRT").timeStamp = 987654;
    const SLoadResult result = Load(Path("bracket.SLDPRT"));
    ASSERT_NE(result.source, kNoEntity);
    EXPECT_EQ(result.createdWith, "SolidWorks 2004");
    CTypedDtbObjectPtrR<CSolidWorksSourceEntity> source;
    source.Attach(&Database(), result.source);
    EXPECT_EQ(source->GetTypeNumber(), kTypeSolidWorksSourceEntity);
    EXPECT_EQ(source->text1, Path("bracket.SLDPRT"));
    EXPECT_EQ(source->text2, "");
    EXPECT_EQ(source->scale, 1.0f);
    EXPECT_EQ(source->timeStamp, 987654);
}

TEST_F(SolidWorksLoaderTest, AMissingOrBrokenDocumentManagerIsOnlyReported)
{
    const struct
    {
        std::int32_t status;
        // Turning reporting off silences the log line and changes nothing else: the load still
        // fails and still counts as handled.
        bool report;
        std::vector<std::string> log;
    } cases[] = {
        {IDocumentManager::kLibraryMissing,
         true,
         {"error: Could not find SolidWorks Document Manager DLL\n"}},
        {IDocumentManager::kLibraryMissing, false, {}},
        {3,
         true,
         {"error: A problem was encountered while loading SolidWorks Document Manager DLL\n"}},
    };
    Document("bracket.SLDPRT");
    for (const auto& c : cases) {
        fake.manager->status = c.status;
        // The log grows over the cases, so its length is noted first and only the lines added by
        // this load are compared.
        const std::size_t before = Log().size();
        const SLoadResult result = Load(Path("bracket.SLDPRT"), true, {}, {}, c.report);
        EXPECT_FALSE(result.loaded);
        EXPECT_TRUE(result.handled);
        EXPECT_FALSE(result.opened);
        EXPECT_TRUE(result.privateFolder.empty());
        const std::vector<std::string> log = Log();
        EXPECT_EQ(std::vector<std::string>(log.begin() + static_cast<long>(before), log.end()),
                  c.log);
    }
    EXPECT_TRUE(fake.manager->state.opened.empty());
    EXPECT_EQ(FilesIn(m_temporary), 0u);
}

// An unhandled load differs from a failed one: documents refused for their version set handled to
// true, while a name that is not a SolidWorks document leaves it false, logs nothing and opens
// nothing.
TEST_F(SolidWorksLoaderTest, NotADocumentIsDeclinedUntouched)
{
    bool handled = false;
    CSolidWorksLoader loader(Path("part.x_t"));
    EntityList keys(false);
    LiveWorkUnit unit;
    EXPECT_FALSE(loader.Load(Database(), false, true, Path("part.x_t"), keys, handled, unit));
    EXPECT_FALSE(handled);
    EXPECT_TRUE(Log().empty());
    EXPECT_TRUE(fake.manager->state.opened.empty());
}

// The exception travels out through the loader's destructor, so the thread's setup has to be
// undone during unwinding. A depth of 0 shows that entering and leaving were balanced.
TEST_F(SolidWorksLoaderTest, AnErrorOfTheComponentLeavesTheThreadAndTheLockFree)
{
    Document("bracket.SLDPRT");
    fake.manager->state.throwOnOpen = true;
    EXPECT_THROW(Load(Path("bracket.SLDPRT")), CDocumentManagerError);
    EXPECT_EQ(fake.manager->state.threadDepth, 0);
    fake.manager->state.throwOnOpen = false;
    // The lock was left: the next load runs.
    EXPECT_EQ(Load(Path("bracket.SLDPRT")).records.size(), 1u);
    EXPECT_EQ(FilesIn(m_temporary), 0u);
}

// The whole road: the Document Manager writes the part's partition once, and
// the kernel reads it once for each instance, at the instance's placement.
TEST_F(SolidWorksLoaderTest, EachInstanceOfAPartIsLoadedAtItsPlacement)
{
    const CFakeParasolidKernelScope pk;
    CFakeParasolidKernel& kernel = *pk.kernel;
    SPKBSurfaceForm square;
    // A flat square of side 0.01 in its simplest form. Each direction has 2 vertices and degree 1,
    // so it needs 2 + 1 + 1 = 4 knots, which the two knots with multiplicity 2 supply.
    square.degreeU = square.degreeV = 1;
    square.vertexCountU = square.vertexCountV = 2;
    square.vertices = {0, 0, 0, 0, 0.01, 0, 0.01, 0, 0, 0.01, 0.01, 0};
    square.multiplicitiesU = square.multiplicitiesV = {2, 2};
    square.knotsU = square.knotsV = {0, 1};
    const PKTag surface = kernel.NewTag();
    kernel.bsurfaces[surface] = square;
    SPKBCurveForm edge;
    edge.degree = 1;
    edge.vertexCount = 2;
    // Two points in the surface's parameter space, (0,0) to (1,0), running along one side of its 0
    // to 1 range.
    edge.vertices = {0, 0, 1, 0};
    edge.multiplicities = {2, 2};
    edge.knots = {0, 1};
    const PKTag bcurve = kernel.NewTag();
    kernel.bcurves[bcurve] = edge;
    const PKTag curve = kernel.NewTag();
    kernel.spcurves[curve] = bcurve;
    SFakePKFace face;
    face.surface = surface;
    face.trimming.curves = {curve};
    face.trimming.loops = {0};
    face.trimming.sets = {0};
    const PKTag faceTag = kernel.NewTag();
    kernel.faces[faceTag] = face;
    const PKTag body = kernel.NewTag();
    kernel.bodies[body] = {faceTag};
    // The fake kernel finds its files by bare name, without the private folder or the numbered
    // subfolder. The names must therefore match what the loader derives from the document names.
    kernel.files["part.p_b"].partition = true;
    kernel.files["part.p_b"].bodies = {body};
    kernel.files["top.p_b"].partition = true;

    SFakeDocument& top = Document("top.SLDASM");
    top.timeStamp = 5;
    AddComponent(top, "part", "C:\\w\\part.SLDPRT", Translation(1, 0, 0));
    AddComponent(top, "part", "C:\\w\\part.SLDPRT", Translation(0, 2, 0));
    Document("part.SLDPRT");

    // The loader is made here and not through Load, because the checks need the key list and the
    // private folder while the loader is still alive.
    CSolidWorksLoader loader(Path("top.SLDASM"));
    EntityList keys(false);
    LiveWorkUnit unit;
    bool handled = false;
    ASSERT_TRUE(loader.Load(Database(), true, true, Path("top.SLDASM"), keys, handled, unit));
    const std::vector<std::string> partitions = {"1/top.p_b", "2/part.p_b", "2/part.p_b"};
    std::vector<std::string> received;
    for (const SFakePKReceive& receive : kernel.receives)
        received.push_back(fs::relative(receive.key.c_str(), loader.PrivateFolder().c_str()));
    EXPECT_EQ(received, partitions);
    // The same body tag is used for both receives, so its list holds both placements, in the order
    // of the components.
    EXPECT_EQ(kernel.moves[body],
              (std::vector<PKMatrix>{Translation(1, 0, 0), Translation(0, 2, 0)}));
    std::vector<CEntityKey> trimmed;
    for (const CEntityKey key : keys.Elements())
        if (Database().GetEntityStore().GetEntityType(key) == kTypePKTrimmedSurface)
            trimmed.push_back(key);
    // One face in the body times two instances gives two trimmed surfaces. The list is filtered by
    // type first, so other entities in it do not disturb the count.
    ASSERT_EQ(trimmed.size(), 2u);
    for (const CEntityKey key : trimmed) {
        CTypedDtbObjectPtrR<CPKTrimmedSurface> surfaceEntity;
        surfaceEntity.Attach(&Database(), key);
        // Both surfaces point to the loader's one source entity, even though their geometry came
        // from the part's document and not directly from the top's.
        EXPECT_EQ(surfaceEntity->GetSourceKey(), loader.SourceKey());
    }
    EXPECT_EQ(Database().GetEntityStore().GetEntityType(loader.SourceKey()),
              kTypeSolidWorksSourceEntity);
    // The top assembly's own partition holds no body.
    EXPECT_EQ(LinesWith("One or more SolidWorks geometry types do not include any body"), 1);
}

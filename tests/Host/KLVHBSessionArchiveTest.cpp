/*
 * Runs real sessions over scratch files and checks what an archive keeps: which plans, tags and
 * records come back, which files Open refuses, and what a failed save leaves behind. The usual
 * path is Open, then a macro whose returned plans get tags, then Close, which writes the file, and
 * last a second session that opens it. Test-only entity types stand in for linking plans, so they
 * must be registered with the factory before a macro names them or an archive holding them is
 * loaded. Outcomes are read from three places: the records the host received, the session's log,
 * and the bytes of the file. Close saves but leaves the session open, and several tests rely on
 * that to go on with the same object.
 */
#include "Host/KLVHBSession.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Database/EntityArchive.h"
#include "Database/EntityArchiveFile.h"
#include "Dialogs/FrameWindowEntity.h"
#include "Host/HostRecording.h"
#include "Macro/MacroFileLookup.h"
#include "Support/ScratchFolder.h"
#include "Support/TestPlanKinds.h"
#include "Tessellation/EntityCollection.h"
#include "Tessellation/FacetGroup.h"
#include "Tessellation/TessRawSurface.h"
#include "Tessellation/TessToolpathCollections.h"
#include "plans/DataExchange/DatabaseLoaderPlan.h"
#include "plans/DataExchange/FileKinds.h"
#include "plans/Framework/PlanMacroWriter.h"
#include "plans/Framework/PlanScheduler.h"

namespace {
// The macro sources below spell these ids as plain numbers, 9933 and 9935, so a change here has to
// be made in those strings as well.
constexpr std::int32_t kTypeSavedLinkingPlan = 9933;
constexpr std::int32_t kTypeSavedCollection = 9934;
constexpr std::int32_t kTypeUnsaveablePlan = 9935;
constexpr std::int32_t kCategoryLinkingPlans = 7;

// A passes collection that can be written to an archive (its members only),
// so that a linking plan's output survives a save.
class CSavedCollection : public CMachiningPassesCollection
{
public:
    CSavedCollection() : CMachiningPassesCollection(kTypeSavedCollection) {}

    // Writes the base part first and the member keys second. Load reads in the same order, so the
    // two must change together.
    void Save(EntityArchive& archive) override
    {
        CEntityBase::Save(archive);
        archive.WriteKeys(GetMembers().Elements());
    }
    // Mirrors Save: the base part, then the keys. The keys are gathered in a list first because
    // AddKeys takes the members as one EntityList.
    void Load(EntityArchive& archive) override
    {
        archive.ReadEntityBase(*this);
        std::vector<CEntityKey> keys;
        archive.ReadKeys(keys);
        EntityList members(false);
        for (const CEntityKey key : keys)
            members.Add(key);
        AddKeys(members);
    }
};

// A linking plan that completes at once and writes an empty toolpath
// collection, which the host receives as a header and an end.
class CSavedLinkingPlan : public CSteppingPlan
{
public:
    // The type is a parameter so that a derived plan can be registered under its own id and still
    // create the same output.
    explicit CSavedLinkingPlan(std::int32_t type = kTypeSavedLinkingPlan) : CSteppingPlan(type) {}

    // The output is created as kTypeSavedCollection, the type registered with a working Save and
    // Load, so it can be written with the plan and read back.
    bool CreateOutputs(EvaPlan&) override
    {
        return CreateOutput(kParamGeometry, kTypeSavedCollection, false, "");
    }
};

// A linking plan whose record cannot be written.
class CUnsaveablePlan : public CSavedLinkingPlan
{
public:
    CUnsaveablePlan() : CSavedLinkingPlan(kTypeUnsaveablePlan) {}

    // Throws before a byte of the record is written. All else is inherited, so a macro can create
    // and run this plan without trouble, and the failure shows up when the session is saved.
    void Save(EntityArchive&) override { ThrowEntityArchiveException(kMsgArchiveNewerVersion); }
};

// Can be called by as many tests as need it. The lambda initialises a function-local static, so
// the registrations run once per process, at the first call.
void RegisterSavedKinds()
{
    static const bool registered = [] {
        CDatabaseFactory& factory = CDatabaseFactory::Instance();
        // The factory function is what lets a load build an object from a type id alone, before
        // the object reads its own members.
        factory.Register(kTypeSavedCollection, {[]() -> std::unique_ptr<CEntityBase> {
                                                    return std::make_unique<CSavedCollection>();
                                                },
                                                0, 0, 10});
        factory.Register(kTypeSavedLinkingPlan, {[]() -> std::unique_ptr<CEntityBase> {
                                                     return std::make_unique<CSavedLinkingPlan>();
                                                 },
                                                 0, 0, kCategoryLinkingPlans});
        factory.Register(kTypeUnsaveablePlan, {[]() -> std::unique_ptr<CEntityBase> {
                                                   return std::make_unique<CUnsaveablePlan>();
                                               },
                                               0, 0, kCategoryLinkingPlans});
        RegisterSteppingPlan(kTypeSavedLinkingPlan);
        RegisterSteppingPlan(kTypeUnsaveablePlan);
        return true;
    }();
    (void)registered;
}

// Both plans are returned, in this order, so a fresh session gives first the tag 1 and second the
// tag 2. Running the macro again makes two more plans rather than finding the earlier ones.
const char* const kTwoPlans =
    "entityList main(const entity& t, const entityList& inputs)\n"
    "{\n"
    "  entity first = CreatePlan(9933, [s: ], [e: ], [s: ], [s: ], false);\n"
    "  entity second = CreatePlan(9933, [s: ], [e: ], [s: ], [s: ], false);\n"
    "  return [e: first, second];\n"
    "}\n";

// A database file that does not exist yet and a macro making two plans.
struct SProject
{
    // Registers the types here, so a test that starts with an SProject can run the macro or load
    // the archive with no further setup.
    SProject() { RegisterSavedKinds(); }

    // Has to stay the first member: the initialisers of file and macro call it, and members are
    // initialised in the order they are declared.
    CHostSandbox sandbox;
    std::string file = sandbox.PathOf("project.hba");
    std::string macro = sandbox.WriteMacro("plans.mco", kTwoPlans);
};

// A host and a session over a database file.
struct SFileSession
{
    explicit SFileSession(const std::string& file) : session(&host, file) {}

    // Runs a macro and returns the tags it was given. A failed run gives an empty vector, and so
    // does a macro without results, so callers compare the size or the tags with what they expect.
    std::vector<std::uint32_t> Run(const std::string& macro)
    {
        std::vector<std::uint32_t> tags(10);
        // Goes in as the room in the array, ten tags, and comes out as the number filled. The
        // vector is then cut to that number: two plans leave a size of 2.
        std::uint32_t count = static_cast<std::uint32_t>(tags.size());
        if (!session.RunMacro(macro, tags.data(), count, nullptr, 0, 0))
            return {};
        tags.resize(count);
        return tags;
    }

    // Returns just the records that this one read sends, since the earlier ones are dropped first.
    // A failed read marks the test as failed but still returns what arrived.
    std::vector<SHostRecord> Read(std::uint32_t tag)
    {
        host.records.clear();
        EXPECT_TRUE(session.ReadTag(tag));
        return host.records;
    }

    // Declared before the session, which is given its address: the host is built first and
    // destroyed last, so the pointer stays valid for the session's whole life.
    CRecordingHost host;
    CKLVHBSession session;
};

// The default text of every parameter the plan declares, by id.
std::map<std::int32_t, CString> DefinitionTexts(CEntityDatabase& database, CEntityKey key)
{
    CEntityHolderR<CPlanBase> plan(&database, key);
    // Keyed by parameter id, so the texts of two plans can be compared with ==, whatever order the
    // definitions are visited in.
    std::map<std::int32_t, CString> texts;
    for (const auto& [id, definition] : plan->Definitions())
        texts[id] = definition.defaultText;
    return texts;
}

// Writes an archive holding frame windows of the given kinds.
void WriteWindows(const std::string& file, const std::vector<std::int32_t>& kinds)
{
    CEntityDatabase database;
    std::vector<CEntityKey> keys;
    for (const std::int32_t kind : kinds) {
        // Starts as kNoEntity and is filled in when the holder creates the window, after which it
        // names the new entity for the commit and the save.
        CEntityKey key = kNoEntity;
        {
            // The inner scope ends the write holder before CommitEntity is called on the same key.
            CEntityHolderW<CFrameWindowEntity> window(&database, kTypeFrameWindowEntity, key);
            window->kind = kind;
        }
        database.GetEntityStore().CommitEntity(key);
        keys.push_back(key);
    }
    // Just the listed windows are handed to the save, so the archive's window count is exactly the
    // number of kinds given.
    SaveEntityArchive(database, file, keys);
    database.Shutdown();
}
}  // namespace

// The whole round trip: run, save, reopen, compare. It checks the plans' types, the records sent
// for a tag, and that numbering continues after the restored tags.
TEST(CKLVHBSession, SavedSessionIsRestoredByANewSession)
{
    const SProject project;
    const std::string& file = project.file;
    const std::string& macro = project.macro;
    std::vector<SHostRecord> before;
    {
        // The inner scope destroys the first session before the second one opens the file, so
        // whatever the second shows must have come from the archive. The records in before are a
        // copy and outlive it.
        SFileSession first(file);
        ASSERT_TRUE(first.session.Open());
        EXPECT_EQ(first.Run(macro), (std::vector<std::uint32_t>{1, 2}));
        EXPECT_TRUE(first.session.IsDirty());
        before = first.Read(1);
        EXPECT_EQ(CodesOf(before), (std::vector<std::uint32_t>{HostRecord::kToolpathHeader,
                                                               HostRecord::kEndOfToolpaths}));
        // Cleared so that the error check after Close sees just what the save itself reported.
        first.host.records.clear();
        ASSERT_TRUE(first.session.Close());
        EXPECT_TRUE(ErrorsOf(first.host.records).empty());
        // A successful save clears the dirty flag, yet the session remains open for further
        // macros.
        EXPECT_FALSE(first.session.IsDirty());
        EXPECT_TRUE(first.session.IsOpen());
    }
    ASSERT_TRUE(std::filesystem::exists(file));
    // Zero is the answer for a file that matches the type asked about.
    EXPECT_EQ(CheckFileOfType(file, kFileTypeEntityArchive), 0);

    SFileSession second(file);
    ASSERT_TRUE(second.session.Open());
    EXPECT_TRUE(ErrorsOf(second.host.records).empty());
    ASSERT_EQ(second.session.SessionEntities().Size(), 2u);
    for (const CEntityKey key : second.session.SessionEntities().Elements())
        EXPECT_EQ(second.session.Database().GetEntityStore().GetEntityType(key),
                  kTypeSavedLinkingPlan);
    // Tag 1 is read in both sessions, so the same plan's records are set side by side, first their
    // codes and then their data byte for byte.
    const std::vector<SHostRecord> after = second.Read(1);
    ASSERT_EQ(CodesOf(after), CodesOf(before));
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i].data, before[i].data);
    // A restored session goes on numbering after the restored tags.
    EXPECT_EQ(second.Run(macro), (std::vector<std::uint32_t>{3, 4}));
}

// The second save covers four plans, two from each run. The reopened session must hold 4: not 2,
// which would be the first save, nor 6, which would be both added up. A leftover window from the
// first save would also make Open refuse the file, as the next test shows.
TEST(CKLVHBSession, SessionSavedTwiceKeepsOnlyTheLatestWindow)
{
    const SProject project;
    const std::string& file = project.file;
    const std::string& macro = project.macro;
    {
        SFileSession first(file);
        ASSERT_TRUE(first.session.Open());
        ASSERT_EQ(first.Run(macro).size(), 2u);
        ASSERT_TRUE(first.session.Close());
        // Runs in the session that was just saved, which works because Close does not end it.
        ASSERT_EQ(first.Run(macro).size(), 2u);
        ASSERT_TRUE(first.session.Close());
    }
    SFileSession second(file);
    ASSERT_TRUE(second.session.Open());
    EXPECT_EQ(second.session.SessionEntities().Size(), 4u);
}

// Covers both sides of the rule, two session windows and none at all. Either way Open fails with
// code 105 and the log speaks of session windows.
TEST(CKLVHBSession, ArchiveWithoutExactlyOneSessionWindowIsRefused)
{
    struct Case
    {
        const char* name;
        std::vector<std::int32_t> kinds;
    };
    // The 0 in the second case is a kind other than kFrameWindowKindSession, so that archive holds
    // one window but no session window.
    const Case cases[] = {
        {"two session windows", {kFrameWindowKindSession, kFrameWindowKindSession}},
        {"only a window of another kind", {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CHostSandbox sandbox;
        const std::string file = sandbox.PathOf("project.hba");
        WriteWindows(file, c.kinds);
        SFileSession session(file);
        EXPECT_FALSE(session.session.Open());
        EXPECT_FALSE(session.session.IsOpen());
        // Each pair is a plan type and an error code. The type is 0 when the error belongs to the
        // session and not to a plan.
        EXPECT_EQ(ErrorsOf(session.host.records), (ErrorPairs{{0, 105}}));
        const std::string log = ReadWholeFile(session.session.LogFilePath());
        EXPECT_NE(log.find("session windows"), std::string::npos) << log;
    }
}

// Plans go out as macro source and come back by running that source in a second session. The
// parameter texts of each plan must be the same on both sides, including one with nested quoting.
TEST(CKLVHBSession, PlansWrittenAsMacroSourceAreRecreatedInAFreshSession)
{
    RegisterSavedKinds();
    CHostSandbox sandbox;
    // A caption with quotes and a backslash must come back as it was.
    const std::string macro = sandbox.WriteMacro(
        "plans.mco", "entityList main(const entity& t, const entityList& inputs)\n"
                     "{\n"
                     "  entity first = CreatePlan(9933, [s: ], [e: ], [s: \"Caption\"], [s: "
                     "\"\\\"Say \\\\\\\"a\\\\\\\\b\\\\\\\"\\\"\"], false);\n"
                     "  entity second = CreatePlan(9933, [s: ], [e: ], [s: ], [s: ], false);\n"
                     "  return [e: first, second];\n"
                     "}\n");
    const std::string written = sandbox.PathOf("written.mco");
    std::vector<std::map<std::int32_t, CString>> original;
    {
        // An empty file name opens a session without a database file, so nothing but the written
        // macro links the two sessions.
        SFileSession first("");
        ASSERT_TRUE(first.session.Open());
        ASSERT_EQ(first.Run(macro).size(), 2u);
        CPlanMacroWriter writer(first.session.Database(), written, false, false, false,
                                CPlanMacroWriter::kDialogsOff, 0);
        EXPECT_TRUE(writer.WriteMacro(first.session.SessionEntities()));
        for (const CEntityKey key : first.session.SessionEntities().Elements())
            original.push_back(DefinitionTexts(first.session.Database(), key));
    }
    const std::string bytes = ReadWholeFile(written);
    ASSERT_GE(bytes.size(), 2u);
    // The written macro is UTF-16, little-endian: it starts with the byte order mark FF FE, and a
    // line ends in the two units 0D 00 0A 00. The length is passed to the string constructor
    // because the text holds zero bytes.
    EXPECT_EQ(bytes.substr(0, 2), std::string("\xFF\xFE", 2));
    EXPECT_NE(bytes.find(std::string("\r\0\n\0", 4)), std::string::npos);
    std::string narrow;  // every text written is ASCII
    // Starts after the mark and takes the low byte of each two-byte unit. The high bytes are
    // dropped, which loses nothing as long as the text is ASCII.
    for (std::size_t i = 2; i < bytes.size(); i += 2)
        narrow += bytes[i];
    EXPECT_NE(narrow.find("entity ekPlan1 = CreatePlan(9933, "), std::string::npos) << narrow;

    SFileSession fresh("");
    ASSERT_TRUE(fresh.session.Open());
    // Tags 1 and 2 in the fresh session show that the written main returns both plans. The vectors
    // are compared by position, so the order of the plans has to survive too.
    ASSERT_EQ(fresh.Run(written), (std::vector<std::uint32_t>{1, 2}));
    std::vector<std::map<std::int32_t, CString>> recreated;
    for (const CEntityKey key : fresh.session.SessionEntities().Elements())
        recreated.push_back(DefinitionTexts(fresh.session.Database(), key));
    EXPECT_EQ(recreated, original);
    // A default text is itself a quoted macro literal. The macro parser removes one level of
    // escapes and leaves "Say \"a\\b\"" with its outer quotes, which stands for the caption Say
    // "a\b". Comparing both sessions alone would miss a text that was wrong in the same way twice.
    EXPECT_EQ(original.front().at(kParamCaption), "\"Say \\\"a\\\\b\\\"\"");
}

// Close has to finish the queue before it writes. The test holds a plan back at its gate and lets
// it go only from inside the host's progress callback.
TEST(CKLVHBSession, SaveWaitsForThePlansStillQueued)
{
    const SProject project;
    const std::string& file = project.file;
    const std::string& macro = project.macro;
    SFileSession first(file);
    ASSERT_TRUE(first.session.Open());
    ASSERT_EQ(first.Run(macro).size(), 2u);
    // A plan still running when the session saves: it goes on once the host
    // has seen its progress, and the archive is written after it.
    CEntityDatabase& database = first.session.Database();
    // No step is allowed at first, so the plan cannot finish by luck before Close is called.
    const auto gate = std::make_shared<CStepGate>(0);
    SSteppingPlanSpec spec;
    spec.name = "Still running";
    spec.gate = gate;
    const CEntityKey running = MakeSteppingPlan(database, spec);
    database.GetPlanScheduler().SubmitPlan(running);
    // If Close did not report progress while it waits, the gate would never open and the call
    // would not return. The callback can capture locals by reference because Close runs within
    // their lifetime.
    first.host.onRecord = [&](std::uint32_t code) {
        if (code == HostRecord::kProgress)
            gate->Allow(1);
    };
    first.host.records.clear();
    ASSERT_TRUE(first.session.Close());
    EXPECT_TRUE(ErrorsOf(first.host.records).empty());
    // One evaluation and an empty queue after Close show that the plan ran through once and was
    // not dropped or started again.
    EXPECT_EQ(gate->Evaluations(), 1);
    EXPECT_TRUE(database.GetPlanScheduler().QueuedPlanKeys().empty());
    EXPECT_EQ(database.GetEntityStore().GetKeysOfType(5175).Size(), 2u);  // the template and one
    EXPECT_TRUE(std::filesystem::exists(file));
}

// Saves two good plans, adds one whose Save throws, and saves again. The second save must fail
// without changing a byte of the file from the first.
TEST(CKLVHBSession, FailedSaveLeavesTheEarlierArchiveAsItWas)
{
    const SProject project;
    const std::string unsaveable = project.sandbox.WriteMacro(
        "unsaveable.mco", "entityList main(const entity& t, const entityList& l)\n"
                          "{\n"
                          "  return [e: CreatePlan(9935, [s: ], [e: ], [s: ], [s: ], false)];\n"
                          "}\n");
    SFileSession session(project.file);
    ASSERT_TRUE(session.session.Open());
    ASSERT_EQ(session.Run(project.macro).size(), 2u);
    ASSERT_TRUE(session.session.Close());
    const std::string saved = ReadWholeFile(project.file);
    ASSERT_FALSE(saved.empty());

    // The numbering goes on after the two plans already in the session, so this one gets tag 3.
    // Running it succeeds, which leaves the save as the step that fails.
    ASSERT_EQ(session.Run(unsaveable), (std::vector<std::uint32_t>{3}));
    session.host.records.clear();
    EXPECT_FALSE(session.session.Close());
    // The failure is reported under type 5161 and not under 9935, the plan whose record threw.
    // Code 101 is the one given for a plan that failed.
    EXPECT_EQ(ErrorsOf(session.host.records), (ErrorPairs{{5161, 101}}));
    // The session stays dirty, since the third plan is still not in any file.
    EXPECT_TRUE(session.session.IsDirty());
    EXPECT_EQ(ReadWholeFile(project.file), saved);
}

// A saved session's archive cut short, or changed after it was saved, is
// refused as damaged, with the reader's reason and what to do, not as a file
// of another kind; it is left as it is. A record changed inside the file,
// which the header does not show, is refused too once the load has left it
// out: saving the rest back would lose it.
TEST(CKLVHBSession, DamagedArchiveIsToldAsDamagedAndKept)
{
    const SProject project;
    {
        SFileSession first(project.file);
        ASSERT_TRUE(first.session.Open());
        ASSERT_EQ(first.Run(project.macro).size(), 2u);
        ASSERT_TRUE(first.session.Close());
    }
    const std::string saved = ReadWholeFile(project.file);
    // Makes sure the offsets used below lie inside the file: 16 and 19 near the start, the middle,
    // and 20 bytes before the end.
    ASSERT_GT(saved.size(), 200u);
    struct SCase
    {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    std::string changed = saved;
    // XOR with a value other than zero changes the byte whatever it was, so the case cannot turn
    // into an unchanged file.
    changed[changed.size() - 20] ^= 0x55;
    std::string recordChanged = saved;
    recordChanged[saved.size() / 2] ^= 0x55;
    // The version word follows the 16 bytes of the magic.
    std::string newer = saved;
    // The low byte of a little-endian word, so the version reads as 9, the number quoted in the
    // expected text.
    newer[16] = 9;
    std::string farPast = saved;
    // The high byte of the same word: 0x40 there makes the version at least 0x40000000, about a
    // billion, whatever the lower bytes hold.
    farPast[19] = 0x40;
    const std::string newerText = "Its header gives archive version 9, and this program reads "
                                  "versions 4 to 5: it was saved by a newer version of the "
                                  "program, which opens it.";
    const SCase cases[] = {
        {"cut short", saved.substr(0, saved.size() / 2), "too short"},
        {"changed", changed, "modified since it was created"},
        {"a record changed", recordChanged, "could not be read and have been left out"},
        // A version no program has written is bytes changed: nothing says
        // that a newer program would open it. (The log runs on from case to
        // case: the newer version comes last.)
        {"of a version far past any", farPast, "or is corrupt"},
        {"of a newer version", newer, newerText.c_str()},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites the same path, so no case builds on the damage of the one before.
        WriteWholeFile(project.file, c.bytes);
        SFileSession session(project.file);
        EXPECT_FALSE(session.session.Open());
        EXPECT_EQ(ErrorsOf(session.host.records), (ErrorPairs{{0, 107}}));
        const std::string log = ReadWholeFile(session.session.LogFilePath());
        EXPECT_NE(log.find("is an archive of this program that cannot be read"), std::string::npos)
            << log;
        EXPECT_NE(log.find(c.reason), std::string::npos) << log;
        // An equality of two conditions: the hint about a newer version must be there in the last
        // case and must be absent in the others.
        EXPECT_EQ(log.find("saved by a newer version") != std::string::npos, c.bytes == newer)
            << log;
        EXPECT_NE(log.find("Restore it from a copy"), std::string::npos) << log;
        EXPECT_EQ(ReadWholeFile(project.file), c.bytes);
    }
}

// A picture under the archive's name is refused before any plan is made.
TEST(CKLVHBSession, PictureNamedAsTheArchiveIsRefusedWithoutAPlan)
{
    CHostSandbox sandbox;
    const std::string file = sandbox.PathOf("X.hba");
    // The eight bytes of the PNG signature and then 64 zeros. The length is given explicitly, and
    // the name still ends in .hba, so the refusal has to come from the content.
    WriteWholeFile(file, std::string("\x89PNG\r\n\x1a\n", 8) + std::string(64, '\0'));
    SFileSession session(file);
    EXPECT_FALSE(session.session.Open());
    EXPECT_EQ(ErrorsOf(session.host.records), (ErrorPairs{{0, 107}}));
    // No loader plan exists in the database, not even a failed one, so the file was turned down
    // before loading began.
    EXPECT_TRUE(session.session.Database()
                    .GetEntityStore()
                    .GetKeysOfType(kTypeDatabaseLoaderPlan)
                    .IsEmpty());
}

// A database file that is empty, or of another kind, is refused saying what
// to do about it: an empty one holds no session, and removing it starts a
// new database under its name. Neither file is touched.
TEST(CKLVHBSession, EmptyOrForeignDatabaseFileIsRefusedSayingWhatToDo)
{
    struct SCase
    {
        const char* name;
        std::string bytes;
        const char* told;
        const char* advice;
    };
    // Both cases give the host the same code, 107. What tells them apart is the log, with one text
    // for the finding and another for the advice.
    const SCase cases[] = {
        {"empty", "", "is an empty file: it holds no database, and nothing was run.",
         "Remove it to start a new database under its name, or name another file."},
        {"text", "a list of parts\n", "is not a database archive that this program can read.",
         "Name a database archive, or a file that is not there yet to start a new database in "
         "it; this file is left as it is."},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CHostSandbox sandbox;
        const std::string file = sandbox.PathOf("X.hba");
        WriteWholeFile(file, c.bytes);
        SFileSession session(file);
        EXPECT_FALSE(session.session.Open());
        EXPECT_EQ(ErrorsOf(session.host.records), (ErrorPairs{{0, 107}}));
        const std::string log = ReadWholeFile(session.session.LogFilePath());
        // The path stands in quotes right before the finding, so the message must name this very
        // file.
        EXPECT_NE(log.find("\"" + file + "\" " + c.told), std::string::npos) << log;
        EXPECT_NE(log.find(c.advice), std::string::npos) << log;
        EXPECT_EQ(ReadWholeFile(file), c.bytes);
    }
}

namespace {
// Two facets of a unit square as binary STL, and four as ASCII STL.
std::string BinaryTwoFacets()
{
    // Each row is a normal followed by three corners, twelve floats in all. The two triangles
    // share the diagonal from (0,0) to (10,10) and cover a square of side 10.
    const float facets[2][12] = {{0, 0, 1, 0, 0, 0, 10, 0, 0, 10, 10, 0},
                                 {0, 0, 1, 0, 0, 0, 10, 10, 0, 0, 10, 0}};
    // Binary STL is an 80-byte header, a 4-byte count and 50 bytes per facet: 48 for the floats
    // and 2 for the attribute word. Here that gives 80 + 4 + 2 * 50 = 184 bytes. The numbers are
    // copied in the machine's own byte order, and the format expects little-endian.
    std::string bytes(80, '\0');
    const std::uint32_t count = 2;
    bytes.append(reinterpret_cast<const char*>(&count), 4);
    for (const auto& facet : facets) {
        bytes.append(reinterpret_cast<const char*>(facet), sizeof facet);
        bytes.append(2, '\0');
    }
    return bytes;
}

// Four triangles over a strip 10 wide and 5 high, two for each 5 by 5 half. The count differs from
// the binary model's, so the two cases cannot pass with each other's result.
std::string AsciiFourFacets()
{
    std::string text = "solid square\n";
    const char* const corners[4][3] = {{"0 0 0", "5 0 0", "5 5 0"},
                                       {"0 0 0", "5 5 0", "0 5 0"},
                                       {"5 0 0", "10 0 0", "10 5 0"},
                                       {"5 0 0", "10 5 0", "5 5 0"}};
    for (const auto& facet : corners) {
        text += "facet normal 0 0 1\nouter loop\n";
        for (const char* corner : facet)
            text += std::string("vertex ") + corner + "\n";
        text += "endloop\nendfacet\n";
    }
    return text + "endsolid square\n";
}

// The types of a plan's output members and the triangles of its meshes.
struct SLoadedGeometry
{
    // A multiset, so two members of the same type count twice and the loss of one of them shows.
    std::multiset<std::int32_t> types;
    std::size_t triangles = 0;
};

// Follows the loader's kParamGeometry output to its collection and looks at each member. A loader
// without that output gives an empty result with zero triangles, which the callers' count checks
// then catch.
SLoadedGeometry GeometryOf(CEntityDatabase& database, CEntityKey loader)
{
    SLoadedGeometry result;
    CEntityHolderR<CPlanBase> plan(&database, loader);
    const CEntityKey output = plan->FindOutputKey(kParamGeometry);
    if (output == kNoEntity)
        return result;
    CEntityHolderR<CEntityCollection> geometry(&database, output);
    for (const CEntityKey member : geometry->GetMembers().Elements()) {
        const std::int32_t type = database.GetEntityStore().GetEntityType(member);
        result.types.insert(type);
        // The type is recorded for each member, but only stereolithography surfaces are opened as
        // meshes, because the cast to CTessRawSurface fits no other type here.
        if (type != kTypeTessStereoLithographySurface)
            continue;
        CEntityHolderR<CTessRawSurface> mesh(&database, member);
        for (const FacetGroup& group : mesh->facetGroups)
            ForEachFacetTriangle(
                group.indexWords, mesh->vertices.size(),
                [&](std::uint32_t, std::uint32_t, std::uint32_t) { ++result.triangles; });
    }
    return result;
}

// The loader plans of a database whose file name is the given one.
std::vector<CEntityKey> LoadersOf(CEntityDatabase& database, const std::string& file)
{
    std::vector<CEntityKey> found;
    const EntityList loaders = database.GetEntityStore().GetKeysOfType(kTypeDatabaseLoaderPlan);
    for (const CEntityKey key : loaders.Elements()) {
        CEntityHolderR<CPlanBase> plan(&database, key);
        // The default text is stored as a quoted literal, so the plain path has to be quoted
        // before the comparison. A loader of some other file does not match and is left out.
        if (plan->FindParameter(kParamFileName)->defaultText == QuoteMacroString(file))
            found.push_back(key);
    }
    return found;
}
}  // namespace

// A model that a macro loads is saved with the session when a plan the host
// keeps is built over it, and a new session finds it as it was loaded.
TEST(CKLVHBSession, ModelLoadedByAMacroComesBackWithTheSavedSession)
{
    const struct
    {
        const char* name;
        std::string bytes;
        std::size_t triangles;
    } cases[] = {{"binary.stl", BinaryTwoFacets(), 2}, {"ascii.stl", AsciiFourFacets(), 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CHostSandbox sandbox;
        const std::string model = sandbox.PathOf(c.name);
        WriteWholeFile(model, c.bytes);
        const std::string file = sandbox.PathOf("X.hba");
        // Chains five steps: the loader, a surfaces plan over it, an outline, a stock plan, and
        // the toolpath plan that is returned. The outline's points run from -5 to 15 both ways,
        // around either model, and the indices 0, 1, 2, 3, 0 close it. The path is quoted twice:
        // once because the parameter's value is itself a literal, and once more to write that
        // literal in macro source.
        const std::string macro = sandbox.WriteMacro(
            "load.mco",
            "entityList main(const entity& t, const entityList& inputs)\n"
            "{\n"
            "  entity loader = CreatePlan(5153, [s: ], [e: ], [s: \"FileName\", "
            "\"SuppressDialogs\"], [s: " +
                QuoteMacroString(QuoteMacroString(model)) +
                ", \"true\"], false);\n"
                "  entity surfaces = CreatePlan(5156, [s: \"Geometry\"], [e: loader], [s: ], "
                "[s: ], false);\n"
                "  entityList outline = Create2DBoundary([r: -5, -5, 15, -5, 15, 15, -5, 15], "
                "[i: 0, 1, 2, 3, 0], true);\n"
                "  entity stock = CreatePlan(5159, [s: \"BoundariesIn\"], "
                "[e: Create2DBoundaryCollectionEx(0, 0, 0, outline)], [s: ], [s: ], false);\n"
                "  return [e: CreatePlan(5124, [s: \"Surfaces\", \"ConstraintBoundaries\"], "
                "[e: surfaces, stock], [s: \"ToolCutterDiameter\", \"ToolCornerRadius\", "
                "\"MachStepover\"], "
                "[s: \"6\", \"3\", \"5\"], false)];\n"
                "}\n");
        SLoadedGeometry loaded;
        {
            SFileSession first(file);
            ASSERT_TRUE(first.session.Open());
            // Five things are built but one is returned, so there is one tag. The loader has none
            // of its own and is reached in the archive just through the returned plan's inputs.
            ASSERT_EQ(first.Run(macro).size(), 1u) << ReadWholeFile(first.session.LogFilePath());
            const std::vector<CEntityKey> loaders = LoadersOf(first.session.Database(), model);
            // An assertion and not an expectation, because front() on an empty vector would be
            // undefined.
            ASSERT_EQ(loaders.size(), 1u);
            loaded = GeometryOf(first.session.Database(), loaders.front());
            EXPECT_EQ(loaded.triangles, c.triangles);
            ASSERT_TRUE(first.session.Close());
        }
        SFileSession second(file);
        ASSERT_TRUE(second.session.Open());
        EXPECT_TRUE(ErrorsOf(second.host.records).empty());
        // Found again by file name and not by the key from the first session, so the test does not
        // depend on keys staying the same across a save.
        const std::vector<CEntityKey> loaders = LoadersOf(second.session.Database(), model);
        ASSERT_EQ(loaders.size(), 1u);
        const SLoadedGeometry restored = GeometryOf(second.session.Database(), loaders.front());
        // Attributes stay behind in an archive; everything else comes back.
        std::multiset<std::int32_t> expected = loaded.types;
        // Erasing by value removes all entries of type 2, however many there are, and does nothing
        // if there are none.
        expected.erase(2);
        EXPECT_EQ(restored.types, expected);
        EXPECT_EQ(restored.triangles, c.triangles);
    }
}

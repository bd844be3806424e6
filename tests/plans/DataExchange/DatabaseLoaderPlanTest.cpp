/*
 * Runs loader plans over real, generated and damaged model files and checks what reaches the
 * "Geometry" output, the plan's end state, the log and the file properties kept by the database.
 * Most tests go through LoadThroughPlan, which builds a plan, queues it, runs it and gathers the
 * entity types. Readers, kernels and the user interface are replaced by fakes through global
 * install functions, so a test that installs one has to put the former state back. The database
 * and the log last for a whole test, so loops over cases note the log's size before a run and look
 * at the new lines alone.
 */
#include "plans/DataExchange/DatabaseLoaderPlan.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cfenv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Core/Exceptions.h"
#include "DETKGeometry/DETKFileFixture.h"
#include "Core/LiveWorkUnit.h"
#include "Database/EntityArchiveFile.h"
#include "Database/EntityDatabase.h"
#include "IGES/IGESFileProperties.h"
#include "Kavrel/KVFile.h"
#include "Kavrel/KVFileReader.h"
#include "Kavrel/KVRecordPtr.h"
#include "ParasolidGeometry/FakeDocumentManager.h"
#include "ParasolidGeometry/FakeParasolidKernel.h"
#include "VDA/VDAFile.h"
#include "VDA/VDARecordPtr.h"
#include "Support/KVTestFile.h"
#include "Support/ScratchFolder.h"
#include "Tessellation/EntityCollection.h"
#include "plans/DataExchange/FileKinds.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/UserInterfaceService.h"
#include "plans/Framework/PlanQueueFixture.h"

namespace {
// Records the steps the loader tries; answers for those it is told to.
class CStepRecorder : public ILoaderStepObserver
{
public:
    // Takes the observer's place for the lifetime of the object and keeps the one before it, which
    // the destructor puts back. Recorders must therefore end in the reverse order of their making,
    // as local variables do.
    CStepRecorder() : m_previous(SetLoaderStepObserver(this)) {}
    ~CStepRecorder() override { SetLoaderStepObserver(m_previous); }

    // Notes the step's name before looking for an answer, so a step answered here counts as tried
    // too. An empty result means this recorder has no answer for the step.
    std::optional<SAnswer> Trying(ELoaderStep step) override
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_tried.emplace_back(LoaderStepName(step));
        const auto forced = m_answers.find(step);
        if (forced == m_answers.end())
            return std::nullopt;
        return forced->second;
    }
    // Takes no lock, so call it before the plan is run.
    void Answer(ELoaderStep step, SAnswer answer) { m_answers[step] = answer; }
    std::vector<std::string> Tried()
    {
        // The list is copied under the lock, so the caller can compare it while steps are still
        // being recorded.
        const std::lock_guard<std::mutex> lock(m_lock);
        return m_tried;
    }

private:
    ILoaderStepObserver* m_previous;
    std::mutex m_lock;
    std::vector<std::string> m_tried;
    std::map<ELoaderStep, SAnswer> m_answers;
};

// Looks for the text anywhere within a line; an empty list gives false.
bool HasLineWith(const std::vector<std::string>& lines, const std::string& text)
{
    for (const std::string& line : lines)
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

class DatabaseLoaderPlanTest : public CPlanQueueFixture
{
protected:
    // Runs a loader plan over the file and answers the types of what it
    // gave to "Geometry"; state receives the plan's end state.
    std::multiset<std::int32_t>
    LoadThroughPlan(const std::string& path, std::int32_t& state,
                    const std::vector<std::pair<std::int32_t, std::string>>& settings = {})
    {
        // One plan is built for each call, while the database is shared, so file properties from
        // earlier calls in the same test stay there and add up.
        CEntityKey key = kNoEntity;
        EXPECT_TRUE(Database().CreateEntity(kTypeDatabaseLoaderPlan, key));
        {
            // This block ends the hold for writing before the plan is taken up again below.
            CEntityHolderW<CPlanBase> plan;
            plan.Attach(&Database(), key);
            plan->FindParameter(kParamFileName)->defaultText = "\"" + path + "\"";
            plan->FindParameter(kParamSuppressDialogs)->defaultText = "true";
            // The settings come after the defaults and win over them: a pair of
            // kParamSuppressDialogs and "false" undoes the "true" set just above.
            for (const auto& [id, text] : settings)
                plan->FindParameter(id)->defaultText = text;
        }
        // As a dialog does: with an evaluator over a plan of its own, since the
        // evaluator holds its plan for reading.
        CEntityKey scratch = kNoEntity;
        EXPECT_TRUE(Database().CreateEntity(kTypeDatabaseLoaderPlan, scratch));
        {
            const std::unique_ptr<EvaPlan> evaluator =
                EvaPlan::EvaPlanInteractive(Database(), scratch);
            CEntityHolderW<CPlanBase> plan;
            plan.Attach(&Database(), key);
            EXPECT_TRUE(plan->CreateOutputs(*evaluator));
        }
        Queue().SubmitPlan(key);
        RunAll();
        state = StateOf(key);
        CEntityHolderR<CPlanBase> plan;
        plan.Attach(&Database(), key);
        // A multiset keeps how many entities there are of each type and leaves their order out of
        // the comparison.
        std::multiset<std::int32_t> types;
        // A plan without the output gives an empty set, just as an empty output does. Callers tell
        // a failure from an empty load by the state.
        const CEntityKey output = plan->FindOutputKey(kParamGeometry);
        if (output == kNoEntity)
            return types;
        CEntityHolderR<CEntityCollection> geometry;
        geometry.Attach(&Database(), output);
        for (const CEntityKey member : geometry->GetMembers().Elements())
            types.insert(Database().GetEntityStore().GetEntityType(member));
        return types;
    }
};
}  // namespace

// Parts as other systems write them: what has no class yet fails entity by
// entity, and the rest loads.
TEST_F(DatabaseLoaderPlanTest, IGESPartsFromOtherSystemsLoad)
{
    const struct
    {
        const char* file;
        std::multiset<std::int32_t> types;
    } cases[] = {
        // The colour, the matrix, the name and the B-spline surface; the
        // curves' knot lists run one value long, so each fails its record,
        // and the curve on the surface and the trimmed surface go with them.
        {"trimmed-surface-lf.igs", {0, 124, 128, 314}},
        // The vertex list gives its count before its vertices, and the plane
        // surface reals where its pointers go: both fail, and the topology
        // over them goes, with the curve its loop joined its edges into.
        {"brep-solid-crlf.igs", {110, 110, 110, 110}},
    };
    // Both files load into the one database, so the properties read after the loop are in the
    // order of this table.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::int32_t state = 0;
        EXPECT_EQ(LoadThroughPlan(std::string(KAVREL_TEST_DATA "/iges/") + c.file, state), c.types);
        EXPECT_EQ(state, kPlanCompleted);
    }
    const std::vector<CountedPtr<CInputFileProperties>> properties =
        Database().GetInputFileProperties();
    ASSERT_EQ(properties.size(), 2u);
    const auto* trimmed = dynamic_cast<const IGESFileProperties*>(properties[0].get());
    ASSERT_TRUE(trimmed);
    EXPECT_EQ(trimmed->global.originatingSystem, "SurfaceModeller 7.2");
    // Type 126 is counted twice here although no 126 is among the types that loaded, so the counts
    // cover what the file lists and not what was kept.
    EXPECT_EQ(trimmed->typeCounts.at(126), 2);
    // Failed entities leave errors in the log even though both plans completed.
    EXPECT_FALSE(Lines(kLogError).empty());
}

TEST_F(DatabaseLoaderPlanTest, AFileThatIsNoIGESOrCannotBeOpenedFailsThePlan)
{
    CScratchFolder folder;
    {
        // The unnamed stream is destroyed at the end of the statement, which closes the file
        // before the plan reads it.
        std::ofstream(folder / "notes.igs") << std::string(600, 'x');
    }
    // One file is there with content that is not IGES, the other is not there at all; both must
    // end the same way.
    for (const std::string& path : {folder / "notes.igs", folder / "missing.igs"}) {
        SCOPED_TRACE(path);
        std::int32_t state = 0;
        EXPECT_TRUE(LoadThroughPlan(path, state).empty());
        EXPECT_NE(state, kPlanCompleted);
    }
}

// A named pipe would hold the first reader that opens it until a writer
// came: the plan names the path and what it is, and fails without waiting.
TEST_F(DatabaseLoaderPlanTest, APathThatIsNoFileFailsThePlanBeforeItIsOpened)
{
    CScratchFolder folder;
    // The second pipe has no extension and the folder has that of a model file, so the refusal has
    // to come from what the path is and not from its name.
    const struct
    {
        std::string path;
        const char* kind;
    } cases[] = {
        {folder / "pipe.stl", "a named pipe"},
        {folder / "pipe", "a named pipe"},
        {folder / "part.igs", "a folder"},
    };
    // The calls go by the position of the cases: the first two are made as pipes and the third as
    // a folder. A new case needs its own call here.
    ASSERT_EQ(::mkfifo(cases[0].path.c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(cases[1].path.c_str(), 0600), 0);
    std::filesystem::create_directory(cases[2].path);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::int32_t state = 0;
        EXPECT_TRUE(LoadThroughPlan(c.path, state).empty());
        EXPECT_NE(state, kPlanCompleted);
        // The log still holds the lines of earlier cases. The quotes round the path keep them
        // apart: the line for "pipe.stl" does not match the search for "pipe".
        EXPECT_TRUE(HasLineWith(Lines(kLogError), "\"" + c.path + "\" is " + c.kind +
                                                      ", not a file, and cannot be loaded. Give "
                                                      "the path of a model file."));
    }
}

// Each mesh kind through its own step, whatever the name; a file that no
// step takes fails the plan and hands nothing over.
TEST_F(DatabaseLoaderPlanTest, MeshFilesLoadThroughTheirSteps)
{
    const std::string triangle = "0 0 0 1 0 0 0 1 0\n";
    // A binary STL of one triangle: 80 bytes of header, a count of 4 bytes, a normal of 12, nine
    // floats of 4 and 2 closing bytes, which makes 80 + 4 + 12 + 36 + 2 = 134. The lengths are
    // given to the strings because a literal would otherwise end at its first zero byte.
    std::string binary(80, 'b');
    binary += std::string("\x01\0\0\0", 4) + std::string(12, '\0');
    for (const float v : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f})
        binary += std::string(reinterpret_cast<const char*>(&v), 4);
    binary += std::string(2, '\0');
    // The content decides, not the name: "raw-named.stl" gives the 5038 of the raw file and not
    // the 5034 of the two STL files. Two named blocks in one raw file give two entities.
    const struct
    {
        const char* file;
        std::string bytes;
        std::multiset<std::int32_t> types;
        bool completes;
    } cases[] = {
        {"binary.stl", binary, {5034}, true},
        {"ascii.stl",
         "solid s\nfacet normal 0 0 1 outer loop vertex 0 0 0 vertex 1 0 0 vertex 0 1 0 endloop "
         "endfacet\nendsolid\n",
         {5034},
         true},
        {"blocks.raw", "one\n" + triangle + "two\n" + triangle, {5038, 5038}, true},
        {"raw-named.stl", "one\n" + triangle, {5038}, true},
        {"words.stl", "just words\n", {}, false},
    };
    CScratchFolder folder;
    // Counts the completed loads so far, because the properties add up in the shared database. It
    // reaches 4 with "raw-named.stl" and has to stay at 4 after "words.stl".
    std::size_t handedOver = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        WriteWholeFile(folder / c.file, c.bytes);
        std::int32_t state = 0;
        EXPECT_EQ(LoadThroughPlan(folder / c.file, state), c.types);
        EXPECT_EQ(state == kPlanCompleted, c.completes);
        handedOver += c.completes ? 1 : 0;
        EXPECT_EQ(Database().GetInputFileProperties().size(), handedOver);
    }
}

namespace {
// Copies each word as it lies in memory, so the result is little-endian on a host that is. There
// LittleEndian({1}) gives the bytes 01 00 00 00.
std::string LittleEndian(std::initializer_list<std::int32_t> words)
{
    std::string bytes;
    for (const std::int32_t word : words)
        bytes.append(reinterpret_cast<const char*>(&word), sizeof word);
    return bytes;
}

// An IGES file of the Start and Global sections of a test part, the
// Directory Entry and Parameter Data lines given and the Terminate line
// that counts them.
std::string IGESWith(const std::vector<std::string>& directory,
                     const std::vector<std::string>& parameters)
{
    // The first two sections come from a real part, so the generated file differs from a readable
    // one just in the lines a test gives.
    std::ifstream in(KAVREL_TEST_DATA "/iges/trimmed-surface-lf.igs");
    std::string text, line;
    int start = 0, global = 0;
    // Lays out one line of 80 columns: the content cut or padded to 72, the section letter in
    // column 73 and the number right-aligned in the last seven. Number 12 gets five spaces before
    // it.
    const auto record = [](std::string columns, char section, int number) {
        columns.resize(72, ' ');
        const std::string sequence = std::to_string(number);
        return columns + section + std::string(7 - sequence.size(), ' ') + sequence + "\n";
    };
    // Stops at the first line that is too short or belongs to another section. The size is checked
    // first, since column 73 is read as line[72].
    while (std::getline(in, line) && line.size() >= 73 && (line[72] == 'S' || line[72] == 'G')) {
        ++(line[72] == 'S' ? start : global);
        text += line + "\n";
    }
    // The numbers start again from 1 in each section, and the entity and parameter lines the tests
    // make point at each other by these numbers.
    for (std::size_t i = 0; i < directory.size(); ++i)
        text += record(directory[i], 'D', static_cast<int>(i + 1));
    for (std::size_t i = 0; i < parameters.size(); ++i)
        text += record(parameters[i], 'P', static_cast<int>(i + 1));
    // Four letters with seven columns each take 32 characters, which fits the buffer with its
    // closing zero. With no lines given, the counts after D and P are 0.
    char terminate[40];
    std::snprintf(terminate, sizeof terminate, "S%7dG%7dD%7zuP%7zu", start, global,
                  directory.size(), parameters.size());
    return text + record(terminate, 'T', 1);
}
}  // namespace

// A model file read whole that gives nothing to machine fails the plan in
// words that name the file and say it holds nothing, and no other reader
// tries it; what the reader made is not left in the output.
TEST_F(DatabaseLoaderPlanTest, AModelFileThatHoldsNothingFailsNamingTheFile)
{
    // The title is filled up with zero bytes to exactly 80, so what follows starts at a fixed
    // place.
    std::string ttr = "title";
    ttr.resize(80, '\0');
    ttr += "BRTR" + std::string(4 + 8 + 24, '\0') + std::string(1, '\0');
    // The length of 6 keeps the zero byte after "title", which a plain literal would lose.
    const std::string hmtHead = std::string("title\0", 6) + std::string("\xe8\x03", 2);
    // Copies the test part up to its first surface and closes it with an end record, so the file
    // reads to its end without meeting a surface.
    const std::string vda = [] {
        std::ifstream in(KAVREL_TEST_DATA "/vda/arch.vda");
        std::string text, line;
        while (std::getline(in, line) && line.find(" = SURF ") == std::string::npos)
            text += line + "\n";
        return text + "VDAEND   = END                                                          "
                      "00000300\n";
    }();
    // Directory entries, two lines each, and a parameter line of the entity.
    const auto entity = [](int type, int form) {
        char first[80], second[80];
        std::snprintf(first, sizeof first, "%8d%8d%8d%8d%8d%8d%8d%8d%8s", type, 1, 0, 0, 0, 0, 0, 0,
                      "000010000");
        std::snprintf(second, sizeof second, "%8d%8d%8d%8d%8d", type, 0, 0, 1, form);
        return std::vector<std::string>{first, second};
    };
    const auto parameters = [](const std::string& text) {
        return text + std::string(64 - text.size(), ' ') + "       1";
    };
    CScratchFolder folder;
    // An archive saved with an empty list of keys. Its bytes are read back so that the loop can
    // write them under the name of the case like the others.
    const std::string archive = [&] {
        const std::string saved = folder / "saved.hba";
        SaveEntityArchive(Database(), saved, {});
        std::ifstream in(saved, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    // Begins with the quote that closes the path in the message, because the check joins it
    // directly to the path.
    const std::string noTriangle = "\" holds no triangle: ";
    // The cases differ in why nothing is left. "padded.stl" has six bytes more than its count of
    // zero accounts for and gets the same words as "count.stl". "none.igs" has no entities at all,
    // while "refused.igs" has one point whose second coordinate, "2.x", is no number, and the two
    // are told apart in the message.
    const struct
    {
        const char* file;
        std::string bytes;
        std::string told;  // after the file's path
    } cases[] = {
        {"count.stl", std::string(80, 'h') + LittleEndian({0}),
         noTriangle + "its header counts none."},
        {"padded.stl", std::string(80, 'h') + LittleEndian({0}) + std::string(6, '\0'),
         noTriangle + "its header counts none."},
        {"none.ttr", ttr, noTriangle + "its one mesh is empty."},
        {"none.tri", "title\n*0\n", noTriangle + "its header counts none."},
        {"none.hmt", hmtHead + LittleEndian({1, 0, 0, 0}), noTriangle + "its header counts none."},
        {"blocks.hmt",
         hmtHead + LittleEndian({1, 2, 0, 0}) + LittleEndian({0, 0, 0}) +
             std::string("\xe8\x03", 2) + LittleEndian({0, 0, 0}) + std::string("\xe8\x03", 2),
         noTriangle + "each of its 2 meshes is empty."},
        {"none.igs", IGESWith({}, {}),
         "\" holds nothing to machine: its Directory Entry and Parameter Data sections are "
         "empty, so nothing of it was loaded."},
        {"refused.igs", IGESWith(entity(116, 0), {parameters("116,1.,2.x,3.;")}),
         "\" holds nothing to machine: none of its entities could be read, so nothing of it was "
         "loaded."},
        {"none.vda", vda, "\" was read whole and holds nothing to load"},
        {"none.dtb", KVFileBytes({}), "\" was read whole and holds nothing to load"},
        {"none.hba", archive, "\" was read whole and holds nothing to load"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = folder / c.file;
        WriteWholeFile(path, c.bytes);
        // The log grows over the cases, so this marks where the errors of this one begin.
        const std::size_t before = Lines(kLogError).size();
        std::int32_t state = 0;
        EXPECT_TRUE(LoadThroughPlan(path, state).empty());
        EXPECT_NE(state, kPlanCompleted);
        const std::vector<std::string> errors = Lines(kLogError);
        // Without a new error, back() would give the line of an earlier case, or read an empty
        // list. The case is marked as failed and the others still run.
        if (errors.size() <= before) {
            ADD_FAILURE() << "no error told";
            continue;
        }
        // The last error is the one checked, so no later step may log an error after it.
        EXPECT_NE(errors.back().find(path + c.told), std::string::npos) << errors.back();
        // The expected text of some cases stops before these words, so they are looked for
        // separately: each message has to speak of machining and of what was loaded.
        EXPECT_NE(errors.back().find("machine"), std::string::npos) << errors.back();
        EXPECT_NE(errors.back().find(" loaded"), std::string::npos) << errors.back();
        // Told once, and no other reader added that it knows no such file.
        EXPECT_EQ(std::count_if(errors.begin() + static_cast<std::ptrdiff_t>(before), errors.end(),
                                [](const std::string& line) {
                                    // A line is counted once even if it holds two of these
                                    // phrases, so a message with both "nothing to load" and
                                    // "nothing to machine" still gives 1.
                                    return line.find("nothing to load") != std::string::npos ||
                                           line.find("holds no") != std::string::npos ||
                                           line.find("nothing to machine") != std::string::npos ||
                                           line.find("No reader") != std::string::npos;
                                }),
                  1);
    }
}

// An IGES file of notes and views alone loads as it stands, and says that no
// plan can machine it.
TEST_F(DatabaseLoaderPlanTest, AnIGESFileOfNotesAloneLoadsAndSaysItHoldsNothingToMachine)
{
    char first[80], second[80];
    std::snprintf(first, sizeof first, "%8d%8d%8d%8d%8d%8d%8d%8d%8s", 406, 1, 0, 0, 0, 0, 0, 0,
                  "000010000");
    std::snprintf(second, sizeof second, "%8d%8d%8d%8d%8d", 406, 0, 0, 1, 15);
    // In IGES "4HNAME" is a string of the four characters after the H. The whole text has 13
    // characters, so 51 spaces bring it to column 64.
    const std::string name = "406,1,4HNAME;";
    CScratchFolder folder;
    const std::string path = folder / "notes.igs";
    WriteWholeFile(
        path, IGESWith({first, second}, {name + std::string(64 - name.size(), ' ') + "       1"}));
    std::int32_t state = 0;
    // Unlike the file whose entities could not be read, this one has an entity to hand over, so
    // the plan completes and the message is a warning instead of an error.
    EXPECT_EQ(LoadThroughPlan(path, state).size(), 1u);
    EXPECT_EQ(state, kPlanCompleted);
    EXPECT_TRUE(HasLineWith(Lines(kLogWarning),
                            "The IGES file \"" + path +
                                "\" holds nothing to machine: its entities are notes, views or "
                                "others that are no surface, curve or point. Export the model "
                                "again with the surfaces to machine selected"));
}

// The steps tried for a file name and content, in order, and the result.
TEST_F(DatabaseLoaderPlanTest, DispatchTriesTheStepsOfTheFileNameInOrder)
{
    const std::string data = KAVREL_TEST_DATA;
    const std::string stl = data + "/stl/three-facets-binary.stl";
    const std::string iges = data + "/iges/fixture-crlf.igs";
    CScratchFolder folder;
    // Content that no reader takes, so the search goes through the whole chain and shows its full
    // order.
    const std::string junk = folder / "junk.bin";
    WriteWholeFile(junk, std::string(600, 'x'));
    // The order is part of what is tested: the recorded names are compared as a list, so moving a
    // step in the loader means moving it here.
    const std::vector<std::string> chainAfterVeldra = {
        "LoadEntityArchive", "LoadIGES", "LoadVDA", "LoadKVDatabase", "LoadHMT",
        "LoadTTR",           "LoadCLD",  "LoadSTL", "LoadCATIAV4",    "LoadCATIAV5",
        "LoadParasolid",     "LoadTRI",  "LoadRAW"};
    // With the Marlstone reader the general STL load comes first, SolidWorks goes before Veldra,
    // and the chain leaves out the IGES and VDA steps: 3 + 11 = 14 names.
    std::vector<std::string> marlstoneSteps = {"general STL", "LoadSolidWorks", "LoadVeldra"};
    for (const std::string& step : chainAfterVeldra)
        if (step != "LoadIGES" && step != "LoadVDA")
            marlstoneSteps.push_back(step);
    // The two kernel steps stand the other way round here, and the whole chain of 13 follows,
    // which makes 15 names.
    std::vector<std::string> veldraSteps = {"LoadVeldra", "LoadSolidWorks"};
    veldraSteps.insert(veldraSteps.end(), chainAfterVeldra.begin(), chainAfterVeldra.end());
    const char* const kUnconventional = "The file you are attempting to load has an "
                                        "unconventional extension, trying a general load";
    // "mesh.igs" is an STL under an IGES name: its own step declines and the general STL load
    // takes it. For "missing.igs" nothing follows the first step. "mesh.mco" and "mesh.xyz" try
    // the same single step, but just the second gets the warning about its extension.
    const struct
    {
        const char* name;
        std::string source;  // copied under name; none for a missing file
        bool marlstone;
        std::vector<std::string> steps;
        bool completes;
        bool warns;
        const char* handledBy;  // a step answering "not loaded, handled"
    } cases[] = {
        {"project.hba",
         data + "/archives/outlines.hba",
         false,
         {"LoadEntityArchive"},
         true,
         false,
         nullptr},
        {"mesh.igs", stl, false, {"LoadIGES", "general STL"}, true, false, nullptr},
        {"missing.igs", "", false, {"LoadIGES"}, false, false, nullptr},
        {"part.igs", iges, true, marlstoneSteps, false, false, nullptr},
        {"mesh.mco", stl, false, {"general STL"}, true, false, nullptr},
        {"mesh.xyz", stl, false, {"general STL"}, true, true, nullptr},
        {"part.prt", junk, false, veldraSteps, false, false, nullptr},
        {"part.sldprt", stl, false, {"LoadSolidWorks"}, false, false, "LoadSolidWorks"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder / c.name;
        if (!c.source.empty())
            std::filesystem::copy_file(c.source, path,
                                       std::filesystem::copy_options::overwrite_existing);
        // A new recorder for each case, so the list of tried steps starts empty.
        CStepRecorder recorder;
        // "Handled" ends the search although nothing was loaded: no step follows LoadSolidWorks,
        // and the plan does not complete.
        if (c.handledBy)
            recorder.Answer(ELoaderStep::kSolidWorks, {0, true});
        const std::size_t warningsBefore = Lines(kLogWarning).size();
        std::int32_t state = 0;
        LoadThroughPlan(path, state, {{kParamUseMarlstoneReader, c.marlstone ? "true" : "false"}});
        EXPECT_EQ(recorder.Tried(), c.steps);
        EXPECT_EQ(state == kPlanCompleted, c.completes);
        const std::vector<std::string> warnings = Lines(kLogWarning);
        // The braces build a list of the warnings added by this case, so that the warning for
        // "mesh.xyz" can't count for the case after it.
        EXPECT_EQ(HasLineWith({warnings.begin() + static_cast<std::ptrdiff_t>(warningsBefore),
                               warnings.end()},
                              kUnconventional),
                  c.warns);
    }
    // The Marlstone reader's IGES file failed with a word of why.
    EXPECT_TRUE(HasLineWith(Lines(kLogError), "No reader takes this kind of file (IGES"));
}

namespace {
// Readers that make four line entities and fail the second record as told.
enum class EFault
{
    kRecord,   // the reader's own record exception
    kLibrary,  // any other exception of the library
};
// The fakes are made by the loader through a maker, so the test has no object to set up and
// reaches them through these two variables. Both are set again before each case.
EFault g_fault = EFault::kRecord;
int g_inputs = 0;

std::unique_ptr<CInputFileProperties> FakeProperties()
{
    return std::make_unique<CInputFileProperties>("fake");
}

// Stops at the first entity that can't be made; those made before it stay in keys.
bool MakeFourLines(CEntityDatabase& database, EntityList& keys)
{
    for (int i = 0; i < 4; ++i) {
        CEntityKey key = kNoEntity;
        if (!database.CreateEntity(110, key))
            return false;
        keys.Add(key);
    }
    return true;
}

// The library fault is the same for both readers. The record fault must be the reader's own type,
// since that is what tells a bad record from a failed load.
[[noreturn]] void Fail(bool vda)
{
    if (g_fault == EFault::kLibrary)
        throw CEntityArchiveException(0);
    if (vda)
        throw CVDARecordException();
    throw CKVRecordException();
}

// Accepts any header, so the content of the file does not matter. Read makes the entities first
// and InputRecord is then called for them one at a time, which is where the fault comes in.
class CFakeVDAFile : public CVDAFile
{
public:
    bool ReadHeader() override { return true; }
    bool Read(CEntityDatabase& database, EntityList& keys) override
    {
        return MakeFourLines(database, keys);
    }
    bool InputRecord(CGeometryBase&, CEntityKey, EntityList&) override
    {
        // Just the second call fails. With a record fault the third and fourth calls succeed, so
        // three of the four lines are left and the counter ends at 4.
        if (++g_inputs == 2)
            Fail(true);
        return true;
    }
    std::unique_ptr<CInputFileProperties> TakeProperties() override { return FakeProperties(); }
};

// The same course for the older database format, with Load and InputEntity in the place of Read
// and InputRecord. It shares the counter and the fault with the VDA fake.
class CFakeKVFile : public CKVFile
{
public:
    bool CheckHeader() override { return true; }
    bool Load(CEntityDatabase& database, EntityList& keys) override
    {
        return MakeFourLines(database, keys);
    }
    bool InputEntity(CEntityKey, CEntityDatabase&, EntityList&) override
    {
        if (++g_inputs == 2)
            Fail(false);
        return true;
    }
    std::unique_ptr<CInputFileProperties> TakeProperties() override { return FakeProperties(); }
};
}  // namespace

// A bad record is left out and the load goes on; a failure of the library
// fails the load and leaves "Geometry" as it was. The VDA-FS loop reports
// every record after it, the older database's stops at once.
TEST_F(DatabaseLoaderPlanTest, RecordFileStepsLeaveOutBadRecordsAndStopAtLibraryFaults)
{
    const std::string failedVDA = "Failed to input parameter record ";
    const std::string failedKV = "Failed to input Kavrel record ";
    // Records are numbered from 0 in the messages, so the second call gives "1.". After a library
    // fault the VDA loop names records 1, 2 and 3 although InputRecord was called just twice: 2
    // and 3 are reported without being tried. The other loop gives one message for the whole file.
    const struct
    {
        const char* name;
        EFault fault;
        std::multiset<std::int32_t> types;
        bool completes;
        int inputs;
        std::vector<std::string> errors;
    } cases[] = {
        {"part.vda", EFault::kRecord, {110, 110, 110}, true, 4, {failedVDA + "1."}},
        {"part.vda",
         EFault::kLibrary,
         {},
         false,
         2,
         {"An unknown exception has been generated.", failedVDA + "1.", failedVDA + "2.",
          failedVDA + "3."}},
        {"part.dtb", EFault::kRecord, {110, 110, 110}, true, 4, {failedKV + "1."}},
        {"part.dtb", EFault::kLibrary, {}, false, 2, {"File is not a valid Kavrel database."}},
    };
    CScratchFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.fault == EFault::kLibrary ? " library" : " record"));
        const bool vda = std::string(c.name).ends_with(".vda");
        const VDAFileMaker vdaMaker = [](const CString&) -> std::unique_ptr<CVDAFile> {
            return std::make_unique<CFakeVDAFile>();
        };
        const KVFileMaker kvMaker = [](const CString&) -> std::unique_ptr<CKVFile> {
            return std::make_unique<CFakeKVFile>();
        };
        // Each case installs the fake for its own format and passes null for the other.
        InstallVDAFileMaker(vda ? vdaMaker : nullptr);
        InstallKVFileMaker(vda ? nullptr : kvMaker);
        g_fault = c.fault;
        g_inputs = 0;
        WriteWholeFile(folder / c.name, "not read by the fakes\n");
        const std::size_t errorsBefore = Lines(kLogError).size();
        std::int32_t state = 0;
        EXPECT_EQ(LoadThroughPlan(folder / c.name, state), c.types);
        EXPECT_EQ(state == kPlanCompleted, c.completes);
        EXPECT_EQ(g_inputs, c.inputs);
        const std::vector<std::string> all = Lines(kLogError);
        std::vector<std::string> errors;
        // Keeps the errors that speak of a record, an exception or the database format, so other
        // lines the failed plan may add do not upset the count.
        for (std::size_t i = errorsBefore; i < all.size(); ++i)
            if (all[i].find("record") != std::string::npos ||
                all[i].find("exception") != std::string::npos ||
                all[i].find("valid Kavrel") != std::string::npos)
                errors.push_back(all[i]);
        // The loop below uses one index for both lists, so a difference in length has to end the
        // test here.
        ASSERT_EQ(errors.size(), c.errors.size());
        for (std::size_t i = 0; i < errors.size(); ++i)
            EXPECT_NE(errors[i].find(c.errors[i]), std::string::npos) << errors[i];
    }
    // The makers outlast the test, so the real ones are put back for the tests that read real
    // files.
    InstallVDAFileMaker(&MakeVDAFile);
    InstallKVFileMaker(&MakeKVFileReader);
}

// The native database reader through the plan: a file it reads, one whose
// header it refuses (no other step takes it either) and one with a record
// too short for its class.
TEST_F(DatabaseLoaderPlanTest, NativeDatabaseFilesLoadOrFailWithTheirMessages)
{
    // Starts as a polysurf item and is then given another record type and an N of 1, so that its
    // data no longer suits the class the record claims.
    SKVItem shortRecord = KVPolysurfItem("tab", 2, 0, KVFlatNodes(2, 0, 1, 0));
    shortRecord.recordType = 11;
    shortRecord.N = 1;
    const SKVItem line = KVLineItem("line", {0, 0, 0}, {1, 0, 0});
    const SKVItem plane = KVPlaneItem("plane", {0, 0, 0}, {1, 0, 0}, {1, 1, 0});
    // The short record is number 0 and the line after it still loads, so one bad record does not
    // stop the file. A refused header fails the plan with a single message and gives no entities.
    const struct
    {
        const char* name;
        std::string bytes;
        std::multiset<std::int32_t> types;
        bool completes;
        std::vector<std::string> errors;
    } cases[] = {
        {"read", KVFileBytes({line, plane}), {1010, 1004}, true, {}},
        {"header refused",
         KVFileBytes({line}, {9997, 1}),
         {},
         false,
         {"File is not a valid Kavrel database."}},
        {"short record",
         KVFileBytes({shortRecord, line}),
         {1010},
         true,
         {"Failed to input Kavrel record 0."}},
    };
    CScratchFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder / (std::string(c.name) + ".dtb");
        WriteWholeFile(path, c.bytes);
        const std::size_t errorsBefore = Lines(kLogError).size();
        std::int32_t state = 0;
        EXPECT_EQ(LoadThroughPlan(path, state), c.types);
        EXPECT_EQ(state == kPlanCompleted, c.completes);
        const std::vector<std::string> all = Lines(kLogError);
        std::vector<std::string> errors;
        // Both messages expected here contain this word; other errors of the failed plan are
        // passed over.
        for (std::size_t i = errorsBefore; i < all.size(); ++i)
            if (all[i].find("Kavrel") != std::string::npos)
                errors.push_back(all[i]);
        ASSERT_EQ(errors.size(), c.errors.size());
        for (std::size_t i = 0; i < errors.size(); ++i)
            EXPECT_NE(errors[i].find(c.errors[i]), std::string::npos) << errors[i];
    }
}

namespace {
// The box handler is a plain function and can't carry state, so it writes to this list. The test
// empties it before each run.
std::vector<std::string> g_boxes;

void RecordBox(const CEntityDatabase*, const CString& text)
{
    g_boxes.push_back(text);
}
// The one question of a SolidWorks load reaches the user-interface service;
// an unattended run answers No and only the document's own partition is
// written. An opened document's properties are handed over either way.
TEST_F(DatabaseLoaderPlanTest, ImportedSolidWorksBodiesAreAskedForThroughTheService)
{
    // A user who says Yes to each question and keeps the text of it.
    struct SYes : IUserInterfaceService
    {
        int MessageBox(const CEntityDatabase*, const CString& text, int) override
        {
            asked.push_back(text);
            return kMessageBoxYes;
        }
        std::optional<CString> InputText(const CEntityDatabase*, const CString&, const CString&,
                                         const CString&) override
        {
            return std::nullopt;
        }
        std::vector<std::string> asked;
    } yes;
    const CScratchFolder folder;
    // The same string is the key of the fake's document and the path given to the plan. Symbolic
    // links in the scratch folder's path are resolved first, so both use the final form.
    const std::string path = std::filesystem::canonical(folder.Path()).string() + "/part.SLDPRT";
    WriteWholeFile(path, "");
    const CFakeDocumentManagerScope fake;
    SFakeDocument& document = fake.manager->state.documents[path];
    // Decides the count below: a Yes writes the document's own partition and these two, 1 + 2 = 3,
    // and a No writes 1.
    document.importedBodies = 2;
    document.timeStamp = 77;
    const std::string question = path + " contains imported geometries";
    // The null service is the unattended run. The casts give both elements one type, which the
    // list needs.
    for (IUserInterfaceService* service : {static_cast<IUserInterfaceService*>(nullptr),
                                           static_cast<IUserInterfaceService*>(&yes)}) {
        SCOPED_TRACE(service ? "Yes" : "unattended");
        fake.manager->state.written.clear();
        SetUserInterfaceService(service);
        std::int32_t state = 0;
        // With dialogs suppressed, as LoadThroughPlan sets by default, the question would not be
        // put to the service.
        LoadThroughPlan(path, state, {{kParamSuppressDialogs, "false"}});
        SetUserInterfaceService(nullptr);
        EXPECT_EQ(fake.manager->state.written.size(), service ? 3u : 1u);
    }
    // This line comes from the unattended run, where the question goes to the log in place of a
    // user.
    EXPECT_TRUE(HasLineWith(Lines(kLogInformation), "Message box: " + question));
    ASSERT_EQ(yes.asked.size(), 1u);
    EXPECT_EQ(yes.asked[0].find(question), 0u);
    const std::vector<CountedPtr<CInputFileProperties>> properties =
        Database().GetInputFileProperties();
    // One for each of the two runs, so the answer No did not keep the properties back.
    ASSERT_EQ(properties.size(), 2u);
    const auto* described = dynamic_cast<const CSolidWorksFileProperties*>(properties[0].get());
    ASSERT_TRUE(described);
    EXPECT_EQ(described->createdWith, "SolidWorks 2004");
    EXPECT_EQ(described->timeStamp, "77");
}

}  // namespace

// The surfaces warning of an IGES load: a log line with dialogs suppressed,
// else through the host's service, never both.
TEST_F(DatabaseLoaderPlanTest, DroppedSurfacesAreToldOnceThroughTheLogOrTheService)
{
    const std::string warning = "File contains Surface(s) that could not be read.  These have "
                                "been removed from the tessellation.";
    const std::string path = KAVREL_TEST_DATA "/iges/trimmed-surface-lf.igs";
    // A host with a user: boxes reach it; without one the text stays a log line.
    struct SHost : IUserInterfaceService
    {
        int MessageBox(const CEntityDatabase*, const CString&, int) override { return 1; }
        std::optional<CString> InputText(const CEntityDatabase*, const CString&, const CString&,
                                         const CString&) override
        {
            return std::nullopt;
        }
    } host;
    // Both the service and the box function are needed: the first says there is a user, the second
    // catches the text.
    SetUserInterfaceService(&host);
    InstallUserMessageBox(&RecordBox);
    for (const bool suppress : {true, false}) {
        SCOPED_TRACE(suppress);
        g_boxes.clear();
        const std::size_t before = Lines(kLogWarning).size();
        std::int32_t state = 0;
        LoadThroughPlan(path, state, {{kParamSuppressDialogs, suppress ? "true" : "false"}});
        EXPECT_EQ(state, kPlanCompleted);
        const std::vector<std::string> lines = Lines(kLogWarning);
        // Counts from where the log stood before this run, so the line logged by the suppressed
        // run is not counted again in the second.
        const auto logged = std::count_if(
            lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end(),
            [&](const std::string& line) { return line.find(warning) != std::string::npos; });
        EXPECT_EQ(logged, suppress ? 1 : 0);
        // Compares the whole list, so a second box or any added word would fail the check too.
        EXPECT_EQ(g_boxes,
                  suppress ? std::vector<std::string>{} : std::vector<std::string>{warning});
    }
    // The host is a local variable, so the pointer to it has to be withdrawn before the test
    // returns.
    InstallUserMessageBox(nullptr);
    SetUserInterfaceService(nullptr);
}

// The kernel and CATIA steps decline without opening the file or touching
// the database; the Veldra step hands the floating-point environment back.
TEST_F(DatabaseLoaderPlanTest, KernelStepsDeclineAndKeepTheFloatingPointEnvironment)
{
    // The steps are called directly on an evaluator here and not through the queue, so each one's
    // answer can be seen by itself.
    CEntityKey key = kNoEntity;
    ASSERT_TRUE(Database().CreateEntity(kTypeDatabaseLoaderPlan, key));
    {
        CEntityHolderW<CPlanBase> plan;
        plan.Attach(&Database(), key);
        // Not there: a step that opened it would raise.
        plan->FindParameter(kParamFileName)->defaultText = "\"/nonexistent/part.CATPart\"";
    }
    // Making and filling the plan may have marked the database as modified. Clearing the mark lets
    // the last check speak for the steps alone.
    Database().SetModified(false);
    EvaDatabaseLoaderPlan loader(Database(), key);
    LiveWorkUnit unit;
    // Starts as true, so that the checks show the step itself setting it to false.
    bool handled = true;
    EXPECT_FALSE(loader.LoadCATIAV4(&unit));
    EXPECT_FALSE(loader.LoadCATIAV5(&unit));
    EXPECT_FALSE(loader.LoadParasolid(&unit));
    EXPECT_FALSE(loader.LoadSolidWorks(true, handled, &unit));
    EXPECT_FALSE(handled);
    handled = true;

    // Kept to undo the trap and the flag set below when the test is done.
    fenv_t caller;
    std::fegetenv(&caller);
    // Returns the traps that were on before, which the later checks join with FE_DIVBYZERO to get
    // the full expected set.
    const int traps = feenableexcept(FE_DIVBYZERO);
    // Raises a flag as well as a trap, because the environment holds both and a step could keep
    // one and lose the other.
    std::feraiseexcept(FE_INEXACT);
    EXPECT_FALSE(loader.LoadVeldra(handled, &unit));
    EXPECT_FALSE(handled);
    EXPECT_EQ(fegetexcept(), FE_DIVBYZERO | traps);
    EXPECT_TRUE(std::fetestexcept(FE_INEXACT));
    // A kernel that throws leaves the same environment behind.
    try {
        // Inside the scope no trap is on and the flag is down, so a kernel starts from a plain
        // environment. The throw leaves the block early, and the destructor has to bring back the
        // caller's state on that way too.
        const CFloatingPointEnvironmentScope scope;
        EXPECT_EQ(fegetexcept(), 0);
        EXPECT_FALSE(std::fetestexcept(FE_INEXACT));
        throw CEntityArchiveException(0);
    } catch (const CException&) {
    }
    EXPECT_EQ(fegetexcept(), FE_DIVBYZERO | traps);
    EXPECT_TRUE(std::fetestexcept(FE_INEXACT));
    // Without this the division trap would stay on for the tests that follow.
    std::fesetenv(&caller);

    EXPECT_FALSE(Database().IsModified());
    EXPECT_TRUE(Database().GetInputFileProperties().empty());
}

// The CATIA model chooser is the host's, asked through its service with the
// names in file order; with no host the first model is read and the names
// left out go to the log. Cancel reads nothing and the load succeeds.
TEST_F(DatabaseLoaderPlanTest, CatiaModelsAreChosenThroughTheUserInterfaceService)
{
    using Rows = std::optional<std::vector<int>>;
    // Answers with the rows the case gives. An answer without a value stands for Cancel, and an
    // empty list for a choice of no row.
    struct SHost : IUserInterfaceService
    {
        int MessageBox(const CEntityDatabase*, const CString&, int) override { return 1; }
        std::optional<CString> InputText(const CEntityDatabase*, const CString&, const CString&,
                                         const CString&) override
        {
            return std::nullopt;
        }
        Rows ChooseModels(const CEntityDatabase*, const std::vector<CString>& names) override
        {
            // The names are kept whatever the answer is, so the test can check that the user was
            // asked even when the choice was Cancel.
            asked = names;
            return answer;
        }
        Rows answer;
        std::vector<CString> asked;
    };
    struct SCase
    {
        const char* name;
        bool host;
        Rows answer;
        std::vector<std::int32_t> opened;
        const char* logged;
    };
    // Rows count from 0 and opened models from 1, so rows 0 and 2 open models 1 and 3. Cancel and
    // an empty choice both open nothing. The unattended case opens model 1 and names the other two
    // in the log.
    const SCase cases[] = {
        {"rows 0 and 2", true, std::vector<int>{0, 2}, {1, 3}, nullptr},
        {"Cancel", true, std::nullopt, {}, nullptr},
        {"no row", true, std::vector<int>{}, {}, nullptr},
        {"unattended", false, std::nullopt, {1}, "not read: model2, model3"},
    };
    // Each model's entry points at this one line, so it is declared before the library and
    // outlives it.
    SDetkLine line;
    detk_test::CFakeLibrary library;
    InstallDetkLibrary(&library);
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        library.models.assign(3, {});
        // One line in each model makes the number of loaded entities equal to the number of opened
        // models.
        for (detk_test::SModel& model : library.models)
            model.entries = {{detk::kLine, 1, 0, &line}};
        library.opened.clear();
        SHost host;
        host.answer = c.answer;
        SetUserInterfaceService(c.host ? &host : nullptr);
        std::int32_t state = 0;
        // The fake library supplies the models, so no file has to exist at this path.
        const std::multiset<std::int32_t> types = LoadThroughPlan("/nonexistent/part.model", state);
        SetUserInterfaceService(nullptr);
        // Holds for each case, so opening no model is not a failure here.
        EXPECT_EQ(state, kPlanCompleted);
        EXPECT_EQ(library.opened, c.opened);
        EXPECT_EQ(types.size(), c.opened.size());
        if (c.host) {
            EXPECT_EQ(host.asked, (std::vector<CString>{"model1", "model2", "model3"}));
        }
        if (c.logged) {
            EXPECT_TRUE(HasLineWith(Lines(kLogWarning), c.logged));
        }
    }
    // The library is a local variable and must not stay installed after the test.
    InstallDetkLibrary(nullptr);
}

// With a kernel the Parasolid step hands the loader's entities to "Geometry"
// and its header to the database; without one it stays as it was.
TEST_F(DatabaseLoaderPlanTest, ParasolidFilesLoadThroughTheKernelWhenThereIsOne)
{
    CScratchFolder folder;
    const std::string path = folder / "part.x_t";
    WriteWholeFile(path, "plain body\n");
    {
        // The kernel lasts as long as this block, so the second load of the same file below runs
        // without one.
        const CFakeParasolidKernelScope fake;
        // The fake finds its parts by the bare file name, while the plan is given the whole path.
        fake.kernel->files["part.x_t"].parts = {fake.kernel->AddBody({fake.kernel->AddFace()})};
        std::int32_t state = 0;
        EXPECT_EQ(LoadThroughPlan(path, state),
                  (std::multiset<std::int32_t>{3000, 3001, 3001, 3001, 3001, 3002, 3003}));
        EXPECT_EQ(state, kPlanCompleted);
        const auto properties = Database().GetInputFileProperties();
        ASSERT_EQ(properties.size(), 1u);
        EXPECT_NE(dynamic_cast<CParasolidFileProperties*>(properties[0].get()), nullptr);
        EXPECT_EQ(properties[0]->GetPath(), path);
    }
    std::int32_t state = 0;
    EXPECT_TRUE(LoadThroughPlan(path, state).empty());
    EXPECT_NE(state, kPlanCompleted);
    // Still the one from the first load: the run without a kernel fails and hands no properties
    // over.
    EXPECT_EQ(Database().GetInputFileProperties().size(), 1u);
}

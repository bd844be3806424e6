#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Host/HostRecording.h"
#include "IGES/IGESHostileFiles.h"
#include "Macro/MacroFileLookup.h"

namespace {
const std::string kParts =
    (std::filesystem::path(KAVREL_TEST_DATA) / ".." / ".." / "examples" / "parts").string();

// A plan message as the host reads it.
struct SMessage
{
    std::uint32_t kind;
    std::uint32_t type;
    std::string text;
};

std::vector<SMessage> MessagesOf(const std::vector<SHostRecord>& records)
{
    std::vector<SMessage> messages;
    for (const SHostRecord& record : records) {
        if (record.code != HostRecord::kPlanMessage)
            continue;
        const std::uint8_t* data = record.data.data();
        const auto count = HostRecord::Read<std::uint32_t>(data, 16);
        messages.push_back(
            {HostRecord::Read<std::uint32_t>(data, 0), HostRecord::Read<std::uint32_t>(data, 4),
             std::string(reinterpret_cast<const char*>(data) + HostRecord::kPlanMessageTextOffset,
                         count)});
    }
    return messages;
}

std::string Quoted(const std::string& path)
{
    return QuoteMacroString(QuoteMacroString(path));
}

// A macro whose main queues the loader and tessellation of the model and
// returns what the tail adds.
std::string ModelMacro(const std::string& model, const std::string& tail)
{
    return "entityList main(const entity& t, const entityList& inputs)\n"
           "{\n"
           "  entity loader = CreatePlan(5153, [s: ], [e: ], [s: \"FileName\", "
           "\"SuppressDialogs\"], [s: " +
           Quoted(model) +
           ", \"true\"], false);\n"
           "  entity surfaces = CreatePlan(5156, [s: \"Geometry\"], [e: loader], "
           "[s: \"Tolerance\"], [s: \"0.1\"], false);\n" +
           tail + "}\n";
}

bool RunAll(CRecordingHost& host, const std::string& macro)
{
    if (!host.Open())
        return false;
    std::uint32_t tags[4] = {};
    std::uint32_t count = 4;
    if (!host.RunMacro(macro.c_str(), tags, count, nullptr, 0, 0))
        return false;
    for (std::uint32_t i = 0; i < count; ++i)
        if (!host.ReadTag(tags[i]))
            return false;
    return true;
}
}  // namespace

TEST(CKLVHBInterface, HostThatDoesNotAskGetsNeitherMessagesNorModelSummaries)
{
    CHostSandbox sandbox;
    const std::string macro = sandbox.WriteMacro(
        "model.mco", ModelMacro(kParts + "/insert.stl", "  return [e: surfaces];\n"));
    CRecordingHost plain;
    EXPECT_FALSE(RunAll(plain, macro));
    EXPECT_EQ(ErrorsOf(plain.records), (ErrorPairs{{0, HostRecord::kErrorBadArgument}}));
    const std::vector<std::uint32_t> codes = CodesOf(plain.records);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), HostRecord::kPlanMessage), 0);
    EXPECT_FALSE(plain.ReadModel((kParts + "/insert.stl").c_str(), 0.1));
    EXPECT_EQ(ErrorsOf(plain.records).back(),
              (std::pair<std::uint32_t, std::uint32_t>{0, HostRecord::kErrorBadArgument}));

    CRecordingHost asking;
    asking.AskForMessages();
    asking.AskForModelSummaries();
    ASSERT_TRUE(RunAll(asking, macro));
    EXPECT_TRUE(ErrorsOf(asking.records).empty());
    const std::vector<std::uint32_t> asked = CodesOf(asking.records);
    ASSERT_EQ(asked.back(), HostRecord::kModelSummary);
    // Both plans are told as they start and as they end.
    std::vector<std::uint32_t> kinds;
    for (const SMessage& message : MessagesOf(asking.records))
        if (message.kind <= HostRecord::kMessageCancelled)
            kinds.push_back(message.kind);
    EXPECT_EQ(kinds, (std::vector<std::uint32_t>{
                         HostRecord::kMessageStarted, HostRecord::kMessageCompleted,
                         HostRecord::kMessageStarted, HostRecord::kMessageCompleted}));
}

TEST(CKLVHBInterface, FailedPlanIsToldWithItsMessageAndItsEmptyInput)
{
    const std::string outline =
        "  entity outline = CreatePlan(5159, [s: \"BoundariesIn\"], "
        "[e: Create2DBoundaryCollectionEx(0, 0, 0, Create2DBoundary([r: -60, -40, 60, -40, 60, "
        "40, -60, 40], [i: 0, 1, 2, 3, 0], true))], [s: ], [s: ], false);\n";
    struct SCase
    {
        const char* what;
        std::string tail;
        std::uint32_t kind;
        const char* label;
        std::vector<std::string> empty;
    } cases[] = {
        {"raster passes without boundaries",
         "  return [e: CreatePlan(5124, [s: \"Surfaces\"], [e: surfaces], "
         "[s: \"ToolCutterDiameter\", \"ToolCornerRadius\"], [s: \"6\", \"3\"], false)];\n",
         5124,
         "Raster Passes",
         {"ConstraintBoundaries"}},
        // A linking plan reads its boundaries through its passes, an input
        // its parameters mark optional: the required TrimBoundaries, which it
        // does without, is not what is missing.
        {"linking plan given nothing",
         "  return [e: CreatePlan(5148, [s: ], [e: ], [s: ], [s: ], false)];\n",
         5148,
         "Waterline Toolpath",
         {"MachiningPasses"}},
        // Nor is the other optional input, which it does without too.
        {"linking plan given only its trim boundaries",
         outline + "  return [e: CreatePlan(5148, [s: \"TrimBoundaries\"], [e: outline], [s: ], "
                   "[s: ], false)];\n",
         5148,
         "Waterline Toolpath",
         {"MachiningPasses"}},
        // An edit of passes given its trim boundaries but no passes: the
        // passes are what it lacks, not the protected surfaces it does
        // without, and its label, with no source strategy to name, keeps
        // single spaces.
        {"edit of passes given only its trim boundaries",
         outline + "  return [e: CreatePlan(5142, [s: \"TrimBoundaries\"], [e: outline], "
                   "[s: \"EnableTrimToBoundaries\"], [s: \"true\"], false)];\n",
         5142,
         "Edited 1",
         {"MachiningPassesIn"}},
        // Edited passes taken by an edited passes plan whose OutputID, at
        // its default, names none of the edit's outputs: the passes input is
        // given a plan without outputs, and it is what is empty, not the
        // trim boundaries left out.
        {"linking plan given a plan without outputs",
         outline +
             "  entity raster = CreatePlan(5124, [s: \"Surfaces\", \"ConstraintBoundaries\"], "
             "[e: surfaces, outline], [s: \"ToolCutterDiameter\", \"ToolCornerRadius\", "
             "\"MachStepover\"], [s: \"6\", \"3\", \"10\"], false);\n"
             "  entity edited = CreatePlan(5142, [s: \"MachiningPassesIn\", \"TrimBoundaries\"], "
             "[e: raster, outline], [s: \"EnableTrimToBoundaries\"], [s: \"true\"], false);\n"
             "  entity taken = CreatePlan(5210, [s: \"SourcePlan\"], [e: edited], [s: ], [s: ], "
             "false);\n"
             "  return [e: CreatePlan(5163, [s: \"MachiningPasses\"], [e: taken], [s: ], [s: ], "
             "false)];\n",
         5163,
         "Raster Toolpath",
         {"MachiningPasses"}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        CHostSandbox sandbox;
        const std::string macro =
            sandbox.WriteMacro("failing.mco", ModelMacro(kParts + "/insert.stl", c.tail));
        CRecordingHost host;
        host.AskForMessages();
        EXPECT_FALSE(RunAll(host, macro));
        EXPECT_EQ(ErrorsOf(host.records), (ErrorPairs{{c.kind, HostRecord::kErrorPlanFailed}}));
        const std::vector<SMessage> messages = MessagesOf(host.records);
        const auto failed = std::find_if(messages.begin(), messages.end(), [](const SMessage& m) {
            return m.kind == HostRecord::kMessageFailed;
        });
        ASSERT_NE(failed, messages.end());
        EXPECT_EQ(failed->type, c.kind);
        EXPECT_EQ(failed->text.rfind(c.label, 0), 0u) << failed->text;
        ASSERT_GE(messages.end() - failed, 2);
        EXPECT_EQ(failed[1].kind, HostRecord::kMessageFailure);
        // The failure's first words say what to give the input, in place
        // of the record the plan missed in it.
        EXPECT_EQ(failed[1].text.rfind("Give " + c.empty.front() + " ", 0), 0u) << failed[1].text;
        EXPECT_EQ(failed[1].text.find("Record is not"), std::string::npos) << failed[1].text;
        std::vector<std::string> empty;
        for (auto told = failed + 2;
             told != messages.end() && told->kind == HostRecord::kMessageEmptyInput; ++told)
            empty.push_back(told->text);
        EXPECT_EQ(empty, c.empty);
        // The log's line of the same failure is not told a second time.
        for (const SMessage& message : messages)
            EXPECT_FALSE(message.kind == HostRecord::kMessageError &&
                         message.text.find(failed[1].text) != std::string::npos)
                << message.text;
        // Nothing after the failure record but the error.
        const std::vector<std::uint32_t> codes = CodesOf(host.records);
        EXPECT_EQ(codes.back(), HostRecord::kError);
    }
}

TEST(CKLVHBInterface, ReadModelSendsTheSummaryOfTheModel)
{
    CHostSandbox sandbox;
    CRecordingHost host;
    host.AskForModelSummaries();
    ASSERT_TRUE(host.Open());
    ASSERT_TRUE(host.ReadModel((kParts + "/insert.igs").c_str(), 0.01));
    EXPECT_TRUE(ErrorsOf(host.records).empty());
    ASSERT_EQ(host.records.back().code, HostRecord::kModelSummary);
    const std::uint8_t* data = host.records.back().data.data();
    auto u32 = [&](std::size_t offset) { return HostRecord::Read<std::uint32_t>(data, offset); };
    EXPECT_EQ(u32(0), 5156u);
    EXPECT_EQ(u32(4), HostRecord::kModelFileIGES);
    EXPECT_EQ(u32(8), 2u);    // mm
    EXPECT_EQ(u32(20), 27u);  // trimmed faces
    EXPECT_EQ(u32(36), 0u);   // refused
    EXPECT_EQ(u32(40), 27u);  // top-level surfaces
    EXPECT_GT(HostRecord::Read<std::uint64_t>(data, 48), 0u);
    const double box[6] = {-60, -40, 0, 60, 40, 39.32};
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_NEAR(HostRecord::Read<double>(data, 56 + 8 * i), box[i], 0.01) << i;
    // Every face within the tolerance: none measured beyond it.
    const std::size_t at = HostRecord::kModelSummaryToleranceOffset;
    EXPECT_EQ(HostRecord::Read<double>(data, at), 0.01);
    EXPECT_EQ(u32(at + 8), 0u);
    // A file that is no model fails its loader.
    const std::string notes = sandbox.WriteMacro("notes.txt", "no model here\n");
    EXPECT_FALSE(host.ReadModel(notes.c_str(), 0.01));
    EXPECT_EQ(ErrorsOf(host.records), (ErrorPairs{{5153, HostRecord::kErrorPlanFailed}}));
}

TEST(CKLVHBInterface, AModelReadInPartIsSummarisedAfterTheFailure)
{
    // One surface the tessellation refuses with only a warning, one sound.
    CHostSandbox sandbox;
    CRecordingHost host;
    host.AskForMessages();
    host.AskForModelSummaries();
    ASSERT_TRUE(host.Open());
    const std::string part = sandbox.WriteMacro("far.igs", BuildIGES(FarControlPointEntries()));
    EXPECT_FALSE(host.ReadModel(part.c_str(), 0.01));
    EXPECT_EQ(ErrorsOf(host.records), (ErrorPairs{{5156, HostRecord::kErrorPlanFailed}}));
    ASSERT_EQ(host.records.back().code, HostRecord::kModelSummary);
    const std::uint8_t* data = host.records.back().data.data();
    EXPECT_EQ(HostRecord::Read<std::uint32_t>(data, 16), 2u);  // surfaces read
    EXPECT_EQ(HostRecord::Read<std::uint64_t>(data, 48), 2u);  // the sound patch's triangles
    // The warning that explains the failure comes before the news of it.
    const std::vector<SMessage> messages = MessagesOf(host.records);
    const auto warning = std::find_if(messages.begin(), messages.end(), [](const SMessage& m) {
        return m.kind == HostRecord::kMessageWarning &&
               m.text.find("out of bounds") != std::string::npos;
    });
    const auto failed = std::find_if(messages.begin(), messages.end(), [](const SMessage& m) {
        return m.kind == HostRecord::kMessageFailed;
    });
    ASSERT_NE(warning, messages.end());
    ASSERT_NE(failed, messages.end());
    EXPECT_LT(warning - messages.begin(), failed - messages.begin());
}

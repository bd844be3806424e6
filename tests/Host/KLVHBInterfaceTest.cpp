#include "Host/KLVHBInterface.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <csignal>

#include "Host/HostRecording.h"

namespace {
std::vector<SHostRecord> g_received;

void KeepRecord(std::uint32_t code, void* data)
{
    g_received.push_back(CopyHostRecord(code, data));
}

const int kHostMarker = 7;  // what a host keeps behind the header's pointer
const SKLVHBHeader kGoodHeader{kKLVHBHeaderVersion, kKLVHBHeaderMagic, &kHostMarker};

std::vector<SHostRecord> RunEntry(const std::string& macro,
                                  const SKLVHBHeader* header = &kGoodHeader)
{
    g_received.clear();
    entry(macro.c_str(), KeepRecord, header);
    return g_received;
}

// What a caller expects to find unchanged after any exported call.
struct SCallerState
{
    static SCallerState Now()
    {
        SCallerState state;
        state.traps = fegetexcept();
        state.rounding = std::fegetround();
        struct sigaction action;
        ::sigaction(SIGSEGV, nullptr, &action);
        state.segv = action.sa_sigaction;
        ::sigaction(SIGFPE, nullptr, &action);
        state.fpe = action.sa_sigaction;
        state.newHandler = std::get_new_handler();
        return state;
    }
    bool operator==(const SCallerState&) const = default;

    int traps;
    int rounding;
    void (*segv)(int, siginfo_t*, void*);
    void (*fpe)(int, siginfo_t*, void*);
    std::new_handler newHandler;
};
}  // namespace

TEST(entry, HeaderIsCheckedBeforeAnything)
{
    CHostSandbox sandbox;
    const std::string macro = sandbox.WriteMacro(
        "empty.mco",
        "entityList main(const entity& t, const entityList& l) { entityList o; return o; }");
    struct Case
    {
        const char* name;
        std::optional<SKLVHBHeader> header;
        std::uint32_t error;
    };
    const Case cases[] = {
        {"no header", std::nullopt, 103},
        {"null pointer field", SKLVHBHeader{kKLVHBHeaderVersion, kKLVHBHeaderMagic, nullptr}, 103},
        {"version 2", SKLVHBHeader{2, kKLVHBHeaderMagic, &kHostMarker}, 100},
        {"other magic", SKLVHBHeader{kKLVHBHeaderVersion, 0x676E6963, &kHostMarker}, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto records = RunEntry(macro, c.header ? &*c.header : nullptr);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(ErrorsOf(records), (ErrorPairs{{0, c.error}}));
    }
    // Without a callback there is nobody to tell.
    entry(macro.c_str(), nullptr, nullptr);
}

TEST(entry, RunsOneSessionAndStopsAtTheFirstFailure)
{
    CHostSandbox sandbox;
    struct Case
    {
        const char* name;
        const char* main;
        ErrorPairs errors;
    };
    const Case cases[] = {
        {"no results: nothing to read, close saves nothing", "entityList o; return o;", {}},
        // A matrix is an entity but no plan; the null key t is left out.
        {"11 results for room of 10",
         "entity m = CreateTransformationMatrix([r: 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0]); "
         "return [e: m, m, m, m, m, m, m, m, m, m, m];",
         {{0, 103}}},
        {"a result that is no plan",
         "entity m = CreateTransformationMatrix([r: 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0]); "
         "return [e: m];",
         {{0, 103}}},
        {"the null key alone: left out, as no results", "return [e: t];", {}},
        {"a run-time error", "int z = 0; int i = 1 / z; entityList o; return o;", {{0, 102}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string macro = sandbox.WriteMacro(
            "main.mco", std::string("entityList main(const entity& t, const entityList& l) { ") +
                            c.main + " }");
        const auto records = RunEntry(macro);
        EXPECT_EQ(records.size(), c.errors.size());
        EXPECT_EQ(ErrorsOf(records), c.errors);
    }
    EXPECT_EQ(ErrorsOf(RunEntry(sandbox.WriteMacro("x.mco", "") + ".missing")),
              (ErrorPairs{{0, 103}}));
}

TEST(CKLVHBInterface, CallerStateIsTheSameAfterEveryCall)
{
    CHostSandbox sandbox;
    const std::string macro =
        sandbox.WriteMacro("main.mco", "entityList main(const entity& t, const entityList& l) { "
                                       "real z = 0; real r = 1 / z; return l; }");
    const SCallerState before = SCallerState::Now();
    RunEntry(macro);
    EXPECT_TRUE(SCallerState::Now() == before);
    {
        CRecordingHost host;
        EXPECT_TRUE(SCallerState::Now() == before);
        EXPECT_TRUE(host.Open());
        std::uint32_t tags[1];
        std::uint32_t count = 1;
        EXPECT_FALSE(host.RunMacro(macro.c_str(), tags, count, nullptr, 0, 0));
        EXPECT_FALSE(host.ReadTag(1));
        EXPECT_TRUE(host.Close());
        EXPECT_TRUE(SCallerState::Now() == before);
        EXPECT_EQ(ErrorsOf(host.records), (ErrorPairs{{0, 102}, {0, 103}}));
    }
    EXPECT_TRUE(SCallerState::Now() == before);
}

TEST(entry, RotatedRectangleArrivesAsOneBoundaryInTheCollectionsFrame)
{
    CHostSandbox sandbox;
    // A boundaries plan over a 40 by 25 rectangle in a collection turned by
    // A = 90 degrees; its label and tool rotations are given as numbers.
    const std::string macro = sandbox.WriteMacro(
        "outline.mco",
        "entityList main(const entity& t, const entityList& l)\n"
        "{\n"
        "  entityList frags = Create2DBoundary([r: 0, 0, 40, 0, 40, 25, 0, 25], [i: 0, 1, 2, 3, "
        "0], true);\n"
        "  entity outline = Create2DBoundaryCollectionEx(90, 0, 0, frags);\n"
        "  entity plan = CreatePlan(5159, [s: \"BoundariesIn\"], [e: outline],\n"
        "                           [s: \"DefaultEntityLabel\", \"ToolARotation\", "
        "\"ToolBRotation\", \"ToolCRotation\"],\n"
        "                           [s: \"\\\"Outline\\\"\", \"90\", \"0\", \"0\"], false);\n"
        "  return [e: plan];\n"
        "}\n");
    // Progress comes only when the plan is seen running: leave it out.
    std::vector<SHostRecord> records;
    for (SHostRecord& record : RunEntry(macro))
        if (record.code != HostRecord::kProgress)
            records.push_back(std::move(record));
    std::vector<std::uint32_t> codes;
    for (const SHostRecord& record : records)
        codes.push_back(record.code);
    ASSERT_EQ(codes, (std::vector<std::uint32_t>{800, 900, 900, 900, 900, 900, 1100}))
        << (ErrorsOf(records).empty() ? 0 : ErrorsOf(records).front().second);
    // A turns Y into Z: (x, y, 0) arrives as (x, 0, y).
    const double expected[][3] = {{0, 0, 0}, {40, 0, 0}, {40, 0, 25}, {0, 0, 25}, {0, 0, 0}};
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const std::vector<std::uint8_t>& data = records[i + 1].data;
        EXPECT_NEAR(HostRecord::Read<double>(data.data(), 0), expected[i][0], 1e-9);
        EXPECT_NEAR(HostRecord::Read<double>(data.data(), 8), expected[i][1], 1e-9);
        EXPECT_NEAR(HostRecord::Read<double>(data.data(), 16), expected[i][2], 1e-9);
    }
}

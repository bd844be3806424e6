#include "Host/KLVHBPlanTranslator.h"

#include <gtest/gtest.h>

#include <array>
#include <set>

#include "Database/EntityDatabase.h"
#include "plans/Framework/EntityHolders.h"
#include "Support/FailureText.h"
#include "Host/HostRecording.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessBoundary.h"
#include "Tessellation/TessCollections.h"
#include "Tessellation/TessSurfaceCollection.h"
#include "Tessellation/TessToolpathCollections.h"

namespace {
struct STranslatorFixture
{
    STranslatorFixture() : translator(&database, &host) {}

    CEntityKey Make(std::int32_t type)
    {
        CEntityKey key = kNoEntity;
        EXPECT_TRUE(database.CreateEntity(type, key)) << type;
        return key;
    }

    CHostSandbox sandbox;
    CRecordingHost host;
    CEntityDatabase database;
    CKLVHBPlanTranslator translator;
};

std::array<std::uint8_t, 32> PointRecord(double x, double y, double z, std::uint32_t kind)
{
    std::array<std::uint8_t, 32> record{};
    HostRecord::Write(record.data(), 0, x);
    HostRecord::Write(record.data(), 8, y);
    HostRecord::Write(record.data(), 16, z);
    HostRecord::Write(record.data(), 24, kind);
    return record;
}
}  // namespace

TEST(CKLVHBPlanTranslator, TranslatesPlansThatMakeGeometryOnly)
{
    STranslatorFixture f;
    struct Case
    {
        std::int32_t type;
        bool translated;
    };
    const Case cases[] = {
        {5159, true},   // Boundaries plan
        {5124, true},   // Raster passes plan
        {5148, true},   // Waterline linking plan
        {5142, true},   // a passes-editing plan
        {5141, true},   // Stock model plan
        {5194, true},   // Cutting parameters plan
        {5224, true},   // UV fine finishing macro plan: a toolpath collection
        {5140, false},  // Post processor plan
        {5153, false},  // Database loader plan
        {5106, false},  // Entity collection
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(f.translator.CanTranslate(f.Make(c.type)), c.translated);
    }
    EXPECT_FALSE(f.translator.CanTranslate(kNoEntity));
    EXPECT_FALSE(f.translator.CanTranslate(999999));
}

TEST(CKLVHBPlanTranslator, RefusedEntitiesGiveBadArgument)
{
    STranslatorFixture f;
    EXPECT_FALSE(f.translator.Translate(kNoEntity));
    EXPECT_FALSE(f.translator.Translate(f.Make(5140)));
    EXPECT_FALSE(f.translator.Translate(f.Make(5106)));
    EXPECT_EQ(ErrorsOf(f.host.records), (ErrorPairs{{0, 103}, {0, 103}, {0, 103}}));
}

TEST(CKLVHBPlanTranslator, PlansWithoutResultsSayWhy)
{
    STranslatorFixture f;
    struct Case
    {
        const char* name;
        std::int32_t type;
        bool withOutput;
        std::uint16_t reply;
        bool translated;
        std::vector<std::uint32_t> codes;
        ErrorPairs errors;
    };
    const Case cases[] = {
        {"boundaries plan without output", 5159, false, 0, false, {100}, {{5159, 105}}},
        {"boundaries plan with an empty collection", 5159, true, 0, false, {100}, {{5159, 106}}},
        {"linking plan without output", 5148, false, 0, false, {100}, {{5148, 105}}},
        {"linking plan with no toolpaths", 5148, true, 0, true, {300, 700}, {}},
        {"host ends at the toolpath header", 5148, true, 1, false, {300}, {}},
        {"cutting parameters with no toolpaths", 5194, true, 0, true, {300, 700}, {}},
        {"stock model with no surfaces", 5141, true, 0, true, {1500, 1600}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CEntityKey plan = f.Make(c.type);
        if (c.withOutput) {
            // Boundary plans write boundary collections, the others passes
            // collections under Toolpath (the stock model its surfaces).
            const CEntityKey collection = f.Make(c.type == 5159   ? kTypeTessBoundaryCollection
                                                 : c.type == 5141 ? kTypeTessSurfaceCollection
                                                                  : kTypeMachiningPassesCollection);
            CEntityHolderW<CPlanBase> writable;
            writable.Attach(&f.database, plan);
            writable->BindOutput(c.type == 5148 || c.type == 5194 ? 6960 : 6810, collection, false,
                                 "");
            // Without a source the plan's feed rates come from its own text.
            if (c.type == 5194)
                writable->FindParameter(6732)->defaultText = "[r: 10000, 300, 1000, 1000]";
        }
        // Writes its reply into the toolpath header, which the library sent
        // with a reply of 0.
        struct SReplyingHost : CRecordingHost
        {
            void ReceiveRecord(std::uint32_t code, void* data) override
            {
                CRecordingHost::ReceiveRecord(code, data);
                if (code == HostRecord::kToolpathHeader) {
                    EXPECT_EQ(records.back().data, std::vector<std::uint8_t>(14, 0));
                    HostRecord::Write(static_cast<std::uint8_t*>(data), 12, reply);
                }
            }
            std::uint16_t reply = 0;
        } host;
        host.reply = c.reply;
        CKLVHBPlanTranslator translator(&f.database, &host);
        EXPECT_EQ(translator.Translate(plan), c.translated);
        std::vector<std::uint32_t> codes;
        for (const SHostRecord& record : host.records)
            codes.push_back(record.code);
        EXPECT_EQ(ErrorsOf(host.records), c.errors);
        EXPECT_EQ(codes, c.codes);
    }
}

TEST(CKLVHBPlanTranslator, StockModelWithoutSurfacesOutputRaises)
{
    STranslatorFixture f;
    const CEntityKey plan = f.Make(5141);
    EXPECT_EQ(FailureText([&] { f.translator.Translate(plan); }),
              "Record is not of expected type. [exception thrown from "
              "templates\\TypedDtbObjectPtrR, line 64.]");
}

TEST(CKLVHBPlanTranslator, GeometryIsScrambledOnlyOnceSwitchedOn)
{
    STranslatorFixture f;
    auto point = PointRecord(1.5, -2.25, 1e300, 3);
    // Keeps the pointer it got; decodes geometry once scrambling is on.
    struct SPointerHost : CRecordingHost
    {
        void ReceiveRecord(std::uint32_t code, void* data) override
        {
            last = data;
            if (decode)
                CRecordingHost::ReceiveRecord(code, data);
        }
        void* last = nullptr;
        bool decode = false;
    } pointerHost;
    CKLVHBPlanTranslator translator(&f.database, &pointerHost);
    translator.Send(HostRecord::kPoint, point.data());
    EXPECT_EQ(pointerHost.last, point.data());

    translator.SwitchScrambleOn();
    pointerHost.decode = true;
    std::set<std::vector<std::uint8_t>> forms;
    for (int i = 0; i < 64; ++i) {
        translator.Send(HostRecord::kPoint, point.data());
        EXPECT_NE(pointerHost.last, point.data());
        const auto* bytes = static_cast<const std::uint8_t*>(pointerHost.last);
        forms.emplace(bytes + HostRecord::kPrefixLength, bytes + HostRecord::kPrefixLength + 32);
        EXPECT_EQ(pointerHost.records.back().data,
                  std::vector<std::uint8_t>(point.begin(), point.end()));
    }
    EXPECT_GT(forms.size(), 1u);  // the rotation changes from record to record

    // Records the host reads as they are pass unchanged; data of any other
    // code never leaves the library.
    std::uint8_t error[8] = {};
    translator.Send(HostRecord::kError, error);
    EXPECT_EQ(pointerHost.last, error);
    translator.Send(4711, error);
    EXPECT_EQ(pointerHost.last, nullptr);
    translator.Send(HostRecord::kBoundaryBegin, nullptr);
    EXPECT_EQ(pointerHost.last, nullptr);
}

TEST(HostRecord, UnscrambleRestoresEveryRotation)
{
    const std::uint32_t codes[] = {HostRecord::kPoint,         HostRecord::kArc,
                                   HostRecord::kBoundaryPoint, HostRecord::kBoundaryArc,
                                   HostRecord::kFeedPoint,     HostRecord::kFeedArc,
                                   HostRecord::kTriangle};
    std::uint8_t prefix[HostRecord::kPrefixLength];
    for (std::size_t i = 0; i < sizeof prefix; ++i)
        prefix[i] = static_cast<std::uint8_t>(0xA0 + i);
    for (const std::uint32_t code : codes) {
        SCOPED_TRACE(code);
        const std::size_t size = HostRecord::DataSize(code);
        std::vector<std::uint8_t> record(size);
        for (std::size_t i = 0; i < size; ++i)
            record[i] = static_cast<std::uint8_t>(i * 7 + 1);
        // Every rotation, and words whose high bytes are set.
        for (std::uint32_t w = 0; w <= size; ++w) {
            for (const std::uint32_t high : {0u, 0xFFFF0000u}) {
                std::vector<std::uint8_t> scrambled(HostRecord::kPrefixLength + size);
                HostRecord::Scramble(record.data(), size, w | high, prefix, scrambled.data());
                std::vector<std::uint8_t> restored(size);
                HostRecord::Unscramble(scrambled.data(), size, restored.data());
                ASSERT_EQ(restored, record) << w;
            }
        }
    }
}

TEST(CKLVHBPlanTranslator, BoundarySegmentsArriveAsPointsAndArcs)
{
    constexpr std::uint64_t kAnticlockwise = 0x5000000;
    constexpr std::uint64_t kClockwise = 0x4000000;
    constexpr std::uint64_t kUpperVertical = 0x6000000;
    struct Case
    {
        const char* name;
        std::vector<Cxyz<float>> points;
        std::vector<std::uint64_t> codes;
        std::vector<std::uint32_t> sent;
    };
    const Case cases[] = {
        {"arc first: no point before it",
         {{2, 0, 0}, {0, 0, 0}, {-2, 0, 0}, {-2, -3, 0}},
         {0, kAnticlockwise | 1, 2, 3},
         {800, 1000, 900, 1100}},
        {"helix sends nothing, the points go on",
         {{3, 0, 0}, {2, 0, 0}, {0, 0, 0}, {-2, 0, 1}, {-2, -3, 1}},
         {0, 1, kClockwise | 2, 3, 4},
         {800, 900, 900, 900, 1100}},
        {"vertical arc",
         {{2, 0, 0}, {0, 0, 0}, {0, 0, 2}},
         {0, kUpperVertical | 1, 2},
         {800, 1000, 1100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        STranslatorFixture f;
        CEntityKey boundary = kNoEntity;
        {
            CEntityHolderW<CTessBoundary> held(&f.database, kTypeTessBoundary, boundary);
            for (const Cxyz<float>& p : c.points)
                held->points.AppendPoint(p);
            std::vector<CGridVal> values;
            for (const std::uint64_t code : c.codes)
                values.push_back(CGridVal::FromCode(code));
            held->passes.push_back(ToStoredGrid(TGridC(values.data(), values.size())));
        }
        f.database.GetEntityStore().CommitEntity(boundary);
        CEntityKey frag = kNoEntity;
        CreateFragOfToolpath(frag, f.database, boundary, 0, true, {0, {}, 0}, true,
                             {c.codes.size() - 1, {}, 2}, false, false, false);
        const CEntityKey collection = f.Make(kTypeTessBoundaryCollection);
        {
            CEntityHolderW<CTessBoundaryCollection> writable;
            writable.Attach(&f.database, collection);
            EntityList members(false);
            members.Add(frag);
            writable->AddKeys(members);
        }
        const CEntityKey plan = f.Make(5159);
        {
            CEntityHolderW<CPlanBase> writable;
            writable.Attach(&f.database, plan);
            writable->BindOutput(6810, collection, false, "");
        }
        f.translator.SwitchScrambleOn();
        ASSERT_TRUE(f.translator.Translate(plan));
        std::vector<std::uint32_t> sent;
        for (const SHostRecord& record : f.host.records)
            sent.push_back(record.code);
        EXPECT_EQ(sent, c.sent);
        for (const SHostRecord& record : f.host.records) {
            if (record.code != HostRecord::kBoundaryArc)
                continue;
            const double nz = HostRecord::Read<double>(record.data.data(), 48);
            if ((c.codes[1] & 0xF000000) == kUpperVertical) {
                EXPECT_EQ(HostRecord::Read<double>(record.data.data(), 40), -1.0);
                EXPECT_EQ(nz, 0.0);
            } else {
                EXPECT_EQ(nz, 1.0);
            }
            EXPECT_DOUBLE_EQ(HostRecord::Read<double>(record.data.data(), 24), 2);
        }
    }
}

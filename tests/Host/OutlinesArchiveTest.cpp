// A database file written by examples/outlines.mco through the host program
// (tests/data/archives/outlines.hba): every build must read it back as the
// build that wrote it did, whatever creates its entity classes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Database/EntityArchiveFile.h"
#include "Database/EntityAttributes.h"
#include "Database/EntityDatabase.h"
#include "Dialogs/FrameWindowEntity.h"
#include "Host/HostRecording.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Tessellation/EntityCollection.h"
#include "Tessellation/TessCollections.h"
#include "plans/Boundary/BoundariesPlan.h"

namespace {
const std::filesystem::path kFixture =
    std::filesystem::path(KAVREL_TEST_DATA) / "archives" / "outlines.hba";

struct SOutline
{
    const char* label;
    std::vector<std::vector<double>> points;  // x, y, z
};

// The order matters: entry i is compared with plan i of the session window and with tag i + 1.
// Each outline is closed, its first point repeated at the end, so the rectangle has five points.
const SOutline kOutlines[] = {
    {"Stock", {{0, 0, 0}, {100, 0, 0}, {100, 60, 0}, {0, 60, 0}, {0, 0, 0}}},
    {"Pocket",
     {{20, 15, 0}, {70, 15, 0}, {70, 30, 0}, {40, 30, 0}, {40, 45, 0}, {20, 45, 0}, {20, 15, 0}}},
};

// Returns the name by value, because the holder that gives access to the attributes ends with this
// function.
CString NameOf(CEntityDatabase& database, CEntityKey key)
{
    CEntityAttributesHolderR attributes;
    attributes.OpenByKey(&database, key, true);
    return attributes->name;
}
}  // namespace

TEST(OutlinesArchive, HoldsTwoBoundaryPlansOverOneBoundaryFragEachInTheSessionWindow)
{
    CHostSandbox sandbox;
    CEntityDatabase database;
    const std::vector<CEntityKey> keys = LoadEntityArchive(database, kFixture.string().c_str());
    CEntityStore& store = database.GetEntityStore();

    std::vector<CEntityKey> windowPlans;
    // The archive holds entities of many kinds, so the session window is searched for by type and
    // then by its kind. If there is none, windowPlans stays empty and the size check below fails.
    for (const CEntityKey key : keys)
        if (store.GetEntityType(key) == kTypeFrameWindowEntity) {
            CEntityHolderR<CFrameWindowEntity> window(&database, key);
            if (window->kind == kFrameWindowKindSession)
                windowPlans = window->plans.Elements();
        }
    ASSERT_EQ(windowPlans.size(), std::size(kOutlines)) << "the tags are the window's plans";

    for (std::size_t i = 0; i < windowPlans.size(); ++i) {
        SCOPED_TRACE(kOutlines[i].label);
        ASSERT_EQ(store.GetEntityType(windowPlans[i]), kTypeBoundariesPlan);
        EXPECT_EQ(NameOf(database, windowPlans[i]), CString(kOutlines[i].label));
        // Stays kNoEntity when no input has the expected parameter, and the type check after the
        // block then fails.
        CEntityKey collectionKey = kNoEntity;
        {
            // The block ends the hold on the plan before its collection is opened.
            CEntityHolderR<CBoundariesPlan> plan(&database, windowPlans[i]);
            for (const CPlanIORecord& input : plan->Inputs())
                if (input.parameterId == static_cast<std::uint32_t>(kParamBoundariesIn))
                    collectionKey = input.key;
            // The plan hands its input collection on as its output, so both parameters name the
            // same entity.
            EXPECT_EQ(plan->FindOutputKey(kParamBoundaries), collectionKey);
        }
        ASSERT_EQ(store.GetEntityType(collectionKey), kTypeTessBoundaryCollection);
        CEntityHolderR<CTessBoundaryCollection> collection(&database, collectionKey);
        const std::vector<CEntityKey> members = collection->GetMembers().Elements();
        ASSERT_EQ(members.size(), 1u);
        EXPECT_EQ(store.GetEntityType(members[0]), kTypeToolpathFrag)
            << "a boundary is kept as its frag";
    }
}

TEST(OutlinesArchive, TagsOfTheSessionSendTheBoundaryPoints)
{
    CHostSandbox sandbox;
    // The host works on a copy, so nothing it does to the file can change the fixture that other
    // tests read.
    const std::string copy = sandbox.PathOf("outlines.hba");
    std::filesystem::copy_file(kFixture, copy);
    CRecordingHost host(copy.c_str());
    ASSERT_TRUE(host.Open());
    // Tags count from 1, so tag 1 is the outline at index 0.
    for (std::uint32_t tag = 1; tag <= std::size(kOutlines); ++tag) {
        const SOutline& outline = kOutlines[tag - 1];
        SCOPED_TRACE(outline.label);
        // The host goes on adding to this list; clearing it leaves only the records of the current
        // tag.
        host.records.clear();
        ASSERT_TRUE(host.ReadTag(tag));
        std::vector<std::vector<double>> points;
        // A boundary point record carries three doubles, x, y and z, at byte offsets 0, 8 and 16.
        // Records with other codes are passed over here.
        for (const SHostRecord& record : host.records)
            if (record.code == HostRecord::kBoundaryPoint)
                points.push_back({HostRecord::Read<double>(record.data.data(), 0),
                                  HostRecord::Read<double>(record.data.data(), 8),
                                  HostRecord::Read<double>(record.data.data(), 16)});
        // Exact comparison is possible because the coordinates are small whole numbers, which a
        // double holds without rounding.
        EXPECT_EQ(points, outline.points);
        EXPECT_TRUE(ErrorsOf(host.records).empty());
    }
    // One past the last tag has to be refused.
    EXPECT_FALSE(host.ReadTag(std::size(kOutlines) + 1));
}

/*
 * Runs the STL and RAW writer plans on tiny in-memory databases and checks the bytes, the folder
 * and the log that they leave. The fixture builds its input from the leaves up: triangles go into
 * a tessellation plan, plans into a group, and the group's key becomes the first input of a writer
 * plan, which Run evaluates. A collection is committed before its key is handed to the plan that
 * refers to it. The cases cover the exact layout of both formats, input without facets, a failure
 * halfway through and the order of the surfaces.
 */
#include "Core/EntityTypeNumbers.h"
#include "plans/DataExchange/MeshWriterPlans.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Core/LiveWorkUnit.h"
#include "Database/EntityAttributes.h"
#include "Database/EntityDatabase.h"
#include "Support/LogCapture.h"
#include "Support/ScratchFolder.h"
#include "Support/TestTriangulatedSurfaces.h"
#include "Tessellation/EntityCollection.h"
#include "Tessellation/TessSurfaceCollection.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/Framework/PlanTestSupport.h"
#include "plans/Utility/PlanOfPlans.h"

namespace {
using namespace MeshWriterParam;

const char* const kNoFacets = "There are no facets.  The STL file has not been written";

// Binary mode keeps byte offsets true. A file that can't be opened gives an empty string rather
// than a failure.
std::string WholeFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

class MeshWriterPlansTest : public ::testing::Test
{
protected:
    // Runs ahead of each test body, and so ahead of the first CreateEntity of a plan kind.
    MeshWriterPlansTest() { RegisterTestPlanKinds(); }

    CEntityDatabase& Database() { return m_logged.database; }

    // A right triangle with legs of 1 in the plane z = 0, anticlockwise seen from +Z, so its
    // normal is (0, 0, 1). Triangle(2) has the corners (2, 0, 0), (3, 0, 0) and (2, 1, 0), so dx
    // tells two surfaces apart in the output.
    CEntityKey Triangle(float dx = 0)
    {
        return MakeTriangulatedSurface(Database(), {{dx, 0, 0}, {dx + 1, 0, 0}, {dx, 1, 0}},
                                       {{FacetRunStart(kRunTriangleList, 0), 1, 2}});
    }

    // A plan of the kind whose Tessellations output holds the members.
    CEntityKey TessellationPlan(const std::vector<CEntityKey>& members,
                                std::int32_t kind = kTypeSurfaceTessellationPlan)
    {
        // Starts as kNoEntity and is filled in by the write holder below, whose block ends before
        // the commit.
        CEntityKey collection = kNoEntity;
        {
            CEntityHolderW<CTessSurfaceCollection> surfaces(&Database(), kTypeTessSurfaceCollection,
                                                            collection);
            EntityList keys(false);
            for (const CEntityKey member : members)
                keys.Add(member);
            surfaces->AddKeys(keys);
        }
        Database().GetEntityStore().CommitEntity(collection);
        CEntityKey key = kNoEntity;
        EXPECT_TRUE(Database().CreateEntity(static_cast<std::uint32_t>(kind), key));
        CEntityHolderW<CPlanBase> plan;
        plan.Attach(&Database(), key);
        plan->BindOutput(Tessellations, collection, false, "");
        return key;
    }

    // A plan with no Tessellations output bound, for use as a member that has nothing to give the
    // writers.
    CEntityKey OtherPlan()
    {
        CEntityKey key = kNoEntity;
        EXPECT_TRUE(Database().CreateEntity(kTypeBareTestPlan, key));
        return key;
    }

    // With no members the group still refers to a collection, an empty one, so "no plans" is
    // tested apart from "no input".
    CEntityKey Group(const std::vector<CEntityKey>& members)
    {
        CEntityKey collection = kNoEntity;
        {
            CEntityHolderW<CPlanCollection> plans(&Database(), kTypePlanCollection, collection);
            for (const CEntityKey member : members)
                plans->AddKey(member);
        }
        Database().GetEntityStore().CommitEntity(collection);
        CEntityKey key = kNoEntity;
        EXPECT_TRUE(Database().CreateEntity(kTypePlanOfPlans, key));
        CEntityHolderW<CPlanBase> plan;
        plan.Attach(&Database(), key);
        plan->Inputs().front().key = collection;
        return key;
    }

    // The entities go in by position, as the plan's first input. The path is set within double
    // quotes, as the text of a string parameter.
    CEntityKey Writer(std::int32_t kind, CEntityKey entities, const std::string& path)
    {
        CEntityKey key = kNoEntity;
        EXPECT_TRUE(Database().CreateEntity(static_cast<std::uint32_t>(kind), key));
        CEntityHolderW<CPlanBase> plan;
        plan.Attach(&Database(), key);
        plan->Inputs().front().key = entities;
        plan->FindParameter(FileName)->defaultText = "\"" + path + "\"";
        return key;
    }

    // Makes a new writer plan at each call, so two runs to one path share the file but no plan.
    // Any kind other than RAW goes to the STL evaluator.
    bool Run(std::int32_t kind, CEntityKey entities, const std::string& path)
    {
        const CEntityKey key = Writer(kind, entities, path);
        LiveWorkUnit unit;
        if (kind == kTypeRAWWriterPlan)
            return EvaRAWWriterPlan(Database(), key).Evaluate(&unit);
        return EvaSTLWriterPlan(Database(), key).Evaluate(&unit);
    }

    // A directory iterator gives names in no set order, so a caller may compare the count, or the
    // list when it expects one file.
    std::vector<std::string> FolderFiles()
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_folder.Path()))
            names.push_back(entry.path().filename().string());
        return names;
    }

    // Must be declared before m_thread, which takes the address of this database. Members are
    // destroyed in reverse, so the database outlives the scope that points at it.
    SCapturedLogDatabase m_logged;
    // The writers log on the thread's database, as on the queue's worker.
    CScopedThreadDatabase m_thread{&m_logged.database};
    CScratchFolder m_folder;
};

// Copies the bytes instead of casting the pointer, since an offset in the file needn't be aligned
// for T. The value is read in the host's byte order, and the caller must have checked that offset
// + sizeof(T) lies within the bytes.
template <class T> T At(const std::string& bytes, std::size_t offset)
{
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}
}  // namespace

TEST_F(MeshWriterPlansTest, OneTriangleAsSTLAndRAW)
{
    const CEntityKey plans = Group({TessellationPlan({Triangle()})});
    const std::string stl = m_folder / "part.stl";
    ASSERT_TRUE(Run(kTypeSTLWriterPlan, plans, stl));
    const std::string bytes = WholeFile(stl);
    // A binary STL has an 80 byte header, a 4 byte count and 50 bytes a facet (12 for the normal,
    // 36 for three vertices, 2 for the attribute): 80 + 4 + 50 = 134.
    ASSERT_EQ(bytes.size(), 134u);
    EXPECT_EQ(bytes.compare(0, 33, "Binary STL file written by Kavrel"), 0);
    EXPECT_EQ(At<std::uint32_t>(bytes, 80), 1u);
    // The normal fills bytes 84 to 95 and the first vertex starts at 96, so the second vertex's x
    // is at 108.
    EXPECT_EQ(At<float>(bytes, 84), 0.0f);
    EXPECT_EQ(At<float>(bytes, 88), 0.0f);
    EXPECT_EQ(At<float>(bytes, 92), 1.0f);
    EXPECT_EQ(At<float>(bytes, 96 + 12), 1.0f);  // the second vertex's x

    const std::string raw = m_folder / "part.raw";
    ASSERT_TRUE(Run(kTypeRAWWriterPlan, plans, raw));
    const std::string text = WholeFile(raw);
    // The first line is the surface's name line. Its text isn't checked here, just the nine
    // coordinates after it.
    const std::size_t lineEnd = text.find('\n');
    ASSERT_NE(lineEnd, std::string::npos);
    const std::string numbers = text.substr(lineEnd + 1);
    EXPECT_EQ(numbers, "0.000000000000000 0.000000000000000 0.000000000000000 "
                       "1.000000000000000 0.000000000000000 0.000000000000000 "
                       "0.000000000000000 1.000000000000000 0.000000000000000\n");
    // Two targets and nothing else: neither writer left a temporary file behind.
    EXPECT_EQ(FolderFiles().size(), 2u);
}

TEST_F(MeshWriterPlansTest, PlansWithoutFacetsByKind)
{
    const std::string path = m_folder / "out";
    struct SCase
    {
        std::int32_t kind;
        CEntityKey entities;
        bool answer;
        bool fileMade;
        bool logsNoFacets;
    };
    // A group with a member that has no facets and a group with no member at all are different
    // cases. For the first, RAW makes an empty file and STL logs; for the second, neither does.
    const CEntityKey others = Group({OtherPlan()});
    const CEntityKey empty = Group({});
    const SCase cases[] = {
        {kTypeRAWWriterPlan, others, true, true, false},
        {kTypeSTLWriterPlan, others, false, false, true},
        {kTypeRAWWriterPlan, empty, true, false, false},
        {kTypeSTLWriterPlan, empty, false, false, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.kind);
        // Without this the file made by the first case would still be there when the second
        // expects none.
        std::filesystem::remove(path);
        // The STL case over the empty group expects no message, although an earlier case logged
        // that very text. A line therefore counts just when the log has grown during this run.
        const std::size_t linesBefore = m_logged.window.Texts().size();
        EXPECT_EQ(Run(c.kind, c.entities, path), c.answer);
        EXPECT_EQ(std::filesystem::exists(path), c.fileMade);
        if (c.fileMade) {
            EXPECT_EQ(std::filesystem::file_size(path), 0u);
        }
        const std::vector<std::string> lines = m_logged.window.Texts();
        const bool logged =
            lines.size() > linesBefore && lines.back().find(kNoFacets) != std::string::npos;
        EXPECT_EQ(logged, c.logsNoFacets);
    }
}

TEST_F(MeshWriterPlansTest, AFailureOnALaterSurfaceLeavesTheOldFileAndNoTemporary)
{
    // A plan's key put where a surface is expected. It stands second in the list, so the writer
    // has a good surface before it meets the bad one.
    const CEntityKey notASurface = Group({});
    for (const std::int32_t kind : {kTypeRAWWriterPlan, kTypeSTLWriterPlan}) {
        SCOPED_TRACE(kind);
        const std::string path = m_folder / "part.mesh";
        ASSERT_TRUE(Run(kind, Group({TessellationPlan({Triangle()})}), path));
        const std::string before = WholeFile(path);
        // Triangle(5) differs from the triangle already in the file, so a partly replaced file
        // would show in the comparison.
        EXPECT_ANY_THROW(Run(kind, Group({TessellationPlan({Triangle(5), notASurface})}), path));
        EXPECT_EQ(WholeFile(path), before);
        EXPECT_EQ(FolderFiles(), (std::vector<std::string>{"part.mesh"}));
        std::filesystem::remove(path);
    }
}

TEST_F(MeshWriterPlansTest, RefusesFoldersOutputMayNotGoTo)
{
    const CEntityKey plans = Group({TessellationPlan({Triangle()})});
    for (const std::int32_t kind : {kTypeRAWWriterPlan, kTypeSTLWriterPlan}) {
        SCOPED_TRACE(kind);
        // Files can't be created freely in /proc, whoever runs the test, so the path can't come
        // into being by accident.
        EXPECT_ANY_THROW(Run(kind, plans, "/proc/part.mesh"));
        EXPECT_FALSE(std::filesystem::exists("/proc/part.mesh"));
    }
}

TEST_F(MeshWriterPlansTest, NameLinesFollowTheSurfacesInTheirPlansOrder)
{
    const CEntityKey first = Triangle();
    const CEntityKey second = Triangle(2);
    {
        CEntityAttributesHolderW attributes;
        attributes.Acquire(&Database(), second, true);
        // The tab must come out as a space, as the name line is compared with "Second face" below.
        attributes->SetName("Second\tface");
    }
    const std::string path = m_folder / "part.raw";
    ASSERT_TRUE(Run(kTypeRAWWriterPlan,
                    Group({TessellationPlan({first}), OtherPlan(), TessellationPlan({second})}),
                    path));
    const std::string text = WholeFile(path);
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    // Two surfaces give a name line and a coordinate line each. The plan between them adds none.
    ASSERT_EQ(lines.size(), 4u) << text;
    EXPECT_EQ(lines[2], "Second face");
    // "2." and 15 decimals make 17 characters: the x of the second surface's first vertex.
    EXPECT_EQ(lines[3].substr(0, 17), "2.000000000000000");
}

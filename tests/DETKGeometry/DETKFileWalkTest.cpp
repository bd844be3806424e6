#include <chrono>
#include <future>
#include <thread>

#include "DETKFileFixture.h"
#include "Tessellation/ColorDefinition.h"

namespace {

using namespace detk_test;

class DETKFileWalkTest : public DETKFileTest
{
public:
    // The colour id an entity's colour was made from: the fake gives red
    // ten times the id.
    int ColourIdOf(CEntityKey key)
    {
        CEntityAttributesHolderR attributes;
        attributes.OpenByKey(&db(), key, true);
        const CEntityKey colour = attributes->colours.Elements().at(0);
        if (colour == kNoEntity)
            return 0;
        CEntityHolderR<CColorDefinition> definition(&db(), colour);
        return static_cast<int>(std::lround(definition->Material().diffuse[0] * 255.0f / 10.0f));
    }
    std::int32_t LayerOf(CEntityKey key)
    {
        CEntityAttributesHolderR attributes;
        attributes.OpenByKey(&db(), key, true);
        return attributes->level;
    }
    std::int32_t BlankedOf(CEntityKey key)
    {
        CEntityHolderR<CDETKLine> line(&db(), key);
        return line->blankedStatus;
    }
    SDetkLine* ColouredLine(std::int32_t colour, std::int32_t layer, std::int32_t blanked)
    {
        SDetkLine* line = Line({0, 0, 0}, {5, 0, 0}, colour);
        line->info.layer = layer;
        line->info.blankedStatus = blanked;
        return line;
    }
    SDetkSewnGroup* Group(std::vector<std::int32_t> indices, std::int32_t count)
    {
        auto* group = m_pool.New<SDetkSewnGroup>();
        group->indices = std::move(indices);
        group->count = count;
        return group;
    }
};

// Members of a sewn group are routed one by one, shown and layered as the
// group; they are read through the group only, and every record goes back.
TEST_F(DETKFileWalkTest, SewnGroupMembersTakeTheGroupsBlankingAndLayer)
{
    for (const std::int32_t typeCode : {13, 7}) {
        SCOPED_TRACE(typeCode);
        m_library = CFakeLibrary();
        SDetkSewnGroup* group = Group({2, 3, 4}, 3);
        group->info.blankedStatus = 1;
        group->info.layer = 9;
        SEntry unreadable = {detk::kLine, 1, 5, ColouredLine(3, 2, 0)};
        m_library.models = {Model({{detk::kSewnGroup, typeCode, 0, group},
                                   {detk::kLine, 1, 0, ColouredLine(3, 2, 0)},
                                   {detk::kLine, 1, 0, ColouredLine(4, 0, 1)},
                                   unreadable})};
        m_library.sewed = {0};
        m_library.dependent = {1, 2, 3};
        m_geometry.Clear();
        ASSERT_TRUE(Read());
        ASSERT_EQ(m_geometry.Size(), 2u) << "the unreadable member is passed over";
        for (const CEntityKey key : m_geometry.Elements()) {
            EXPECT_EQ(BlankedOf(key), 1);
            EXPECT_EQ(LayerOf(key), 9);
        }
        EXPECT_EQ(ColourIdOf(m_geometry.Elements()[0]), 3) << "members keep their colour";
        EXPECT_EQ(ColourIdOf(m_geometry.Elements()[1]), 4);
        EXPECT_EQ(m_library.freed, 4) << "three members and the group";
        EXPECT_EQ(m_library.solidsFreed, 0);
    }
}

// A solid's faces reach the routing face by face: the solid's colour for a
// face replaces the face's own, every face is shown, on the solid's layer.
TEST_F(DETKFileWalkTest, SolidFacesTakeTheSolidsColourAndLayer)
{
    auto* solidRecord = m_pool.New<SDetkRecord>(detk::kSewnGroup);
    m_library.models = {Model({{detk::kSewnGroup, 5, 0, solidRecord},
                               {detk::kCurveBoundedSurface, 1, 0, Face(7)},
                               {detk::kLine, 1, 0, ColouredLine(7, 2, 1)},
                               {detk::kLine, 1, 3, ColouredLine(7, 2, 1)},
                               {detk::kLine, 1, 0, ColouredLine(8, 2, 1)}})};
    CFakeLibrary::SSolid solid;
    solid.info.layer = 6;
    solid.faces = {{2, 3, 4}, {5}};
    solid.colours = {{5, 0, 5}};
    m_library.solids[1] = solid;
    m_library.sewed = {0};
    m_library.dependent = {1, 2, 3, 4};
    ASSERT_TRUE(Read());
    EXPECT_EQ(m_library.solidsFreed, 1);
    EXPECT_EQ(m_library.freed, 7)
        << "the solid's record, its four faces and the bounded face's two boundaries";

    CEntityKey bounded = kNoEntity;
    std::vector<CEntityKey> lines;
    for (const CEntityKey key : m_geometry.Elements()) {
        if (Type(key) == kTypeDETKCurveBoundedSurface)
            bounded = key;
        // The face's own boundary lines have no information of their own.
        CEntityAttributesHolderR attributes;
        attributes.OpenByKey(&db(), key, true);
        if (Type(key) == kTypeDETKLine && attributes->level == 6)
            lines.push_back(key);
    }
    ASSERT_NE(bounded, kNoEntity);
    EXPECT_EQ(ColourIdOf(bounded), 5) << "the solid's colour wins";
    EXPECT_EQ(LayerOf(bounded), 6);
    ASSERT_EQ(lines.size(), 2u) << "the face that cannot be read is skipped";
    EXPECT_EQ(ColourIdOf(lines[0]), 7) << "no solid colour: the face keeps its own";
    EXPECT_EQ(ColourIdOf(lines[1]), 8);
    for (const CEntityKey key : lines)
        EXPECT_EQ(BlankedOf(key), 0);
    EXPECT_NEAR(TrimmedArea(bounded, true), 1200, 1);
}

// A sewn entity that is no group and whose solid cannot be read makes
// nothing; its record still goes back.
TEST_F(DETKFileWalkTest, ASewnEntityWithoutASolidMakesNothing)
{
    m_library.models = {
        Model({{detk::kSewnGroup, 5, 0, m_pool.New<SDetkRecord>(detk::kSewnGroup)}, LineEntry()})};
    m_library.sewed = {0};
    ASSERT_TRUE(Read());
    EXPECT_EQ(m_geometry.Size(), 1u);
    EXPECT_EQ(m_library.freed, 2);
    EXPECT_EQ(m_library.solidsFreed, 0);
}

// The group's count is checked against its list before a member is read: a
// damaged group fails the read and leaves nothing of the model.
TEST_F(DETKFileWalkTest, ASewnGroupWhoseCountDoesNotFitItsListFailsTheRead)
{
    struct SCase
    {
        const char* name;
        std::int32_t count;
        bool isGroup;
    };
    const SCase cases[] = {
        {"count beyond its list", 3, true},
        {"huge count", 0x7fffffff, true},
        {"negative count", -1, true},
        {"not a group record", 1, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_library = CFakeLibrary();
        const SDetkRecord* record = c.isGroup
                                        ? static_cast<const SDetkRecord*>(Group({2, 2}, c.count))
                                        : m_pool.New<SDetkLine>();
        m_library.models = {Model({LineEntry(), {detk::kSewnGroup, 13, 0, record}})};
        m_library.sewed = {1};
        m_geometry.Clear();
        bool ok = true;
        const std::string raised = FailureText([&] { ok = Read(); });
        EXPECT_TRUE(!ok || !raised.empty());
        EXPECT_TRUE(m_reader->Made().empty());
        EXPECT_TRUE(m_geometry.IsEmpty());
        EXPECT_TRUE(LogHas("Damaged Catia record of kind 999"));
        EXPECT_EQ(m_library.freed, 2) << "no member was read";
        EXPECT_EQ(m_library.ended, 1);
    }
}

// Top-level curve and surface records go through their dispatchers.
TEST_F(DETKFileWalkTest, TopLevelCurveAndSurfaceRecordsAreRouted)
{
    auto* curve = m_pool.New<SDetkCurveReference>();
    curve->select = *Select(detk::kLine, Line({0, 0, 0}, {3, 4, 0}, 2));
    auto* surface = m_pool.New<SDetkSurfaceReference>();
    surface->select = *Select(detk::kBSplineSurfaceWithKnots, Patch());
    auto* empty = m_pool.New<SDetkCurveReference>();
    m_library.models = {Model({{detk::kCurve, 1, 0, curve},
                               {detk::kSurface, 1, 0, surface},
                               {detk::kCurve, 1, 0, empty}})};
    ASSERT_TRUE(Read());
    ASSERT_EQ(m_geometry.Size(), 2u);
    EXPECT_EQ(Type(m_geometry.Elements()[0]), kTypeDETKLine);
    EXPECT_EQ(ColourIdOf(m_geometry.Elements()[0]), 2);
    EXPECT_EQ(Type(m_geometry.Elements()[1]), kTypeDETKBSplineSurfaceWithKnots);
    EXPECT_EQ(m_library.freed, 3);
}

// The warning for an entity the library cannot read names it from its
// information block, also when no record came with the answer.
TEST_F(DETKFileWalkTest, AnUnreadableEntityIsNamedFromItsBlock)
{
    m_library.models = {Model({{detk::kLine, 4, 3, nullptr}, LineEntry()})};
    SDetkInfo info;
    info.name = "bracket";
    m_library.infos[1] = info;
    ASSERT_TRUE(Read());
    EXPECT_TRUE(LogHas("Unable to read geometry for Catia entity number 1 type 4 bracket"));
    EXPECT_EQ(m_geometry.Size(), 1u);
}

// The library reads with the options the reader relies on.
TEST_F(DETKFileWalkTest, TheLibraryReadsWithTheReadersOptions)
{
    m_library.models = {Model({LineEntry()})};
    ASSERT_TRUE(Read());
    EXPECT_EQ(m_library.config,
              (std::map<std::string, std::int32_t>{{"close", 1}, {"uniform", 0}, {"polyline", 1}}));
    m_library.config.clear();
    m_library.parts["/m/part.CATPart"] = {{0, Shell({}), nullptr, ""}};
    ASSERT_TRUE(ReadV5("/m/part.CATPart"));
    EXPECT_EQ(m_library.config,
              (std::map<std::string, std::int32_t>{{"nurbs", 1}, {"topology", 2}}));
}

// While the chooser is open the reader's lock is free: another load on
// another thread runs to its end.
TEST_F(DETKFileWalkTest, TheChooserIsAskedWithTheLockReleased)
{
    m_library.models = {Model({LineEntry()}), Model({LineEntry()})};
    bool otherFinished = false;
    const auto chooser = [&](const std::vector<std::string>& names) {
        EXPECT_EQ(names, (std::vector<std::string>{"model1", "model2"}));
        auto done = std::make_shared<std::promise<void>>();
        std::future<void> finished = done->get_future();
        // Detached: were the lock held, the waiting thread must not keep the
        // test from ending.
        std::thread([done] {
            SCapturedLogDatabase log;
            CFakeLibrary other;
            other.parts["/m/other.CATPart"] = {};
            CCATIAv5File file(other, "/m/other.CATPart");
            EntityList keys;
            file.Read(log.database, &keys, nullptr);
            done->set_value();
        }).detach();
        otherFinished = finished.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
        return std::optional<std::vector<std::int32_t>>(std::vector<std::int32_t>{1});
    };
    ASSERT_TRUE(Read(false, chooser));
    EXPECT_TRUE(otherFinished);
    EXPECT_EQ(m_library.opened, (std::vector<std::int32_t>{2}));
}

// The wires of a part reach the curve converter in the part's placement, one
// curve at a time; only rational B-splines with knots become entities, and
// every record read goes back.
TEST_F(DETKFileWalkTest, V5WiresAreReadInThePartsPlacement)
{
    SDetkTransform shift;
    shift.m[0][3] = 10;
    SDetkTransform turn;
    turn.m[0][0] = turn.m[1][1] = 0;
    turn.m[0][1] = -1;
    turn.m[1][0] = 1;
    m_library.assemblyKind = 0;
    m_library.rootMatrix = shift;
    SDetkChild child;
    child.path = "wires.CATPart";
    child.matrix = turn;
    m_library.products["/m/top.CATProduct"] = {child};
    auto* wrongKind = m_pool.New<SDetkBSplineCurve>();
    const SDetkSelect* a = UVLine({0, 0, 0}, {1, 0, 0});
    const SDetkSelect* b = UVLine({1, 0, 0}, {1, 1, 0});
    const SDetkSelect* c = Select(detk::kBSplineCurveWithKnots, wrongKind);
    m_library.parts["/m/wires.CATPart"] = {};
    m_library.wires["/m/wires.CATPart"] = {{a, nullptr, b}, {c}, {}};
    ASSERT_TRUE(ReadV5("/m/top.CATProduct"));
    EXPECT_EQ(CountV5(kTypeDETKRationalBSplineCurveWithKnots), 2);
    EXPECT_EQ(m_geometry.Size(), 2u);
    ASSERT_EQ(m_library.placements.size(), 3u) << "each curve read is moved";
    const SDetkTransform expected = shift * turn;
    for (const SDetkTransform& placed : m_library.placements)
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 4; ++j)
                EXPECT_DOUBLE_EQ(placed.m[i][j], expected.m[i][j]);
    EXPECT_EQ(m_library.freed, 3);
}

}  // namespace

/*
 * Exercises the reading of Catia v4 models and v5 parts and products against a fake library whose
 * records, answers and failures the tests script beforehand. A test fills m_library, calls Read or
 * ReadV5, and then compares three results: the entities in the store and in m_geometry, the lines
 * in the log, and the fake's own counters of what was opened, freed and ended. Because the fake
 * and its counters belong to the fixture and outlive a single read, tests that read several times
 * reset what they are about to check. The last test needs no library at all: it fills header
 * records directly and checks the property rows made from them.
 */
#include <algorithm>

#include "DETKFileFixture.h"

namespace {

using namespace detk_test;
using detk_test::DETKFileTest;

TEST_F(DETKFileTest, V4CurveBoundedSurfaceBecomesAFaceThatTriangulatesOnItsSurface)
{
    auto* point = m_pool.New<SDetkBarePoint>();
    (void)point;
    m_library.models = {Model({LineEntry(), {detk::kCurveBoundedSurface, 1, 0, Face(7)}})};
    ASSERT_TRUE(Read());

    // The line, the face, its basis, two boundaries, 8 segments, 8 curves.
    EXPECT_EQ(m_geometry.Size(), 21u);
    std::map<std::int32_t, int> types;
    // Starts as no entity so that the loop below has to find the face; the type counts confirm
    // that exactly one key could have matched.
    CEntityKey face = kNoEntity;
    for (const CEntityKey key : m_geometry.Elements()) {
        ++types[Type(key)];
        if (Type(key) == 2001)
            face = key;
    }
    // Eight of the nine are the curves under the boundary segments, and the ninth comes from the
    // separate line entry.
    EXPECT_EQ(types[2014], 9);
    EXPECT_EQ(types[2001], 1);
    EXPECT_EQ(types[2076], 1);
    EXPECT_EQ(types[kTypeDETKOuterBoundaryCurve], 1);
    EXPECT_EQ(types[kTypeDETKBoundaryCurve], 1);
    EXPECT_EQ(types[kTypeDETKCompositeCurveSegment], 8);
    EXPECT_EQ(types[kTypeColorDefinition], 0);
    // Counted in the whole store, unlike the count of zero above, which looks only at the geometry
    // list. The line and the face share the one definition.
    EXPECT_EQ(Count(kTypeColorDefinition), 1) << "one colour per colour id";
    EXPECT_EQ(Count(2005), 0) << "bare points make no entity";
    const EntityList colours = db().GetEntityStore().GetKeysOfType(kTypeColorDefinition);
    for (const CEntityKey key : colours.Elements()) {
        CEntityAttributesHolderR attributes;
        attributes.OpenByKey(&db(), key, true);
        EXPECT_EQ(attributes->name, "IGES Custom Color");
    }
    {
        CEntityHolderR<CDETKCurveBoundedSurface> bounded(&db(), face);
        EXPECT_EQ(bounded->boundaryCount, 2);
        // Has to stop the test on failure, since the next check indexes the list.
        ASSERT_EQ(bounded->boundaries.size(), 2u);
        EXPECT_EQ(Type(bounded->boundaries[0]), kTypeDETKOuterBoundaryCurve);
        CEntityAttributesHolderR attributes;
        attributes.OpenByKey(&db(), face, true);
        EXPECT_EQ(attributes->name, "pocket floor");
    }

    const double area = TrimmedArea(face, true);
    // The inner boundary must be cut out: 1600 inside the outer boundary less 400 for the hole
    // gives 1200. A reader that lost the hole would give about 1600, far outside the tolerance of
    // 1.
    EXPECT_NEAR(area, 1600 - 400, 1);
}

// Runs one read per row of the table, from the library's answer about its model list through to
// the models opened. An empty file is a successful read of nothing, while a damaged one is a
// failure.
TEST_F(DETKFileTest, ModelListsDecideWhatIsRead)
{
    struct SCase
    {
        const char* name;
        std::int32_t listAnswer;
        int models;
        bool loadAll;
        bool ok;
        // Model numbers count from 1 here, whereas the chooser answers with rows that count from
        // 0, so rows 0 and 2 mean models 1 and 3.
        std::vector<std::int32_t> opened;
        const char* logged;
        // Empty by default, which lets the first rows of the table leave it out and so stand for a
        // read with nobody to ask.
        CCATIAFile::ModelChooser chooser = {};
    };
    using Rows = std::optional<std::vector<std::int32_t>>;
    // With several models and no chooser, only the first is read and the others are named in the
    // log. A chooser that returns no value and one that returns an empty list both open nothing,
    // and both count as success.
    const SCase cases[] = {
        {"no models", -1, 0, false, true, {}, "Catia file contains no models"},
        {"damaged", -2, 0, false, false, {}, "Catia file is incomplete"},
        {"one model", 0, 1, false, true, {1}, nullptr},
        {"all models", 0, 3, true, true, {1, 2, 3}, nullptr},
        {"unattended: the first of several", 0, 3, false, true, {1}, "not read: model2, model3"},
        {"rows 0 and 2 chosen",
         0,
         3,
         false,
         true,
         {1, 3},
         nullptr,
         [](const std::vector<std::string>& names) {
             EXPECT_EQ(names.size(), 3u);
             return Rows(std::vector<std::int32_t>{0, 2});
         }},
        {"Cancel",
         0,
         3,
         false,
         true,
         {},
         nullptr,
         [](const std::vector<std::string>&) { return Rows(); }},
        {"no row",
         0,
         3,
         false,
         true,
         {},
         nullptr,
         [](const std::vector<std::string>&) { return Rows(std::vector<std::int32_t>{}); }},
        {"one model asks no question",
         0,
         1,
         false,
         true,
         {1},
         nullptr,
         [](const std::vector<std::string>&) -> Rows {
             // Being called at all is the failure: with a single model there is nothing to choose,
             // so the returned value does not matter.
             ADD_FAILURE() << "asked";
             return {};
         }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fake clears the opened and ended records of the previous row, which would
        // otherwise add up across rows.
        m_library = CFakeLibrary();
        m_library.listAnswer = c.listAnswer;
        // One line per model makes the number of entities equal to the number of models read,
        // which the size check below relies on.
        for (int i = 0; i < c.models; ++i)
            m_library.models.push_back(Model({LineEntry()}));
        m_geometry.Clear();
        EXPECT_EQ(Read(c.loadAll, c.chooser), c.ok);
        EXPECT_EQ(m_library.opened, c.opened);
        // Opening and ending must pair up, so three models opened means three ended, and none
        // opened means none ended.
        EXPECT_EQ(m_library.ended, static_cast<int>(c.opened.size()));
        EXPECT_EQ(m_geometry.Size(), c.ok ? c.opened.size() : 0u);
        if (c.logged) {
            EXPECT_TRUE(LogHas(c.logged));
        }
    }
}

TEST_F(DETKFileTest, TheLibraryLogsToAFreshTemporaryFileThatGoesAfterTheRead)
{
    m_library.models = {Model({LineEntry()}), Model({LineEntry()})};
    ASSERT_TRUE(Read(true));
    m_library.parts["/m/part.CATPart"] = {};
    ASSERT_TRUE(ReadV5("/m/part.CATPart"));
    // Two paths come from the two v4 models and the third from the v5 part, so a log file belongs
    // to one model or part and not to the whole run.
    ASSERT_EQ(m_library.logPaths.size(), 3u);
    const std::string temporary = std::filesystem::temp_directory_path().string();
    for (const std::string& path : m_library.logPaths) {
        // rfind with position 0 can match only at the start of the string, so this tests that the
        // path begins with the temporary directory.
        EXPECT_EQ(path.rfind(temporary, 0), 0u) << path;
        EXPECT_FALSE(std::filesystem::exists(path)) << path;
    }
    EXPECT_NE(m_library.logPaths[0], m_library.logPaths[1]);
}

// The first model is read in full before the second fails to start, so the reader has to take back
// entities it has already stored.
TEST_F(DETKFileTest, AFailingLaterModelLeavesNothingOfTheEarlierOnes)
{
    m_library.models = {Model({LineEntry()}), Model({LineEntry()})};
    m_library.models[1].initFails = true;
    EXPECT_FALSE(Read(true));
    m_made = m_reader->Made();
    EXPECT_TRUE(m_made.empty());
    EXPECT_TRUE(m_geometry.IsEmpty());
    // Asked of the store itself, not of the reader's own list.
    for (const std::int32_t type : {2014, kTypeColorDefinition})
        EXPECT_TRUE(db().GetEntityStore().GetKeysOfType(type).IsEmpty()) << type;
    // The model that failed to start is ended too, not only the one that was read.
    EXPECT_EQ(m_library.ended, 2);
}

// Header values are overwritten by the later model, not collected: a file with several models
// shows one originating system.
TEST_F(DETKFileTest, TwoModelsLeaveTheSecondOnesHeaderInTheRows)
{
    m_library.models = {Model({LineEntry()}), Model({LineEntry()})};
    m_library.models[0].header.originatingSystem = "first system";
    m_library.models[1].header.originatingSystem = "second system";
    ASSERT_TRUE(Read(true));
    std::vector<std::string> values;
    for (const auto& row : m_reader->Properties().Rows())
        values.push_back(row.second);
    EXPECT_NE(std::find(values.begin(), values.end(), "second system"), values.end());
    EXPECT_EQ(std::find(values.begin(), values.end(), "first system"), values.end());
}

TEST_F(DETKFileTest, UnreadableAndSkippedEntitiesLeaveTheWalkGoing)
{
    // This entry gets a failing answer from the library and is reported in the log; the entries in
    // the loop below are readable but of kinds that make no entity.
    SEntry unreadable = LineEntry();
    unreadable.answer = 3;
    unreadable.typeCode = 4;
    std::vector<SEntry> entries = {unreadable};
    for (const std::int32_t code : {9, 15, 29, 31, 36, 40, 80, 120}) {
        SEntry skipped = LineEntry();
        skipped.typeCode = code;
        entries.push_back(skipped);
    }
    entries.push_back(LineEntry());
    m_library.models = {Model(entries)};
    ASSERT_TRUE(Read());
    // Only the plain line at the end makes an entity, which also proves that the walk got past
    // everything before it.
    EXPECT_EQ(m_geometry.Size(), 1u);
    EXPECT_TRUE(LogHas("Unable to read geometry for Catia entity number 1 type 4"));
    // One unreadable, eight skipped and one converted record make ten, so release must not depend
    // on whether a record was used.
    EXPECT_EQ(m_library.freed, 10) << "every record read is released";
}

// Both segments point at the same spline record, and the reader makes one entity per reference
// instead of sharing one.
TEST_F(DETKFileTest, ARecordMetTwiceBecomesTwoEntitiesAndAQuasiUniformCurveStaysOne)
{
    auto* spline = m_pool.New<SDetkBSplineCurve>();
    spline->kind = detk::kQuasiUniformCurve;
    // Degree 1 with two control points has degree + 1 points, the same count as a Bezier curve, so
    // the record's kind has to decide the entity type and not its shape.
    spline->degree = 1;
    spline->controlPointCount = 2;
    spline->controlPoints = {Bare(0, 0), Bare(1, 0)};
    auto* composite = m_pool.New<SDetkCompositeCurve>();
    for (int i = 0; i < 2; ++i) {
        auto* segment = m_pool.New<SDetkCompositeCurveSegment>();
        segment->parentCurve = Select(detk::kQuasiUniformCurve, spline);
        composite->segments.push_back(segment);
    }
    composite->segmentCount = 2;
    m_library.models = {Model({{detk::kCompositeCurve, 1, 0, composite}})};
    ASSERT_TRUE(Read());
    EXPECT_EQ(Count(2013), 2);
    EXPECT_EQ(Count(2058), 0) << "not a Bezier curve";
}

// Each row places a good line before the bad entry, so there is already an entity to undo when the
// failure comes.
TEST_F(DETKFileTest, HostileRecordsFailTheReadAndLeaveNothing)
{
    struct SCase
    {
        const char* name;
        // Takes the fixture as a parameter because the lambdas capture nothing, yet their records
        // must come from its pool and stay alive during the read.
        std::function<SEntry(DETKFileTest&)> entry;
        const char* logged;
    };
    const SCase cases[] = {
        {"count beyond its list",
         [](DETKFileTest& t) {
             auto* spline = t.m_pool.New<SDetkBSplineCurve>();
             // The count claims a million points while the list holds one. The reader has to
             // compare the two before it walks the list, or it would run past the end.
             spline->controlPointCount = 1000000;
             spline->controlPoints = {t.Bare(0, 0)};
             auto* segment = t.m_pool.New<SDetkCompositeCurveSegment>();
             segment->parentCurve = t.Select(detk::kBSplineCurveWithKnots, spline);
             auto* composite = t.m_pool.New<SDetkCompositeCurve>();
             composite->segments = {segment};
             composite->segmentCount = 1;
             return SEntry{detk::kCompositeCurve, 1, 0, composite};
         },
         "Damaged Catia record of kind 124"},
        {"negative count",
         [](DETKFileTest& t) {
             auto* composite = t.m_pool.New<SDetkCompositeCurve>();
             composite->segmentCount = -3;
             return SEntry{detk::kCompositeCurve, 1, 0, composite};
         },
         "Damaged Catia record of kind 160"},
        {"refers to itself",
         [](DETKFileTest& t) {
             auto* composite = t.m_pool.New<SDetkCompositeCurve>();
             auto* segment = t.m_pool.New<SDetkCompositeCurveSegment>();
             // The composite's only segment leads back to the composite, so following parents
             // without remembering the open ones would never end.
             segment->parentCurve = t.Select(detk::kCompositeCurve, composite);
             composite->segments = {segment};
             composite->segmentCount = 1;
             return SEntry{detk::kCompositeCurve, 1, 0, composite};
         },
         "refers to itself"},
        {"wrong record for its kind",
         [](DETKFileTest& t) {
             auto* segment = t.m_pool.New<SDetkCompositeCurveSegment>();
             // The kind says circle but the record is a line's. Reading it as a circle would
             // interpret the wrong fields, so the record has to be checked against its kind first.
             segment->parentCurve = t.Select(detk::kCircle, t.Line({0, 0, 0}, {1, 0, 0}));
             auto* composite = t.m_pool.New<SDetkCompositeCurve>();
             composite->segments = {segment};
             composite->segmentCount = 1;
             return SEntry{detk::kCompositeCurve, 1, 0, composite};
         },
         "Damaged Catia record of kind 111"},
        {"library exception",
         [](DETKFileTest&) {
             return SEntry{0, 1, 0, nullptr, true};
         },
         "NULL Pointer"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_library = CFakeLibrary();
        m_library.models = {Model({LineEntry(), c.entry(*this)})};
        m_geometry.Clear();
        // Stays true if Read raises instead of returning, which is why the check below accepts
        // either a false result or a raised text as the failure.
        bool ok = true;
        const std::string raised = FailureText([&] { ok = Read(); });
        EXPECT_TRUE(!ok || !raised.empty());
        EXPECT_TRUE(m_reader->Made().empty());
        EXPECT_TRUE(m_geometry.IsEmpty());
        EXPECT_TRUE(LogHas(c.logged));
        // The model is ended once even when the read breaks off in the middle.
        EXPECT_EQ(m_library.ended, 1);
    }
}

// Follows one trimmed ellipse from composite to segment to trimmed curve to basis, with one trim
// given as a point and the other as a parameter.
TEST_F(DETKFileTest, TrimmedConicsKeepTheirTrimsAsTheyCome)
{
    auto* placement = m_pool.New<SDetkAxisPlacement3D>();
    placement->location = Bare(1, 2, 3);
    auto* ellipse = m_pool.New<SDetkConic>(detk::kEllipse);
    ellipse->placement = Select(detk::kAxisPlacement3D, placement);
    ellipse->first = 4;
    ellipse->second = 2;
    auto* trimmed = m_pool.New<SDetkTrimmedCurve>();
    trimmed->basisCurve = Select(detk::kEllipse, ellipse);
    // The point lies on the ellipse: the centre's x of 1 plus the first semi-axis of 4 gives 5.
    trimmed->trim1 = {detk::kPointTrim, Bare(5, 2, 3), 0};
    trimmed->trim2 = {detk::kParameterTrim, nullptr, 90};
    trimmed->senseAgreement = 0;
    auto* segment = m_pool.New<SDetkCompositeCurveSegment>();
    segment->parentCurve = Select(detk::kTrimmedCurve, trimmed);
    auto* composite = m_pool.New<SDetkCompositeCurve>();
    composite->segments = {segment};
    composite->segmentCount = 1;
    m_library.models = {Model({{detk::kCompositeCurve, 1, 0, composite}})};
    ASSERT_TRUE(Read());
    CEntityKey key = kNoEntity;
    // The trimmed curve is nested under the composite's segment, so it is looked up among
    // everything the reader made.
    for (const CEntityKey k : m_reader->Made())
        if (Type(k) == 2018)
            key = k;
    CEntityHolderR<CDETKTrimmedCurve> curve(&db(), key);
    EXPECT_TRUE(curve->trim1.isPoint);
    // The half of a trim that was not given holds -1: the parameter for a point trim, and the
    // point's coordinates for a parameter trim.
    EXPECT_EQ(curve->trim1.parameter, -1.0);
    EXPECT_EQ(curve->trim1.point.x, 5);
    EXPECT_FALSE(curve->trim2.isPoint);
    // The parameter passes through unconverted; 90 in the record is still 90 in the entity.
    EXPECT_EQ(curve->trim2.parameter, 90);
    EXPECT_EQ(curve->trim2.point.z, -1);
    EXPECT_FALSE(curve->senseAgreement);
    CEntityHolderR<CDETKEllipse> conic(&db(), curve->basisCurve);
    EXPECT_EQ(conic->semiAxis1, 4);
    EXPECT_EQ(conic->semiAxis2, 2);
    EXPECT_EQ(Type(conic->position), 2025);
}

// The composite survives without its unsupported segment curve, and the read goes on to the next
// entry.
TEST_F(DETKFileTest, AnOffsetCurveIsLeftOutWithAWarning)
{
    auto* segment = m_pool.New<SDetkCompositeCurveSegment>();
    // The record behind this kind is an ordinary line, yet no line entity comes of it: the count
    // of 2014 below is 1, from the separate entry alone.
    segment->parentCurve = Select(detk::kOffsetCurve3D, Line({0, 0, 0}, {1, 0, 0}));
    auto* composite = m_pool.New<SDetkCompositeCurve>();
    composite->segments = {segment};
    composite->segmentCount = 1;
    m_library.models = {Model({{detk::kCompositeCurve, 1, 0, composite}, LineEntry()})};
    ASSERT_TRUE(Read());
    EXPECT_TRUE(LogHas("3D offset curve"));
    EXPECT_EQ(Count(kTypeDETKCompositeCurve), 1);
    EXPECT_EQ(Count(2014), 1);
}

TEST_F(DETKFileTest, V5PartFacesTriangulateAndCarryTheirLoopsAndSenses)
{
    // The second face has no entity number and gives one side of its outer loop a reversed sense,
    // to show that senses are carried over in order.
    m_library.parts["/m/part.CATPart"] = {
        {0, Shell({V5Face(42), V5Face(-1, {1, 0, 1, 1})}), nullptr, ""}};
    ASSERT_TRUE(ReadV5("/m/part.CATPart"));
    ASSERT_EQ(CountV5(kTypeDETKGenericFace), 2);
    const CEntityKey face = FirstV5(kTypeDETKGenericFace);
    EXPECT_EQ(NameOf(face), "42") << "named after its entity number";
    EXPECT_NEAR(TrimmedArea(face, true), 1600 - 400, 1);
    std::vector<std::int32_t> senses;
    {
        // The face is the last entity made, after the curves and loops it refers to, so back()
        // yields the second face.
        CEntityHolderR<CDETKGenericFace> generic(&db(), m_v5->Made().back());
        ASSERT_EQ(generic->bounds.size(), 2u);
        EXPECT_EQ(Type(generic->bounds[1]), kTypeDETKBoundaryCurve);
        // The outer loop comes first in bounds whatever its place in the record; the fixture's
        // faces hold it at index 1.
        CEntityHolderR<CDETKOuterBoundaryCurve> outer(&db(), generic->bounds[0]);
        for (const CEntityKey segment : outer->segments)
            senses.push_back(CEntityHolderR<CDETKCompositeCurveSegment>(&db(), segment)->sameSense);
    }
    EXPECT_EQ(senses, (std::vector<std::int32_t>{1, 0, 1, 1}));
    EXPECT_EQ(NameOf(m_v5->Made().back()), "") << "entity number -1 leaves it unnamed";
    EXPECT_EQ(m_library.placements.size(), 2u) << "each face's surface is placed";
}

TEST_F(DETKFileTest, V5VersionsAreWarnedAboutButRead)
{
    // The warning starts just outside 7 to 19: 6 and 20 are reported, 7 and 19 are not. Version 0
    // lies below that range but gives no warning.
    const struct
    {
        std::int32_t version;
        bool warned;
    } cases[] = {{20, true}, {0, false}, {7, false}, {19, false}, {6, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        m_library = CFakeLibrary();
        m_library.version = c.version;
        m_library.parts["/m/part.CATPart"] = {{0, Shell({V5Face(1)}), nullptr, ""}};
        // Marks the end of the log before the read, so that a warning left by an earlier row is
        // not taken for one from this row.
        const std::size_t before = LogTexts().size();
        ASSERT_TRUE(ReadV5("/m/part.CATPart"));
        const auto lines = LogTexts();
        bool warned = false;
        for (std::size_t i = before; i < lines.size(); ++i)
            warned |= lines[i].find("The version of the Catia v5 file is not supported : "
                                    "/m/part.CATPart") != std::string::npos;
        EXPECT_EQ(warned, c.warned);
        EXPECT_EQ(CountV5(kTypeDETKGenericFace), 1);
    }
}

TEST_F(DETKFileTest, AV5LibraryExceptionFailsTheReadAndErasesWhatItMade)
{
    m_library.parts["/m/part.CATPart"] = {{0, Shell({V5Face(1)}), nullptr, ""},
                                          {0, Shell({V5Face(2)}), nullptr, ""}};
    // Shell indexes count from 0, so the first shell is read completely and the exception comes
    // from the second.
    m_library.throwingShells = {1};
    EXPECT_FALSE(ReadV5("/m/part.CATPart"));
    EXPECT_TRUE(LogHas("shell read failed inside the library"));
    EXPECT_TRUE(m_v5->Made().empty());
    EXPECT_TRUE(db().GetEntityStore().GetKeysOfType(kTypeDETKGenericFace).IsEmpty())
        << "the first shell's face is erased with the rest";
    EXPECT_TRUE(m_geometry.IsEmpty());
    EXPECT_EQ(m_library.ended, 1) << "the library's read is ended all the same";
}

TEST_F(DETKFileTest, V5ShellsOfEveryForm)
{
    auto* axis = m_pool.New<SDetkTransformationOperator3D>();
    auto* broken = V5Face(5);
    broken->initFails = true;
    auto* noOuter = V5Face(6);
    // Clearing the flag on the one outer loop leaves a face with only inner loops. The cast is
    // needed because the record holds its loops as pointers to const.
    const_cast<SDetkLoop*>(noOuter->loops[1])->isOuter = false;
    // Of these rows, the first makes a placement, the next two make nothing, and the last loses
    // two of its four faces, which leaves faces 3 and 4.
    m_library.parts["/m/part.CATPart"] = {
        {1, nullptr, axis, "datum"},
        {2, Shell({V5Face(1)}), nullptr, ""},
        {0, Shell({V5Face(2)}, 1), nullptr, ""},
        {0, Shell({broken, V5Face(3), noOuter, V5Face(4)}), nullptr, ""},
    };
    ASSERT_TRUE(ReadV5("/m/part.CATPart"));
    EXPECT_EQ(CountV5(kTypeDETKCartesianTransformationOperator3D), 1);
    EXPECT_EQ(NameOf(FirstV5(kTypeDETKCartesianTransformationOperator3D)), "datum");
    EXPECT_EQ(CountV5(kTypeDETKGenericFace), 2) << "blanked and infinite shells make nothing";
    EXPECT_EQ(m_library.freed, 1) << "the placement record is released";
    int dropped = 0;
    for (const std::string& line : LogTexts())
        dropped += line.find("could not be read") != std::string::npos;
    EXPECT_EQ(dropped, 2) << "each bad face costs that face only";
}

// Reads a product tree in which only one part is loadable, placed twice; the other children are
// there to be refused, skipped or descended into.
TEST_F(DETKFileTest, V5ProductsReadTheirChildrenInPlace)
{
    SDetkTransform quarterTurn;  // about z
    quarterTurn.m[0][0] = 0;
    quarterTurn.m[0][1] = -1;
    quarterTurn.m[1][0] = 1;
    quarterTurn.m[1][1] = 0;
    SDetkTransform shift;
    shift.m[0][3] = 1;
    m_library.assemblyKind = 0;
    m_library.rootMatrix = quarterTurn;
    SDetkChild part{2, "sub/a.catpart", 0, 1, shift};
    SDetkChild product{3, "b.CATProduct", 0, 1, {}};
    SDetkChild unknown{4, "c.txt", 0, 1, {}};
    // Its file is registered below like the others, so only the flag can explain why it is not
    // read.
    SDetkChild flagged{5, "d.CATPart", 1, 1, {}};
    SDetkChild missing{6, "missing.CATPart", 0, 1, {}};
    // Resolves to /outside.CATPart, which exists in the fake, so it is left unread because it lies
    // above the product's folder and not because it is missing.
    SDetkChild outside{7, "../outside.CATPart", 0, 1, {}};
    SDetkChild loop{8, "/m/top.CATProduct", 0, 1, {}};
    SDetkTransform lift;
    lift.m[2][3] = 5;
    // The same file as the first child at another placement. Repeating a part is allowed; only a
    // product that is still open above counts as a loop.
    SDetkChild again{9, "sub/a.catpart", 0, 1, lift};
    m_library.products["/m/top.CATProduct"] = {part,    product, unknown, flagged,
                                               missing, outside, again};
    // b holds the top product again (a loop) and c, a product not above it.
    m_library.products["/m/b.CATProduct"] = {loop, {10, "c.CATProduct", 0, 1, {}}};
    m_library.products["/m/c.CATProduct"] = {};
    for (const char* path : {"/m/sub/a.catpart", "/m/d.CATPart", "/outside.CATPart"})
        m_library.parts[path] = {{0, Shell({V5Face(1)}), nullptr, ""}};
    ASSERT_TRUE(ReadV5("/m/top.CATProduct"));
    EXPECT_EQ(m_library.partsRead,
              (std::vector<std::string>{"/m/sub/a.catpart", "/m/sub/a.catpart"}))
        << "a part placed twice is read at each placement, and the children after a failed one "
           "load";
    ASSERT_EQ(m_library.placements.size(), 2u);
    // The shift by 1 along x is turned by the root's quarter turn and lands at (0, 1). Multiplied
    // the other way round, it would stay at (1, 0).
    EXPECT_NEAR(m_library.placements[0].m[0][3], 0, 1e-12) << "the parent's placement on the left";
    EXPECT_NEAR(m_library.placements[0].m[1][3], 1, 1e-12);
    // A lift along z is unaffected by a turn about z, so the 5 arrives unchanged.
    EXPECT_NEAR(m_library.placements[1].m[2][3], 5, 1e-12);
    EXPECT_FALSE(LogHas("Catia product child c.CATProduct")) << "a product not open above";
    EXPECT_TRUE(LogHas("Failed to load missing.CATPart"));
    EXPECT_TRUE(LogHas("Catia product child ../outside.CATPart"));
    EXPECT_TRUE(LogHas("Catia product child /m/top.CATProduct")) << "a product met again";

    // Either value alone is enough to leave out the whole tree: the first pair changes only
    // visibility, the second only activation. The read still succeeds, with nothing made.
    for (const auto& [visibility, activation] : {std::pair{1, 1}, std::pair{0, 0}}) {
        m_library.rootVisibility = visibility;
        m_library.rootActivation = activation;
        m_library.partsRead.clear();
        m_geometry.Clear();
        EXPECT_TRUE(ReadV5("/m/top.CATProduct"));
        EXPECT_TRUE(m_v5->Made().empty());
        EXPECT_TRUE(m_library.partsRead.empty());
    }
}

TEST(DETKFilePropertiesTest, HeaderRows)
{
    const struct
    {
        const char* name;
        std::string unitName;
        SDetkUnit unit;
        bool withUnit;
        const char* text;
        std::int32_t code;
    } units[] = {
        {"INCH by name", "INCH", {}, false, "inches", 1},
        {"inch in lower case", "inch", {}, false, "", 2},
        {"MM by name", "MM", {}, false, "mm", 2},
        {"unit record kind 17", "MM", {17, 0}, true, "inches", 1},
        {"unit record kind 12 code 26", "INCH", {12, 26}, true, "mm", 2},
        {"other unit record", "INCH", {12, 3}, true, "", 2},
    };
    for (const auto& c : units) {
        SCOPED_TRACE(c.name);
        SDetkHeader header;
        header.unitName = c.unitName;
        header.lengthUnit = c.withUnit ? &c.unit : nullptr;
        DETKFileHeader filled;
        filled.Fill(&header);
        EXPECT_EQ(filled.lengthUnit, c.text);
        EXPECT_EQ(filled.lengthUnitCode, c.code);
    }

    SDetkHeader header;
    header.authors = {"ann", "bo", "cy"};
    header.lengthConversion = 0.5;
    header.angleConversion = 1.0 / 3.0;
    DETKFileProperties properties("/m/part.model");
    properties.header.Fill(&header);
    // A null header must leave the values already filled in untouched; the rows checked below
    // still show the first call's data.
    properties.header.Fill(nullptr);
    const auto rows = properties.Rows();
    std::vector<DETKFileProperties::SRow> authors;
    // Continuation rows share the empty label and overwrite one another in this map, so the
    // authors are gathered separately, in order.
    std::map<std::string, std::string> values;
    for (const auto& row : rows) {
        values[row.first] = row.second;
        if (row.second == "ann" || row.second == "bo" || row.second == "cy")
            authors.push_back(row);
    }
    EXPECT_EQ(authors,
              (std::vector<DETKFileProperties::SRow>{{"Authors", "ann"}, {"", "bo"}, {"", "cy"}}));
    EXPECT_EQ(values["Length Conversion"], "0.5");
    // One third is written with 15 significant digits, while 0.5 above gets no trailing zeros.
    EXPECT_EQ(values["Angle Conversion"], "0.333333333333333");
    // Uses count because indexing with [] would insert the label being looked for.
    EXPECT_EQ(values.count("Description"), 0u) << "an empty list adds no row";
    EXPECT_EQ(values.count("Organization"), 0u);
    EXPECT_EQ(rows.front().first, "Name");
    // Three rows are the authors, which leaves eleven for everything else.
    EXPECT_EQ(rows.size(), 3u + 11u);
    EXPECT_EQ(DETKFileProperties::Caption(), "DETK File Properties");
}

}  // namespace

/*
 * Tests the macro built-ins that create collections, boundaries, transformation matrices and frame
 * windows. Most tests compile small macro functions into a database fixture, call them with entity
 * keys, and get back either a list literal or a failure text. The key is then taken out of the
 * literal and the stored entity is opened to compare its fields. Refused calls are also checked
 * for leftovers, by counting the entities of a type or by finding none. The last test runs the
 * same kind of macro from a file on disk.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Core/MathConstants.h"
#include "Core/RotationAngles.h"
#include "Dialogs/FrameWindowEntity.h"
#include "Builtins/EntityBuiltinsFixture.h"
#include "IGES/IGESTransformationMatrix.h"
#include "Macro/RunMacroFile.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Support/ScratchFolder.h"

namespace {
// One function for each built-in call under test, since the fixture calls macro functions by name
// and passes the members as an entity list. The type numbers and angles are fixed in the source,
// so a test picks them by picking the function.
constexpr const char* kCreators =
    "entity collection(const entityList& e) { return CreateCollection(e); }\n"
    "entity tessCollection(const entityList& e) { return CreateCollectionEx(e, 5107); }\n"
    "entity boundaryAsCollection(const entityList& e) { return CreateCollectionEx(e, 5036); }\n"
    "entity flat(const entityList& e) { return Create2DBoundaryCollection(0, 0, e); }\n"
    "entity tilted(const entityList& e) { return Create2DBoundaryCollection(30, 45, e); }\n"
    "entity turned(const entityList& e) { return Create2DBoundaryCollectionEx(90, 0, 0, e); }\n"
    "entity window(const entityList& e) { return CreateFrameWindow(e); }\n";

// Expected when the type asked for is not a collection class. The whole text is compared,
// including the place it names, so a change to either breaks the test.
constexpr const char* kWrongClassForWrite = "Record is not of the expected type. [exception thrown "
                                            "from templates\\TypedDtbObjectPtrW, line 101.]";
// Expected when a member key leads to no entity that can be read.
constexpr const char* kMissingMember = "Record is not of expected type. [exception thrown from "
                                       "templates\\TypedDtbObjectPtrR, line 64.]";

// Takes the key from a literal of one entity: "[e: 42]" has 7 characters, so 2 are read from
// position 4, giving 42. Of several keys only the first is returned, because the conversion stops
// at the comma. An empty list or one of the failure texts has no digits there, and std::stoull
// throws, which fails the test.
CEntityKey KeyOf(const std::string& literal)
{
    return std::stoull(literal.substr(4, literal.size() - 5));
}

// Runs a boundary made of the points and grid (macro list literals) and
// answers the frag keys, or the failure text.
std::string MakeBoundary(SEntityMacroFixture& f, const std::string& points, const std::string& grid,
                         const char* perpendicular = "true")
{
    f.CompileOrFail("entityList make(const entity& e) { return Create2DBoundary(" + points + ", " +
                    grid + ", " + perpendicular + "); }\n");
    return f.Call("make", "entityList", kNoEntity);
}

// Plain copies of what a test compares, usable after the holders of the entities are gone.
struct SBoundaryOfFrag
{
    std::vector<Cxyz<float>> points;
    // The codes as stored, with the point index in the low bits and the kind and signal bits above
    // it.
    std::vector<std::uint64_t> codes;
    bool closed = false;
    bool perpendicular = false;
};

// Follows a frag to the boundary it was cut from and copies the boundary's points and its first
// pass. The tests start from the frag because that is the key Create2DBoundary returns.
SBoundaryOfFrag BoundaryOfFrag(SEntityMacroFixture& f, CEntityKey frag)
{
    CEntityKey boundaryKey = kNoEntity;
    {
        // The block ends the hold on the frag before the boundary is opened; only the key is
        // carried out of it.
        CEntityHolderR<CToolpathFrag> held(&f.database, frag);
        boundaryKey = held->toolpathKey;
    }
    CEntityHolderR<CTessBoundary> boundary(&f.database, boundaryKey);
    SBoundaryOfFrag answer;
    for (std::size_t i = 0; i < boundary->points.PointCount(); ++i)
        answer.points.push_back(boundary->points.Point(i));
    // Only the first pass is read. With no pass at all, at() throws instead of reading past the
    // end.
    FGridC view(boundary->passes.at(0));
    for (std::uint64_t p = 0; p < view.count; ++p)
        answer.codes.push_back(GetGridPoint(view, p).code);
    answer.closed = view.closed;
    answer.perpendicular = boundary->perpendicular;
    return answer;
}
}  // namespace

TEST(CollectionBuiltins, CollectionTypeFollowsTheFirstMember)
{
    // The same two members are passed in both orders. With the plan first the result is a plan
    // collection, even though the other member is no plan; with the plan second, or with no
    // members, it is an entity collection.
    SEntityMacroFixture f;
    const CEntityKey plan = f.Create(kTypeBareTestPlan);
    const CEntityKey surface = f.Named("surface");
    f.CompileOrFail(kCreators);
    const std::string none = f.CallWith("collection", "entity", {});
    const std::string plans = f.CallWith("collection", "entity", {plan, surface});
    const std::string entities = f.CallWith("collection", "entity", {surface, plan});
    CEntityStore& store = f.database.GetEntityStore();
    EXPECT_EQ(store.GetEntityType(KeyOf(none)), kTypeEntityCollection);
    EXPECT_EQ(store.GetEntityType(KeyOf(plans)), kTypePlanCollection);
    EXPECT_EQ(store.GetEntityType(KeyOf(entities)), kTypeEntityCollection);
    EXPECT_TRUE(f.Members(KeyOf(none)).empty());
    // The members keep the order given, and the one that is not a plan is kept as well.
    EXPECT_EQ(f.Members(KeyOf(plans)), (std::vector<CEntityKey>{plan, surface}));
    EXPECT_TRUE(store.IsCommitted(KeyOf(entities)));
}

TEST(CollectionBuiltins, TypedCollectionGrowsItsExtentAndWrongTypesLeaveNothing)
{
    // The two boundaries have two points each and lie apart, so every side of the joint box comes
    // from one of them alone: xmin 0 and ymax 2 from the left, xmax 5 and ymin -1 from the right.
    // A collection that took only one member's extent would fail.
    SEntityMacroFixture f;
    const CEntityKey left = f.Boundary({{0, 0, 0}, {1, 2, 0}});
    const CEntityKey right = f.Boundary({{4, -1, 0}, {5, 0, 0}});
    const CEntityKey plain = f.Named("not tessellated");
    f.CompileOrFail(kCreators);
    const std::string made = f.CallWith("tessCollection", "entity", {left, plain, right});
    {
        CEntityHolderR<CTessCollection> collection(&f.database, KeyOf(made));
        // Four points, not more: the member that is not tessellated adds nothing to the extent but
        // still appears in the member list.
        EXPECT_EQ(collection->extent.count, 4);
        EXPECT_EQ(collection->extent.xmin, 0.0f);
        EXPECT_EQ(collection->extent.xmax, 5.0f);
        EXPECT_EQ(collection->extent.ymin, -1.0f);
        EXPECT_EQ(collection->extent.ymax, 2.0f);
        EXPECT_EQ(collection->GetMembers().Elements(),
                  (std::vector<CEntityKey>{left, plain, right}));
    }
    CEntityStore& store = f.database.GetEntityStore();
    // Counted before the refused call and again after it, so that an entity made and then
    // abandoned would show up as one too many.
    const auto boundaries = store.GetKeysOfType(kTypeTessBoundary).Size();
    EXPECT_EQ(f.CallWith("boundaryAsCollection", "entity", {left}), kWrongClassForWrite);
    EXPECT_EQ(store.GetKeysOfType(kTypeTessBoundary).Size(), boundaries);
    const auto collections = store.GetKeysOfType(kTypeTessCollection).Size();
    // The first member is good and the second is not, so the failure comes when part of the list
    // is already acceptable. The count below shows that no half-filled collection remains.
    EXPECT_EQ(f.CallWith("tessCollection", "entity", {left, kNoEntity}), kMissingMember);
    EXPECT_EQ(store.GetKeysOfType(kTypeTessCollection).Size(), collections);
}

TEST(CollectionBuiltins, BoundaryCollectionsRecordTheirRotation)
{
    SEntityMacroFixture f;
    const CEntityKey frag = KeyOf(MakeBoundary(f, "[r: 0, 0, 1, 0]", "[i: 0, 1]"));
    f.CompileOrFail(kCreators);
    struct Case
    {
        const char* function;
        SAngleTriple expected;
    };
    // The macros take degrees and the entity stores radians: 30 becomes about 0.5236 and 45 about
    // 0.7854. The two-angle call leaves the third angle to be worked out, and CompleteAngleTriple
    // supplies the expected value.
    const SAngleTriple tilted = CompleteAngleTriple(30 * TwoPi / 360, 45 * TwoPi / 360);
    // The turned case passes all three angles itself, so they are expected unchanged, 90 degrees
    // as Pi / 2 and two zeros, without completion.
    const Case cases[] = {
        {"flat", CompleteAngleTriple(0, 0)},
        {"tilted", tilted},
        {"turned", {Pi / 2, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        const std::string made = f.CallWith(c.function, "entity", {frag});
        CEntityHolderR<CTessBoundaryCollection> collection(&f.database, KeyOf(made));
        EXPECT_NEAR(collection->aRotation, c.expected.a, 1e-12);
        EXPECT_NEAR(collection->bRotation, c.expected.b, 1e-12);
        EXPECT_NEAR(collection->cRotation, c.expected.c, 1e-12);
        EXPECT_EQ(collection->toolMode, CTessBoundaryCollection::kModeRotationOnly);
        EXPECT_EQ(collection->GetMembers().Elements(), std::vector<CEntityKey>{frag});
        EXPECT_EQ(collection->extent.count, 2);
    }
}

// Each refusal says what the boundary cannot be made of and what to give:
// they once all read as a runtime error at the call and nothing more.
TEST(CollectionBuiltins, BoundaryArgumentsAreCheckedBeforeAnythingIsMade)
{
    struct Case
    {
        const char* name;
        const char* points;
        const char* grid;
        const char* reason;
    };
    const std::string pairs = "and a boundary takes x, y pairs, one at least. Give each corner's "
                              "x and y in turn.";
    const std::string finite = "of the points list is not a finite number a float holds. Give "
                               "the corners' coordinates as finite numbers.";
    // A reason given here may be only the start of the message; the loop adds the shared ending.
    // Two points allow the codes 0 and 1, so 2 is the first one out of range. In the number cases
    // 1e308 * 10 overflows to infinity, infinity less infinity is not a number, and 1e39 fits a
    // double but exceeds the largest float, about 3.4e38. Values are counted from 0, so "value 3"
    // is the y of the second point.
    const Case cases[] = {
        {"no points", "[r: ]", "[i: 0]", "the points list holds 0 values, "},
        {"odd count", "[r: 0, 0, 1]", "[i: 0]", "the points list holds 3 values, "},
        {"no grid", "[r: 0, 0, 1, 1]", "[i: ]",
         "the codes list is empty. Give the index of each corner in turn, and the first again to "
         "close a loop."},
        {"index at the point count", "[r: 0, 0, 1, 1]", "[i: 0, 1, 2]",
         "the code 2 names point 2, and the boundary's 2 points are numbered from 0. Give codes "
         "that name its points."},
        {"index far beyond", "[r: 0, 0, 1, 1]", "[i: 0, 1048575]",
         "the code 1048575 names point 1048575, and the boundary's 2 points are numbered from 0. "
         "Give codes that name its points."},
        {"a coordinate that is no number", "[r: 0, 0, 1e308 * 10 - 1e308 * 10, 1]", "[i: 0, 1]",
         "value 2 "},
        {"an infinite coordinate", "[r: 0, 0, 1, 1e308 * 10]", "[i: 0, 1]", "value 3 "},
        {"a coordinate beyond a float", "[r: 0, 0, 1, 1e39]", "[i: 0, 1]", "value 3 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case, so that the check for no boundaries at the end sees only
        // what this case did.
        SEntityMacroFixture f;
        std::string reason = c.reason;
        // rfind with position 0 tests for a prefix. The two groups of cases share a long ending,
        // which is added here; the remaining reasons are complete already.
        if (reason.rfind("the points list holds", 0) == 0)
            reason += pairs;
        else if (reason.rfind("value ", 0) == 0)
            reason += finite;
        EXPECT_EQ(MakeBoundary(f, c.points, c.grid),
                  RunTimeErrorAt(1) + " Create2DBoundary: " + reason);
        EXPECT_TRUE(f.database.GetEntityStore().GetKeysOfType(kTypeTessBoundary).IsEmpty());
    }
}

// A boundary's codes name 2^20 points: one point more is refused with how
// many fit, before anything is made.
TEST(CollectionBuiltins, BoundaryOfMorePointsThanItsCodesNameIsRefusedWithTheLimit)
{
    SEntityMacroFixture f;
    f.CompileOrFail("entityList make(const entity& e) {\n"
                    "  realList points;\n"
                    "  int k = 0;\n"
                    "  while (k < 1048577) { points += [r: k, 0]; k = k + 1; }\n"
                    "  return Create2DBoundary(points, [i: 0, 1], true);\n"
                    "}\n");
    EXPECT_EQ(f.Call("make", "entityList", kNoEntity),
              "A runtime error occured while executing t, line 5. Create2DBoundary: the boundary "
              "has 1048577 points, more than the 1048576 a boundary may hold. Split it into "
              "boundaries of fewer points, or give its curves with fewer points.");
    EXPECT_TRUE(f.database.GetEntityStore().GetKeysOfType(kTypeTessBoundary).IsEmpty());
}

TEST(CollectionBuiltins, SquareBoundaryClosesIntoOneFrag)
{
    SEntityMacroFixture f;
    const std::string frags =
        MakeBoundary(f, "[r: 0, 0, 10, 0, 10, 10, 0, 10]", "[i: 0, 1, 2, 3, 0]", "false");
    // Checked before KeyOf, which would throw on a failure text; the text is printed here instead.
    ASSERT_EQ(frags.rfind("[e: ", 0), 0u) << frags;
    const CEntityKey frag = KeyOf(frags);
    const SBoundaryOfFrag boundary = BoundaryOfFrag(f, frag);
    // The closing corner is not stored twice: the fifth code returns to the first point, leaving
    // four points, five codes and a closed pass.
    EXPECT_EQ(boundary.points,
              (std::vector<Cxyz<float>>{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}));
    EXPECT_EQ(boundary.codes.size(), 5u);
    EXPECT_TRUE(boundary.closed);
    EXPECT_FALSE(boundary.perpendicular);
    CEntityHolderR<CToolpathFrag> held(&f.database, frag);
    EXPECT_TRUE(held->closed);
    EXPECT_EQ(held->start.point, held->end.point);
    EXPECT_EQ(held->moveClass, 2);
    // The box counts the points visited along the frag, so the shared corner counts twice,
    // although the boundary stores only four points.
    EXPECT_EQ(held->box.count, 5);
    EXPECT_EQ(held->box.xmax, 10.0f);
}

TEST(CollectionBuiltins, GridValuesKeepTheirKindAndSignalBits)
{
    SEntityMacroFixture f;
    // Point 2 with marker kind 1 in bits 24-27 (dropped), an arc centre of
    // kind 4 at point 1, a -1 signal (4 in bits 28-31) at point 3, and a
    // signal of 8 at point 2, whose sign reaches bits 32-63.
    const int marker = 0x01000000 | 2;
    const int centre = 0x04000000 | 1;
    const int stop = 0x40000000 | 3;
    // The last code is -2^31 + 2, whose low 32 bits are 0x80000002: the signal 8 over point 2. It
    // is written as a negative number because the positive value does not fit a 32-bit int.
    const std::string grid = "[i: 0, " + std::to_string(centre) + ", " + std::to_string(marker) +
                             ", " + std::to_string(stop) + ", -2147483646]";
    const std::string frags = MakeBoundary(f, "[r: 0, 0, 5, 5, 10, 0, 20, 0]", grid);
    ASSERT_EQ(frags.rfind("[e: ", 0), 0u) << frags;
    const SBoundaryOfFrag boundary = BoundaryOfFrag(f, KeyOf(frags));
    EXPECT_FALSE(boundary.closed);
    ASSERT_EQ(boundary.codes.size(), 5u);
    EXPECT_EQ(boundary.codes[1], 0x04000000u | 1);
    // The marker bits are gone and the bare index is left, while the arc centre above keeps its
    // kind bits.
    EXPECT_EQ(boundary.codes[2], 2u);
    EXPECT_EQ(boundary.codes[3], 0x40000000u | 3);
    // The code went in naming point 2 and is expected back naming point 4, one past the last of
    // the four points given. The sign fills the upper 32 bits, so a comparison with the 32-bit
    // value alone would fail.
    EXPECT_EQ(boundary.codes[4], 0xFFFFFFFF80000000u | 4);
    EXPECT_EQ(boundary.points[2], (Cxyz<float>{10, 0, 0}));
    EXPECT_TRUE(boundary.perpendicular);
}

TEST(CollectionBuiltins, TransformationMatrixFromTwelveValues)
{
    SEntityMacroFixture f;
    // The list gives the matrix column by column, three values each, and then the translation. The
    // thirteenth value, 99, is extra and has to be ignored, so twelve is a minimum and not an
    // exact length.
    f.CompileOrFail(
        "entity full(const entity& e) {\n"
        "  return CreateTransformationMatrix([r: 1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 20, 30, 99]); }\n"
        "entity turned(const entity& e) {\n"
        "  return CreateTransformationMatrix([r: 0, 1, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0]); }\n"
        "entity none(const entity& e) { return CreateTransformationMatrix([r: ]); }\n"
        "entity short(const entity& e) {\n"
        "  return CreateTransformationMatrix([r: 1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 20]); }\n");
    {
        CEntityHolderR<IGESTransformationMatrix> m(&f.database, KeyOf(f.Call("full", "entity", 0)));
        EXPECT_EQ(m->T1, 10);
        EXPECT_EQ(m->T2, 20);
        EXPECT_EQ(m->T3, 30);
        EXPECT_EQ(m->R11, 1);
        EXPECT_EQ(m->R22, 1);
        EXPECT_EQ(m->R33, 1);
        EXPECT_EQ(m->determinant, 1);
    }
    {
        // The first column is (0, 1, 0): R21 = 1, and the second (-1, 0, 0): R12 = -1.
        CEntityHolderR<IGESTransformationMatrix> m(&f.database,
                                                   KeyOf(f.Call("turned", "entity", 0)));
        EXPECT_EQ(m->R21, 1);
        EXPECT_EQ(m->R12, -1);
        EXPECT_EQ(m->R11, 0);
        EXPECT_EQ(m->determinant, 1);
    }
    // An empty list is not an error: the answer is the null key.
    EXPECT_EQ(f.Call("none", "entity", 0), "[e: 0]");
    const auto matrices =
        f.database.GetEntityStore().GetKeysOfType(kTypeIGESTransformationMatrix).Size();
    EXPECT_EQ(f.Call("short", "entity", 0), RunTimeErrorAt(7));
    EXPECT_EQ(f.database.GetEntityStore().GetKeysOfType(kTypeIGESTransformationMatrix).Size(),
              matrices);
}

TEST(CollectionBuiltins, FrameWindowRecordsThePlansTwice)
{
    SEntityMacroFixture f;
    const CEntityKey first = f.Create(kTypeBareTestPlan);
    const CEntityKey second = f.Create(kTypeBareTestPlan);
    f.CompileOrFail(kCreators);
    // Runs once with no plans and once with the plans in reverse order of creation, so that a list
    // sorted by key would not pass for one that keeps the caller's order.
    for (const std::vector<CEntityKey>& plans : {std::vector<CEntityKey>{}, {second, first}}) {
        const std::string made = f.CallWith("window", "entity", plans);
        CEntityHolderR<CFrameWindowEntity> window(&f.database, KeyOf(made));
        EXPECT_EQ(window->kind, 2);
        EXPECT_EQ(window->plans.Elements(), plans);
        EXPECT_EQ(window->secondList.Elements(), plans);
        // Checked for the empty list too, where comparing the elements could not tell a sorted
        // list from an unsorted one.
        EXPECT_FALSE(window->plans.IsSorted());
    }
}

TEST(CollectionBuiltins, MacroFileReturnsABoundaryCollectionOfItsPoints)
{
    const char* source = "entityList main(entity t, entityList inputs)\n"
                         "{\n"
                         "  entityList frags = Create2DBoundary([r: 0, 0, 40, 0, 40, 25, 0, 25], "
                         "[i: 0, 1, 2, 3, 0], true);\n"
                         "  entityList out = Create2DBoundaryCollection(0, 0, frags);\n"
                         "  return out;\n"
                         "}\n";
    CScratchFolder folder;
    const std::filesystem::path path = std::filesystem::path(folder.Path()) / "boundary.mco";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the macro file is read. Binary mode keeps the line ends as written.
    std::ofstream(path, std::ios::binary) << source;
    SEntityMacroFixture f;
    CBuiltinMessageSink sink;
    EntityList inputs;
    EntityList result;
    // On failure the first line the sink received is printed, if there is one, so that a compile
    // or run error in the macro shows in the test output.
    ASSERT_TRUE(RunMacroFile(&f.database, path.string(), "main", kNoEntity, inputs, result, &sink))
        << (sink.lines.empty() ? "" : sink.lines.front());
    ASSERT_EQ(result.Size(), 1u);
    const CEntityKey collection = result.Elements().front();
    EXPECT_EQ(f.database.GetEntityStore().GetEntityType(collection), kTypeTessBoundaryCollection);
    const std::vector<CEntityKey> members = f.Members(collection);
    // Asserted before front() is used, which has no defined result on an empty vector.
    ASSERT_EQ(members.size(), 1u);
    const SBoundaryOfFrag boundary = BoundaryOfFrag(f, members.front());
    EXPECT_EQ(boundary.points,
              (std::vector<Cxyz<float>>{{0, 0, 0}, {40, 0, 0}, {40, 25, 0}, {0, 25, 0}}));
    EXPECT_TRUE(boundary.closed);
    CEntityHolderR<CTessBoundaryCollection> held(&f.database, collection);
    // The extent of the collection reaches the far corner of the 40 by 25 rectangle, so the
    // member's box was taken over into it.
    EXPECT_EQ(held->extent.xmax, 40.0f);
    EXPECT_EQ(held->extent.ymax, 25.0f);
}

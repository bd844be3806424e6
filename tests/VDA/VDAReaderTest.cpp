/*
 * Checks how the VDA reader turns cards into database entities, messages and file properties. Most
 * tests build a small file with CVDACards, read it through SVDARead, then look entities up by name
 * and compare their fields. Two levels of failure are kept apart: a fault in the file pass makes
 * Read return false and leaves no entity, while a bad element is only listed in failed and the
 * others still load. The last tests read a complete fixture and the rows prepared for the
 * properties pages.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "Database/EntityAttributes.h"
#include "Evaluator/SubEvaluators.h"
#include "IGES/IGESTransformationMatrix.h"
#include "VDA/VDAEntities.h"
#include "VDA/VDAFileProperties.h"
#include "VDATestFiles.h"

namespace {

const std::string kData = KAVREL_TEST_DATA "/vda/";

// The point is copied out, so it outlives the holder that opened the entity for reading.
Cxyz<double> PointOf(SVDARead& read, const std::string& name)
{
    CEntityHolderR<VDAPoint> point(&read.database(), read.Key(name));
    return point->point;
}

// One table: the cards after an empty header, and what the reading shows.
TEST(VDAReader, CardsAndValues)
{
    struct SCase
    {
        const char* what;
        std::vector<std::string> cards;
        // Runs after a successful reading and does all the checks of its case.
        std::function<void(SVDARead&)> check;
    };
    const auto point = [](double x, double y, double z, const char* name = "P1") {
        // Captures by value because the check runs later, when the arguments of the outer lambda
        // are gone. The comparisons are exact, so the coordinates must be read without any
        // rounding difference from the C++ literals.
        return [=](SVDARead& read) {
            const Cxyz<double> p = PointOf(read, name);
            EXPECT_EQ(p.x, x);
            EXPECT_EQ(p.y, y);
            EXPECT_EQ(p.z, z);
        };
    };
    const SCase cases[] = {
        {"a trailing comma continues", {"P1 = POINT / 1.,", "2., 3."}, point(1, 2, 3)},
        {"a bare slash continues", {"P1 = POINT /", "   1., 2., 3."}, point(1, 2, 3)},
        {"a last digit ends the statement",
         {"P1 = POINT / 1., 2.", "P2 = POINT / 4., 5., 6."},
         [&](SVDARead& read) {
             // P1 gets z = 0 and P2 is an element of its own: the first card does not end in a
             // comma, so the second is not taken as its continuation.
             point(1, 2, 0)(read);
             point(4, 5, 6, "P2")(read);
         }},
        {"comment cards", {"$$ a comment", "P1 = POINT / 1., 2., 3.", "$$"}, point(1, 2, 3)},
        {"set cards make nothing",
         {"SET1 = BEGINSET", "P1 = POINT / 1., 2., 3.", "SET1 = ENDSET"},
         [&](SVDARead& read) {
             point(1, 2, 3)(read);
             // The two set cards leave no key behind, so the point is the only one.
             EXPECT_EQ(read.keys.Size(), 1u);
         }},
        {"empty values read 0", {"P1 = POINT / 1., , 3."}, point(1, 0, 3)},
        {"a missing last value reads 0", {"P1 = POINT / 1., 2."}, point(1, 2, 0)},
        {"D exponents", {"P1 = POINT / 1.5D-2, -2E1, +7.5e+01"}, point(0.015, -20, 75)},
        {"12A as an integer",
         {"Q1 = PSET / 12A, 1., 2., 3.", "P1 = POINT / 1., 2., 3."},
         [&](SVDARead& read) {
             // The entries of failed are zero-based positions among the elements, and Q1 is the
             // first. The point after it is still read.
             EXPECT_EQ(read.failed, std::vector<std::size_t>{0});
             EXPECT_EQ(read.CountOf("Invalid character found while reading an integer number."),
                       1u);
             point(1, 2, 3)(read);
         }},
        {"12A as a real",
         {"P1 = POINT / 1., 12A, 3.", "P2 = POINT / 4., 5., 6."},
         [&](SVDARead& read) {
             // Here the point itself is the bad element, and the one after it must be unaffected.
             EXPECT_EQ(read.failed, std::vector<std::size_t>{0});
             EXPECT_EQ(read.CountOf("Invalid character found while reading a real number."), 1u);
             point(4, 5, 6, "P2")(read);
         }},
        {"the first of two names wins; an unknown name is the null key",
         {"G1 = GROUP / 3, P1, NOPE, P2", "P1 = POINT / 1., 2., 3.", "P1 = POINT / 4., 5., 6.",
          "P2 = POINT / 7., 8., 9."},
         [&](SVDARead& read) {
             // G1 stands before the points it names, so names must resolve forwards. Its own key
             // is at index 0, which puts the first P1 at index 1; the unknown name keeps its place
             // in the list as kNoEntity instead of being dropped.
             CEntityHolderR<VDAGroup> group(&read.database(), read.Key("G1"));
             EXPECT_EQ(group->members, (std::vector<CEntityKey>{read.keys.Elements()[1], kNoEntity,
                                                                read.Key("P2")}));
             point(1, 2, 3)(read);
         }},
        {"a nine-character name warns and resolves",
         {"LONGNAME9 = POINT / 1., 2., 3.", "G1 = GROUP / 1, LONGNAME9"},
         [&](SVDARead& read) {
             // The length limit brings a warning only; the full nine characters still serve as the
             // name.
             EXPECT_EQ(read.CountOf("VDA name (LONGNAME9) too long. Should be less than or "
                                    "equal to 8 characters."),
                       1u);
             CEntityHolderR<VDAGroup> group(&read.database(), read.Key("G1"));
             EXPECT_EQ(group->members.front(), read.Key("LONGNAME9"));
             // Without this check the comparison above would also pass if both lookups had found
             // nothing.
             EXPECT_NE(group->members.front(), kNoEntity);
         }},
        {"a thirty-character name is kept whole",
         {"ABCDEFGHIJKLMNOPQRSTUVWXYZ1234 = POINT / 1., 2., 3.",
          "G1 = GROUP / 1, ABCDEFGHIJKLMNOPQRSTUVWXYZ1234"},
         [&](SVDARead& read) {
             const CEntityKey key = read.Key("ABCDEFGHIJKLMNOPQRSTUVWXYZ1234");
             // Stops here when the name is not found, since opening the null key would tell
             // nothing about the name.
             ASSERT_NE(key, kNoEntity);
             CEntityAttributesHolderR attributes;
             attributes.OpenByKey(&read.database(), key, true);
             // The name must also be stored uncut with the entity, not just be usable for the
             // lookup.
             EXPECT_EQ(attributes->name, "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234");
             CEntityHolderR<VDAGroup> group(&read.database(), read.Key("G1"));
             EXPECT_EQ(group->members.front(), key);
         }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        CVDACards cards;
        cards.Header(0);
        for (const std::string& card : c.cards)
            cards.Card(card);
        // A new read for each case keeps its messages, failures and keys apart from those of the
        // cases before.
        SVDARead read;
        ASSERT_TRUE(read.Read(cards.End().Text()));
        c.check(read);
    }
}

// Faults of the file pass fail it with their message and leave no entity;
// an element or trailer that cannot be read is placed at its line, since
// the record count says how far the reading got, not where.
TEST(VDAReader, FileFaults)
{
    struct SCase
    {
        const char* what;
        std::string text;
        const char* message;
        // Text that must also appear when the fault can be placed in the file; when empty, that
        // check is skipped.
        const char* where = "";
    };
    const char* const third = "The statement at line 3 of the VDA-FS file is no element that "
                              "can be read: correct its name, its keyword or its numbers there, "
                              "or remove it.";
    // Puts one good point before the cards under test, so that a failed pass has something it must
    // take back.
    const auto elements = [](std::vector<std::string> lines) {
        CVDACards cards;
        cards.Header(0);
        cards.Card("P0 = POINT / 1., 2., 3.");
        for (const std::string& line : lines)
            cards.Card(line);
        return cards.End().Text();
    };
    std::string shortHeader = CVDACards().Header(2).End().Text();
    // The first 81 bytes are the first card, 80 columns and its line end. Erasing 20 bytes from
    // column 60 of the next card shortens it but keeps its line end.
    shortHeader.erase(81 + 60, 20);  // card 1 of the header ends at column 60
    const SCase cases[] = {
        {"other case", elements({"P1 = Point / 1., 2., 3."}), "Bad VDA element at record 1", third},
        {"one character", elements({"P1 = P / 1., 2., 3."}), "Bad VDA element at record 1", third},
        {"nine characters", elements({"P1 = POINTSETS / 1."}), "Bad VDA element at record 1",
         third},
        {"after the table", elements({"V1 = VERTEX / 1."}), "Bad VDA element at record 1", third},
        {"a second header", elements({"H1 = HEADER / 0"}), "Bad VDA element at record 1", third},
        {"  $$ is no comment", elements({"  $$ not a comment"}), "Bad VDA element at record 1",
         third},
        {"short header card", shortHeader, "Bad VDA header "},
        {"no end card", CVDACards().Header(0).Card("P1 = POINT / 1., 2., 3.").Text(),
         "Bad VDA trailer",
         "The VDA-FS file ends at line 2 without its \"VDAEND = END\" statement: it was cut "
         "short or never ended."},
        {"cut inside its last card",
         CVDACards().Header(0).Card("P1 = POINT / 1., 2., 3.").Text().substr(0, 81 + 30),
         "Bad VDA trailer", "The VDA-FS file ends at line 2 without"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        SVDARead read;
        // Calls CVDAFile directly instead of through SVDARead::Read, so the test holds the key
        // list and can see that it stays empty.
        WriteWholeFile(read.path, c.text);
        read.file = std::make_unique<CVDAFile>(read.path);
        EntityList keys(false);
        // Counted before the reading, to be compared with the count after it.
        const std::size_t before =
            read.database().GetEntityStore().GetKeysOfType(kTypeVDAPoint).Size();
        EXPECT_FALSE(read.file->Read(read.database(), keys));
        // Exactly one message: the fault must be neither lost nor reported twice.
        EXPECT_EQ(read.CountOf(c.message), 1u);
        if (*c.where) {
            EXPECT_EQ(read.CountOf(c.where), 1u) << ::testing::PrintToString(read.Messages());
        }
        EXPECT_EQ(keys.Size(), 0u);
        // P0 was good, yet the store may not keep it, since a failure of the file pass undoes the
        // whole pass.
        EXPECT_EQ(read.database().GetEntityStore().GetKeysOfType(kTypeVDAPoint).Size(), before)
            << "a failed pass leaves nothing";
    }
}

// The numbers only lead to warnings, never to a failure. P3 is spread over two cards, so there are
// more cards than elements.
TEST(VDAReader, FallingSequenceNumbersWarnOncePerCard)
{
    const std::string text = CVDACards()
                                 .Header(0)
                                 .Card("P1 = POINT / 1., 2., 3.")
                                 .Card("P2 = POINT / 1., 2., 3.|5")
                                 .Card("P3 = POINT / 1., 2.,|5")
                                 .Card("3.")
                                 .End()
                                 .Text();
    // Without verbose the two warnings are left out, but the elements are read in the same way.
    for (const bool verbose : {true, false}) {
        SVDARead read;
        ASSERT_TRUE(read.Read(text, verbose));
        EXPECT_EQ(read.CountOf("Bad VDA sequence number"), verbose ? 2u : 0u);
        EXPECT_EQ(read.loaded.Size(), 3u);
    }
}

// S1 is given one patch in u and none in v. Its lack of patches takes it out of the loaded
// elements with a logged line, and the reading as a whole still succeeds.
TEST(VDAReader, SurfaceWithoutPatchesIsNotOutput)
{
    SVDARead read;
    ASSERT_TRUE(read.Read(CVDACards()
                              .Header(0)
                              .Card("S1 = SURF / 1, 0, 0., 1., 0.")
                              .Card("P1 = POINT / 1., 2., 3.")
                              .End()
                              .Text()));
    EXPECT_FALSE(read.loaded.Contains(read.Key("S1")));
    EXPECT_TRUE(read.loaded.Contains(read.Key("P1")));
    bool logged = false;
    // The line may stand anywhere in the log, so each text is searched and the results are joined.
    for (const std::string& line : read.log.window.Texts())
        logged |= line.find("Invalid number of patches in VDA surface S1. U patches: 1. V "
                            "patches: 0") != std::string::npos;
    EXPECT_TRUE(logged);
}

// T1 lists itself and P1 as members. Following the list through its members would never end, so
// the test has to return at all; beyond that, T1 is given the matrix like any other member.
TEST(VDAReader, ATransformationListNamingItselfFinishes)
{
    SVDARead read;
    ASSERT_TRUE(read.Read(CVDACards()
                              .Header(0)
                              .Card("M1 = TMAT / 1., 0., 0., 0., 1., 0., 0., 0., 1., 5., 6., 7.")
                              .Card("T1 = TLIST / M1, 2, T1, P1")
                              .Card("P1 = POINT / 1., 2., 3.")
                              .End()
                              .Text()));
    const CEntityKey matrix = read.Key("M1");
    // A TMAT statement becomes the IGES matrix entity, not a type of VDA's own.
    EXPECT_EQ(read.TypeOf(matrix), kTypeIGESTransformationMatrix);
    CEntityHolderR<VDATList> list(&read.database(), read.Key("T1"));
    // As a member of its own list, T1 carries M1 as its transformation.
    EXPECT_EQ(list->GetTransformKey(), matrix);
    CEntityHolderR<VDAPoint> point(&read.database(), read.Key("P1"));
    EXPECT_EQ(point->GetTransformKey(), matrix);
}

// A member that names no element fails the list after the earlier members
// were given the matrix; the element pass goes on.
TEST(VDAReader, ATransformationListWithAnUnknownMemberFailsAlone)
{
    SVDARead read;
    ASSERT_TRUE(read.Read(CVDACards()
                              .Header(0)
                              .Card("M1 = TMAT / 1., 0., 0., 0., 1., 0., 0., 0., 1., 5., 6., 7.")
                              .Card("T1 = TLIST / M1, 3, P1, NOPE, P2")
                              .Card("P1 = POINT / 1., 2., 3.")
                              .Card("P2 = POINT / 1., 2., 3.")
                              .End()
                              .Text()));
    // T1 is the second element, hence index 1, and it alone is listed as failed.
    EXPECT_EQ(read.failed, std::vector<std::size_t>{1});
    CEntityHolderR<VDAPoint> first(&read.database(), read.Key("P1"));
    // P1 comes before the unknown name and keeps the matrix it was given; nothing is taken back.
    EXPECT_EQ(first->GetTransformKey(), read.Key("M1"));
    CEntityHolderR<VDAPoint> last(&read.database(), read.Key("P2"));
    // P2 comes after the unknown name, so the list never reached it. It has no matrix but is
    // loaded as usual.
    EXPECT_EQ(last->GetTransformKey(), kNoEntity);
    EXPECT_TRUE(read.loaded.Contains(read.Key("P2")));
}

// Topology, point sets and curves on surfaces read their counts, lists and
// references as their statements give them.
TEST(VDAReader, ListsAndReferences)
{
    SVDARead read;
    ASSERT_TRUE(read.Read(CVDACards()
                              .Header(0)
                              .Card("S1 = SURF / 1, 1, 0., 1., 0., 1., 1, 1, 0., 0., 0.")
                              .Card("C1 = CONS / S1, , 1., .25, 1, 0., 1., 2, 0., 1., 0., 0.")
                              .Card("F1 = FACE / S1, 1, 1, C1, 1., .25")
                              .Card("T1 = TOP / 1, F1, 1, C1, 0., 1., F1, 1, C1, .5, 1., 2")
                              .Card("Q1 = PSET / 0")
                              .Card("V1 = MDI / 1, 1., 2., 3., 0., 0., 1.")
                              .End()
                              .Text()));
    ASSERT_TRUE(read.failed.empty());
    CEntityHolderR<VDACurveOnSurface> cons(&read.database(), read.Key("C1"));
    // The empty place after S1 is read as the null key, meaning that C1 has no model-space curve.
    EXPECT_EQ(cons->curveKey, kNoEntity);
    EntityList referenced(false);
    cons->GetReferencedKeys(referenced);
    // The surface comes first and the curve second. A missing curve is still reported, as a null
    // key, so code that walks this list has to expect one.
    EXPECT_EQ(referenced.Elements(), (std::vector<CEntityKey>{read.Key("S1"), kNoEntity}));
    CEntityHolderR<VDABoundedSurface> face(&read.database(), read.Key("F1"));
    CEntityHolderR<VDAClosedCurveSetOnSurface> set(&read.database(), face->boundaries.at(0));
    // F1 uses C1 from 1 down to .25. The length counted is 0.75, without a sign, so the sums keep
    // rising.
    EXPECT_EQ(set->cumulative, (std::vector<double>{0, 0.75}));
    CEntityHolderR<VDATopSurface> top(&read.database(), read.Key("T1"));
    // The TOP statement names two faces with one curve each; here both sides are F1.
    EXPECT_EQ(top->curveCounts, (std::vector<std::int32_t>{1, 1}));
    EXPECT_EQ(top->faceKeys, (std::vector<CEntityKey>{read.Key("F1"), read.Key("F1")}));
    // The single number after the second face, one for the joint and not one for each face.
    EXPECT_EQ(top->continuity, std::vector<std::int32_t>{2});
    // One inner list for each face: C1 starts at 0 on the first side and at .5 on the second.
    EXPECT_EQ(top->starts, (std::vector<std::vector<double>>{{0}, {0.5}}));
    CEntityHolderR<VDAPointSequence> none(&read.database(), read.Key("Q1"));
    // A count of 0 is valid and gives an empty sequence, not a failed element.
    EXPECT_TRUE(none->x.empty());
    CEntityHolderR<VDAPointVectorSequence> vectors(&read.database(), read.Key("V1"));
    // Each entry holds six numbers, the point followed by its vector, so the last value 1 is the
    // vector's z.
    EXPECT_EQ(vectors->vz, std::vector<double>{1});
}

// A count that the rest of the record cannot hold fails its element before
// it sizes anything.
TEST(VDAReader, CountsBeyondTheRecordFailTheElement)
{
    SVDARead read;
    ASSERT_TRUE(read.Read(CVDACards()
                              .Header(0)
                              .Card("Q1 = PSET / 2000000000, 1., 2., 3.")
                              .Card("S1 = SURF / 100000, 100000, 0., 1.")
                              .Card("K1 = CURVE / 1, 0., 1., 2000000000, 1.")
                              .Card("P1 = POINT / 1., 2., 3.")
                              .End()
                              .Text()));
    // The three elements fail one by one, and the point after them must still load.
    EXPECT_EQ(read.failed, (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_TRUE(read.loaded.Contains(read.Key("P1")));
}

// The second fixture: one element of each kind, with a face of two
// boundaries and a transformation list.
TEST(VDAReader, SecondFixture)
{
    // The same elements are expected for every line end. With the empty one the cards run
    // together, so only their length can tell where each one ends.
    for (const char* lineEnd : {"\n", "\r\n", ""}) {
        SCOPED_TRACE(std::string("line end of ") + std::to_string(std::strlen(lineEnd)));
        std::string bytes = ReadVDAFile(kData + "second.vda");
        for (std::size_t at = 0; (at = bytes.find('\n', at)) != std::string::npos;) {
            bytes.replace(at, 1, lineEnd);
            // Steps over what was just written. Otherwise the '\n' inside "\r\n" would be found
            // again and the loop would never end.
            at += std::strlen(lineEnd);
        }
        SVDARead read;
        ASSERT_TRUE(read.Read(bytes));
        EXPECT_TRUE(read.failed.empty());
        const VDAFileProperties& properties = *read.file->Properties();
        // Counts the elements that stand in the file. The two boundary sets made for the face are
        // entities too, but they do not appear here.
        EXPECT_EQ(properties.typeCounts,
                  (std::map<std::int32_t, std::int32_t>{{124, 1},
                                                        {kTypeVDACircularArc, 1},
                                                        {kTypeVDACurve, 1},
                                                        {kTypeVDASurface, 1},
                                                        {kTypeVDAPoint, 1},
                                                        {kTypeVDACurveOnSurface, 4},
                                                        {kTypeVDABoundedSurface, 1},
                                                        {kTypeVDATList, 1}}));
        // The text is 12 characters long and is kept at the full 52, with its leading blank and
        // its trailing blanks.
        EXPECT_EQ(properties.headerTexts[2], std::string(" KAVREL TEST").append(52 - 12, ' '));
        EXPECT_EQ(properties.headerTexts[0], "");

        CEntityHolderR<VDABoundedSurface> face(&read.database(), read.Key("F2"));
        ASSERT_EQ(face->boundaries.size(), 2u);
        EXPECT_EQ(face->surfaceKey, read.Key("S2"));
        // The extra list holds just the boundaries of the face, in the order the face has them.
        EXPECT_EQ(read.extra.Elements(), face->boundaries);
        EntityList referenced(false);
        face->GetReferencedKeys(referenced);
        // The surface comes before the boundaries, so a walk over references meets it first.
        EXPECT_EQ(
            referenced.Elements(),
            (std::vector<CEntityKey>{read.Key("S2"), face->boundaries[0], face->boundaries[1]}));
        // Sizes of the running sums: three members and one member, each with the leading 0 added.
        const std::size_t sizes[] = {4, 2};
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(read.TypeOf(face->boundaries[i]), kTypeVDAClosedCurveSetOnSurface);
            CEntityHolderR<VDAClosedCurveSetOnSurface> set(&read.database(), face->boundaries[i]);
            EXPECT_EQ(set->cumulative.size(), sizes[i]);
            EXPECT_EQ(set->surfaceKey, read.Key("S2"));
        }
        CEntityHolderR<VDAClosedCurveSetOnSurface> outer(&read.database(), face->boundaries[0]);
        // The ranges of the three members have the lengths 2, 1 and 1.
        EXPECT_EQ(outer->cumulative, (std::vector<double>{0, 2, 3, 4}));
        EXPECT_EQ(outer->members,
                  (std::vector<CEntityKey>{read.Key("B1"), read.Key("B2"), read.Key("B3")}));

        CEntityHolderR<VDATList> list(&read.database(), read.Key("T1"));
        EXPECT_EQ(list->matrixKey, read.Key("M1"));
        CEntityHolderR<VDACurve> curve(&read.database(), read.Key("K1"));
        EXPECT_EQ(curve->GetTransformKey(), read.Key("M1"));
        // An order of 4 means four coefficients for each coordinate, a cubic, over the one span
        // from 0 to 2.
        EXPECT_EQ(curve->orders, std::vector<std::int32_t>{4});
        EXPECT_EQ(curve->parameters, (std::vector<double>{0, 2}));
        // The list's matrix moves the curve by its translation (5, 6, 7).
        {
            // The matrix is applied by the evaluator: the curve runs from (1, 0, 0) to (3, 1, 1)
            // and comes out from (6, 6, 7) to (8, 7, 8).
            EvaluatorHolder<EvaCurve> moved =
                CreateCurveEvaluatorHolder(read.database(), read.Key("K1"), 0);
            const Cxyz<double> start = moved->Position(0);
            const Cxyz<double> end = moved->Position(2);
            EXPECT_EQ(start.x, 1 + 5.0);
            EXPECT_EQ(start.y, 0 + 6.0);
            EXPECT_EQ(start.z, 0 + 7.0);
            EXPECT_EQ(end.x, 3 + 5.0);
            EXPECT_EQ(end.y, 1 + 6.0);
            EXPECT_EQ(end.z, 1 + 7.0);
        }
        CEntityHolderR<VDASurface> surface(&read.database(), read.Key("S2"));
        // Three u breakpoints bound two patches and two v breakpoints bound one.
        EXPECT_EQ(surface->uParameters.size(), 3u);
        EXPECT_EQ(surface->vParameters.size(), 2u);
        // Patch (0, 0) at local (1, 0), the far end of its u span, where x is the sum of the
        // coefficients of v power 0.
        EXPECT_EQ(surface->PatchPosition(0, 0, 1, 0).x, 10);
        CEntityHolderR<VDACircularArc> arc(&read.database(), read.Key("A1"));
        EXPECT_EQ(arc->endAngle, 200);
        EXPECT_EQ(arc->radius, 10);
        CEntityHolderR<IGESTransformationMatrix> matrix(&read.database(), read.Key("M1"));
        // T3 is the z part of the translation (5, 6, 7).
        EXPECT_EQ(matrix->T3, 7);
    }
}

// Covers both ends of the header: 22 lines, more than the rows with fixed captions use, and no
// lines at all.
TEST(VDAFileProperties, HeaderAndDirectoryRows)
{
    SVDARead read;
    ASSERT_TRUE(read.Read(CVDACards()
                              .Header(22)
                              .Card("P1 = POINT / 1., 2., 3.")
                              .Card("P2 = POINT / 1., 2., 3.")
                              .Card("P3 = POINT / 1., 2., 3.")
                              .Card("M1 = TMAT / 1., 0., 0., 0., 1., 0., 0., 0., 1., 5., 6., 7.")
                              .End()
                              .Text()));
    const VDAFileProperties& properties = *read.file->Properties();
    const auto rows = properties.HeaderPageRows();
    ASSERT_EQ(rows.size(), 17u);
    EXPECT_EQ(rows[0].first, "VDAFS Version Number");
    EXPECT_EQ(rows[0].second, std::string("TEXT 2").append(52 - 6, ' '));
    EXPECT_EQ(rows[14].first, "Receiver's Name / Department");
    // Lines past the fixed ones bring their own label from the file, and both label and text come
    // without trailing blanks.
    EXPECT_EQ(rows[15], (std::pair<CString, CString>{"LABEL 21", "TEXT 21"}));
    EXPECT_EQ(rows[16], (std::pair<CString, CString>{"LABEL 22", "TEXT 22"}));
    // One row for each type that occurs, with its display name and its count as text. The matrix
    // was the last card but is listed first, so the rows do not follow the file.
    EXPECT_EQ(properties.DirectoryPageRows(),
              (std::vector<std::pair<CString, CString>>{{"IGES Transformation Matrix", "1"},
                                                        {"VDA Point", "3"}}));
    EXPECT_EQ(VDAFileProperties::Caption(), "VDA File Properties");

    SVDARead empty;
    ASSERT_TRUE(empty.Read(CVDACards().Header(0).Card("P1 = POINT / 1.").End().Text()));
    const auto emptyRows = empty.file->Properties()->HeaderPageRows();
    // An empty header still gives the fifteen rows with fixed captions, each with an empty text,
    // so the page keeps its layout.
    ASSERT_EQ(emptyRows.size(), 15u);
    for (const auto& row : emptyRows)
        EXPECT_EQ(row.second, "");
}

}  // namespace

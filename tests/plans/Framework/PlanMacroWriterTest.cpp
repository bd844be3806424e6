/*
 * Writes selections of plans, collections, boundaries, matrices and hole data as macro source and
 * compares the text with what is expected. SWriterFixture builds the entities, runs the writer
 * into plans.mco in its scratch folder and hands back the decoded text with the writer's result.
 * Several tests go full circle: they run the written macro in a second fixture with a database of
 * its own and compare the entities it makes with the originals. Write must come before Run there,
 * because the macro is read from the folder of the first fixture.
 */
#include "plans/Framework/PlanMacroWriter.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Core/MathConstants.h"
#include "Database/EntityAttributes.h"
#include "Dialogs/FrameWindowEntity.h"
#include "IGES/IGESTransformationMatrix.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Macro/MacroFileLookup.h"
#include "Macro/MacroEnvironment.h"
#include "Macro/RunMacroFile.h"
#include "Platform/Utf16.h"
#include "Support/FailureText.h"
#include "Support/ScratchFolder.h"
#include "Tessellation/CompositeHoleShape.h"
#include "Tessellation/DrillingData.h"
#include "Tessellation/EntityCollection.h"
#include "Tessellation/TessBoundary.h"
#include "Tessellation/TessCollections.h"
#include "plans/Framework/ParameterFactory.h"
#include "plans/Framework/PlanTestSupport.h"

namespace {
// The tests set these by designated initialisers, which C++ requires in the order of declaration,
// so moving a field can break the callers. A test names just the options that differ from the
// defaults.
struct SWriterOptions
{
    bool alwaysWriteLabel = true;
    bool triangulatedSurfaces = false;
    bool projectSettings = false;
    std::int32_t dialogMode = CPlanMacroWriter::kDialogsOff;
    std::int32_t appendFlags = 0;
};

struct SWritten
{
    // False when the selection could not be listed. The text is filled in that case too, since the
    // writer still completes the frame of the file.
    bool result;
    std::string text;  // after the byte-order mark, as UTF-8
};

struct SWriterFixture : SPlanFixture
{
    EntityList Selection(std::initializer_list<CEntityKey> keys)
    {
        EntityList list(false);
        for (const CEntityKey key : keys)
            list.Add(key);
        return list;
    }

    // Each call writes to the same path, so a test that later runs plans.mco gets the macro of the
    // last call. An error raised by the writer passes through to the caller, and nothing is
    // decoded then.
    SWritten Write(const EntityList& selection, const SWriterOptions& options = {})
    {
        const std::string path = folder / "plans.mco";
        bool result = false;
        {
            // The inner block ends the writer's life before the file is read back. Text that the
            // writer still held could otherwise be missing from the bytes.
            CPlanMacroWriter writer(database, path, options.alwaysWriteLabel,
                                    options.triangulatedSurfaces, options.projectSettings,
                                    options.dialogMode, options.appendFlags);
            result = writer.WriteMacro(selection);
        }
        const std::string bytes = ReadWholeFile(path);
        EXPECT_GE(bytes.size(), 2u);
        // FF FE is the byte-order mark of little-endian UTF-16, which is why the loop below takes
        // the low byte first.
        EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
        std::u16string units;
        // Starts behind the mark and joins two bytes into a unit: 0D 00 becomes 0x000D. The casts
        // to unsigned char keep bytes from 0x80 up from being sign-extended into the high half. An
        // odd byte at the end would be dropped.
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
            units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                                  static_cast<unsigned char>(bytes[i + 1]) << 8));
        return {result, FromUtf16(units)};
    }

    CEntityKey Collection(std::int32_t type, std::initializer_list<CEntityKey> members)
    {
        const CEntityKey key = Create(type);
        AddMembers(key, members);
        return key;
    }

    // Kept apart from Collection so that members can be added to a collection that exists already,
    // which is how the cycle test closes its loop.
    void AddMembers(CEntityKey key, std::initializer_list<CEntityKey> members)
    {
        CTypedDtbObjectPtrW<CEntityCollection> collection;
        collection.Attach(&database, key);
        collection->AddKeys(Selection(members));
    }

    // Replaces the key of the first input and declares nothing, so the plan's class must already
    // have at least one input.
    void BindInput(CEntityKey plan, CEntityKey input)
    {
        Edit(plan, [&](CPlanBase& p) { p.Inputs()[0].key = input; });
    }

    // The label belongs to the attributes found under the entity's key, so it can be set for a key
    // without opening the entity itself.
    void Label(CEntityKey key, const CString& label)
    {
        CEntityAttributesHolderW attributes;
        attributes.Acquire(&database, key, true);
        attributes->SetName(label);
    }

    // A boundary of one pass in plain form over the points, and the frag
    // that stands for that pass.
    CEntityKey BoundaryFrag(const std::vector<Cxyz<float>>& corners,
                            const std::vector<std::uint64_t>& codes, bool planar = true,
                            bool perpendicular = true)
    {
        CEntityKey boundaryKey = kNoEntity;
        {
            // The holder starts from kNoEntity and makes a new entity, whose key is in boundaryKey
            // afterwards. The block lets go of the holder before the entity is committed.
            CEntityHolderW<CTessBoundary> boundary(&database, kTypeTessBoundary, boundaryKey);
            boundary->points = MsArray(planar);
            for (const Cxyz<float>& p : corners)
                boundary->points.AppendPoint(p);
            // With run off, the pass stores one value for each point, so count has to equal the
            // number of values pushed below.
            GridC pass;
            pass.run = false;
            pass.count = codes.size();
            for (const std::uint64_t code : codes)
                pass.values.push_back(CGridVal::FromCode(code));
            boundary->passes.push_back(pass);
            boundary->perpendicular = perpendicular;
        }
        database.GetEntityStore().CommitEntity(boundaryKey);
        // The boundary has exactly one pass, so index 0 is the valid one. Callers get the key of
        // the frag and must read toolpathKey from it if they need the boundary.
        return Frag(boundaryKey, 0);
    }

    // A frag that stands for the boundary's pass.
    CEntityKey Frag(CEntityKey boundaryKey, std::uint64_t pass)
    {
        // The pass index is stored unchecked, which lets a test make a frag that points past the
        // passes of its boundary.
        CEntityKey key = kNoEntity;
        {
            CEntityHolderW<CToolpathFrag> frag(&database, kTypeToolpathFrag, key);
            frag->toolpathKey = boundaryKey;
            frag->passIndex = pass;
        }
        database.GetEntityStore().CommitEntity(key);
        return key;
    }

    // The angles are given in radians; the writer turns them into degrees in the macro text.
    CEntityKey BoundaryCollection(std::initializer_list<CEntityKey> members, double a, double b,
                                  double c)
    {
        const CEntityKey key = Create(kTypeTessBoundaryCollection);
        CTypedDtbObjectPtrW<CTessBoundaryCollection> collection;
        collection.Attach(&database, key);
        collection->AddKeys(Selection(members));
        collection->SetRotation(a, b, c);
        return key;
    }

    // A plan of the kind with a new collection of the type as its output.
    CEntityKey PlanWithOutput(std::int32_t kind, std::int32_t output, std::int32_t collectionType,
                              CEntityKey& collection)
    {
        // Drilling data and hole shapes are written from a collection that hangs on an output of
        // the plan. CreateOutput makes that collection, and its key is handed back through the
        // reference so that the caller can fill it.
        const CEntityKey plan = Create(kind);
        Edit(plan, [&](CPlanBase& p) {
            EXPECT_TRUE(
                p.CreateOutput(output, collectionType, false, "Kavrel undocumented parameter"));
            collection = p.FindOutputKey(output);
        });
        return plan;
    }

    // The shape key is left as it was created. A test that needs a hole with a shape has to set it
    // afterwards.
    CEntityKey Hole(const Cxyz<double>& position, const Cxyz<double>& axis, bool through)
    {
        const CEntityKey key = Create(kTypeDrillingData);
        CTypedDtbObjectPtrW<CDrillingData> hole;
        hole.Attach(&database, key);
        hole->position = position;
        hole->axis = axis;
        hole->throughHole = through;
        return key;
    }

    // Runs the written macro's main in this fixture's database.
    EntityList Run(const std::string& path)
    {
        // The macro is started without selected plans, so this suits macros that create what they
        // need. One that reads elSelectedPlans has to be run directly with a filled list.
        EntityList inputs(false);
        EntityList result(false);
        EXPECT_TRUE(RunMacroFile(&database, path, "main", kNoEntity, inputs, result));
        return result;
    }

    // Each fixture has a folder of its own, so a test that runs a macro in a second fixture must
    // pass the path from the folder of the first.
    CScratchFolder folder;
};

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The lines of plans without labels, inputs or changed definitions.
std::string BarePlanLine(const std::string& name, std::int32_t kind,
                         const std::string& display = "bDisplayDialogs")
{
    // The spaces matter because callers compare whole text: an empty list is written here as "[s:
    // ]", whereas the fixed blocks of the writer contain "[s:]". Callers give the name with its
    // number, which depends on the order of the listing.
    return "\tentity " + name + " = CreatePlan(" + std::to_string(kind) +
           ", [s: ], [e: ], [s: ], [s: ], " + display + ");\r\n";
}
}  // namespace

// With nothing selected, the text is just the frame plus the project settings plan. That plan gets
// a literal true and so shows its dialog although bDisplayDialogs is false.
TEST(CPlanMacroWriter, FileFrameAroundAnEmptySelection)
{
    SWriterFixture f;
    const SWritten written = f.Write(f.Selection({}), {.projectSettings = true});
    EXPECT_TRUE(written.result);
    const std::string& text = written.text;
    ASSERT_TRUE(text.starts_with("// Kavrel 1,0,0,0\r\n// ")) << text;
    // The second line holds a date and cannot be compared. The first line is 17 characters and a
    // line end, so the second begins at index 19. Searching from 20 finds the end of the second
    // line, and adding 2 steps over its line break.
    const std::string afterDate = text.substr(text.find("\r\n", 20) + 2);
    EXPECT_EQ(afterDate,
              "entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)\r\n"
              "{\r\n"
              "\tbool bDisplayDialogs = false;\r\n"
              "\r\n"
              "\tentity ekProjectSettings = CreatePlan(5201, [s: ], [e: ], [s:], [s:], true);\r\n"
              "\r\n"
              "\treturn [e: ];\r\n"
              "}\r\n");
}

// Just the two readers are selected. The plan and the collection they read are pulled in ahead of
// them, written once although both need them, and left out of the returned list. One counter
// numbers plans and collections together, hence ekPlan0, ekCollection1, ekPlan2.
TEST(CPlanMacroWriter, EntitiesComeAfterWhatTheyReadAndOnlyOnce)
{
    SWriterFixture f;
    const CEntityKey first = f.Create(kTypeBareTestPlan);
    const CEntityKey plans = f.Collection(kTypePlanCollection, {first});
    const CEntityKey reader = f.Create(kTypeToolTestPlan);
    const CEntityKey otherReader = f.Create(kTypeToolTestPlan);
    f.BindInput(reader, plans);
    f.BindInput(otherReader, plans);
    const SWritten written =
        f.Write(f.Selection({reader, otherReader}), {.alwaysWriteLabel = false});
    EXPECT_TRUE(written.result);
    // The name comes from the factory, so the test checks that the writer uses the registered name
    // and does not repeat its wording.
    const std::string input =
        "\"" + CParameterFactory::Instance()->GetName(kMachiningPassesIn) + "\"";
    const std::string expected =
        "\r\n\t// \r\n" + BarePlanLine("ekPlan0", kTypeBareTestPlan) +
        "\r\n\t// Collection of plans\r\n"
        "\tentity ekCollection1 = CreateCollectionEx([e: ekPlan0], 5109);\r\n"
        "\r\n\t// \r\n"
        "\tentity ekPlan2 = CreatePlan(9911, [s: " +
        input +
        "], [e: ekCollection1], [s: ], [s: ], bDisplayDialogs);\r\n"
        "\r\n\t// \r\n"
        "\tentity ekPlan3 = CreatePlan(9911, [s: " +
        input +
        "], [e: ekCollection1], [s: ], [s: ], bDisplayDialogs);\r\n"
        "\r\n\treturn [e: ekPlan2, ekPlan3];\r\n}\r\n";
    EXPECT_TRUE(written.text.ends_with(expected)) << written.text;
}

// A changed definition is written as a name in one list and its value at the same place in the
// next. The label goes the same way, under the name DefaultEntityLabel.
TEST(CPlanMacroWriter, ChangedDefinitionsAndLabelsAreStringLiterals)
{
    SWriterFixture f;
    const CEntityKey plan = f.Create(kTypeToolTestPlan);
    f.Edit(plan, [](CPlanBase& p) { p.FindParameter(kToolCutterDiameter)->defaultText = "8"; });
    const CString label = "Rough \"A\" \\1";
    f.Label(plan, label);
    const SWritten written = f.Write(f.Selection({plan}));
    EXPECT_TRUE(written.result);
    // The label's definition is an expression: the label as a literal, itself
    // written as a literal, so that running the macro gives the label back.
    const std::string labelValue = "\"\\\"Rough \\\\\\\"A\\\\\\\" \\\\\\\\1\\\"\"";
    // Two rounds of escaping apply. A quote in the label becomes backslash and quote in the first
    // and three backslashes and a quote in the second; a backslash becomes two and then four. With
    // one round missing, the macro would evaluate the label as something other than a string.
    EXPECT_EQ(MacroStringLiteral(QuoteMacroString(label)), labelValue);
    const std::string diameter =
        "\"" + CParameterFactory::Instance()->GetName(kToolCutterDiameter) + "\"";
    EXPECT_TRUE(Contains(written.text, "[s: \"DefaultEntityLabel\", " + diameter +
                                           "], [s: " + labelValue + ", \"8\"], bDisplayDialogs);"))
        << written.text;

    // Without AlwaysWriteLabel a label equal to the evaluated default, but
    // for case, is left out.
    f.Label(plan, "TEST 1");
    const SWritten unlabelled = f.Write(f.Selection({plan}), {.alwaysWriteLabel = false});
    // The label's name and its value must vanish together, or the remaining names and values would
    // no longer pair up.
    EXPECT_TRUE(Contains(unlabelled.text, "[s: " + diameter + "], [s: \"8\"]")) << unlabelled.text;
}

// A piece holds at most 1020 units between its quotes, and the pieces are joined by plus signs, so
// the macro evaluates them to one string again. Empty text still has to give a pair of quotes.
TEST(CPlanMacroWriter, LiteralsAreCutIntoPiecesTheLexerTakes)
{
    // One less than the limit, so that whatever follows and takes two units would straddle the
    // cut.
    const std::string a1019(1019, 'a');
    struct Case
    {
        const char* name;
        CString text;
        CString literal;
    };
    // 2500 characters split into 1020, 1020 and 460. An escaped quote takes two units, and 1019 +
    // 2 = 1021 is too long, so the whole escape moves to the next piece and the first stays at
    // 1019. The character outside the basic plane is two UTF-16 units and moves in the same way.
    const Case cases[] = {
        {"empty", "", "\"\""},
        {"quote and backslash", "say \"x\\y\"", "\"say \\\"x\\\\y\\\"\""},
        {"2500 characters", std::string(2500, 'b'),
         "\"" + std::string(1020, 'b') + "\" + \"" + std::string(1020, 'b') + "\" + \"" +
             std::string(460, 'b') + "\""},
        {"an escape is never cut", a1019 + "\"", "\"" + a1019 + "\" + \"\\\"\""},
        {"a character outside the basic plane is never cut", a1019 + "\xF0\x9F\x94\xA9",
         "\"" + a1019 + "\" + \"\xF0\x9F\x94\xA9\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MacroStringLiteral(c.text), c.literal);
    }
}

// These selections are reported by a false result, not by an exception, and the file still ends as
// a complete macro that returns an empty list.
TEST(CPlanMacroWriter, WhatCannotBeRecreatedStopsTheListing)
{
    SWriterFixture f;
    struct Case
    {
        const char* name;
        // A function and not a key, so that each entity is made when its turn comes and a failure
        // while making it is reported under the name of its case.
        std::function<CEntityKey()> make;
    };
    const Case cases[] = {
        {"a plan reading geometry",
         [&] {
             const CEntityKey plan = f.Create(kTypeToolTestPlan);
             f.BindInput(plan, f.Create(110));
             return plan;
         }},
        {"a collection of a colour",
         [&] { return f.Collection(kTypeEntityCollection, {f.Create(5100)}); }},
        {"a collection kind without a writer", [&] { return f.Create(5107); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SWritten written = f.Write(f.Selection({c.make()}));
        EXPECT_FALSE(written.result);
        EXPECT_TRUE(written.text.ends_with("\r\n\treturn [e: ];\r\n}\r\n")) << written.text;
        // An entity without a name in the macro would leave a gap in the list of inputs, which
        // shows up as this text.
        EXPECT_FALSE(Contains(written.text, "[e: , ")) << written.text;
    }
}

// Sources have to be written before their readers, and in a loop there is no such order. The
// writer must notice this and raise an error; following the members without a check would never
// end.
TEST(CPlanMacroWriter, CycleOfReadsRaises)
{
    SWriterFixture f;
    const CEntityKey inner = f.Create(kTypeEntityCollection);
    const CEntityKey outer = f.Collection(kTypeEntityCollection, {inner});
    // Outer needs the key of inner when it is created, so the link back can be added only now.
    f.AddMembers(inner, {outer});
    EXPECT_EQ(MaskedLine(FailureText([&] { f.Write(f.Selection({outer})); }),
                         "plans\\Framework\\PlanMacroWriter"),
              "The plans read each other in a cycle and cannot be written as macro source. "
              "[exception thrown from plans\\Framework\\PlanMacroWriter, line N.]");
}

// The blocks form a chain through their blocking plans: the archiver waits for the listed plan,
// and the closer waits for the archiver. Written in another order, a block would name an entity
// that is not declared yet. The returned list stays as it was, with the selected plan alone.
TEST(CPlanMacroWriter, ArchiverAndCloserBlocksFollowTheListing)
{
    SWriterFixture f;
    const CEntityKey plan = f.Create(kTypeBareTestPlan);
    // The flags are bits and can be combined; here both blocks are requested in one run.
    const SWritten written =
        f.Write(f.Selection({plan}), {.appendFlags = CPlanMacroWriter::kAppendArchiver |
                                                     CPlanMacroWriter::kAppendCloser});
    EXPECT_TRUE(written.text.ends_with(
        BarePlanLine("ekPlan0", kTypeBareTestPlan) +
        "\r\n\tentity ekArchiverBlockingCollection = CreateCollectionEx([e: ekPlan0], 5109);\r\n"
        "\tentity ekArchiverBlockingPlans = CreatePlan(5175, [s: \"CollectionOfPlansIn\"], "
        "[e: ekArchiverBlockingCollection], [s:], [s:], bDisplayDialogs);\r\n"
        "\tentity ekArchiverPlan = CreatePlan(5161, [s: \"ArchiverBlockingPlans\", \"Entities\"], "
        "[e: ekArchiverBlockingPlans, CreateCollectionEx(CreateFrameWindow([e: ekPlan0]), 5106)], "
        "[s: ], [s: ], bDisplayDialogs);\r\n"
        "\r\n\tentity ekCloserBlockingCollection = CreateCollectionEx([e: ekArchiverPlan], "
        "5109);\r\n"
        "\tentity ekCloserBlockingPlans = CreatePlan(5175, [s: \"CollectionOfPlansIn\"], "
        "[e: ekCloserBlockingCollection], [s:], [s:], bDisplayDialogs);\r\n"
        "\tCreatePlan(5205, [s: \"BlockingPlans\"], [e: ekCloserBlockingPlans], "
        "[s: \"CloseApplication\"], [s: \"true\"], bDisplayDialogs);\r\n"
        "\r\n\treturn [e: ekPlan0];\r\n}\r\n"))
        << written.text;
}

// In this mode the shared variable stays false and the loader's own line carries a literal true,
// so the other plans can go on using bDisplayDialogs.
TEST(CPlanMacroWriter, DialogsOnlyForTheDatabaseLoader)
{
    SWriterFixture f;
    const CEntityKey loader = f.Create(5153);
    const CEntityKey plan = f.Create(kTypeBareTestPlan);
    const SWritten written =
        f.Write(f.Selection({loader, plan}),
                {.alwaysWriteLabel = false, .dialogMode = CPlanMacroWriter::kDialogsForLoaderOnly});
    EXPECT_TRUE(Contains(written.text, "\tbool bDisplayDialogs = false;\r\n"));
    EXPECT_TRUE(Contains(written.text, "CreatePlan(5153, [s: ], [e: ], [s: ], [s: ], true);"))
        << written.text;
    // Unrelated plans come out last selected first.
    EXPECT_TRUE(Contains(written.text, BarePlanLine("ekPlan0", kTypeBareTestPlan))) << written.text;
    // The declaration belongs to the frame of the file, so an empty selection is enough to see the
    // other value of the switch.
    EXPECT_TRUE(
        Contains(f.Write(f.Selection({}), {.dialogMode = CPlanMacroWriter::kDialogsOn}).text,
                 "\tbool bDisplayDialogs = true;\r\n"));
}

// With this option the selected surfaces are not re-created. The macro takes the first plan
// selected when it is run, and readers of the original surfaces refer to that variable.
TEST(CPlanMacroWriter, TriangulatedSurfacesComeFromTheSelection)
{
    SWriterFixture f;
    const CEntityKey surfaces = f.Create(5156);
    const CEntityKey plan = f.Create(kTypeToolTestPlan);
    f.BindInput(plan, surfaces);
    const SWritten written = f.Write(f.Selection({surfaces, plan}), {.triangulatedSurfaces = true});
    EXPECT_TRUE(written.result);
    EXPECT_TRUE(Contains(written.text,
                         "\tentity ekTriangulatedSurfaces = GetSinglet(elSelectedPlans, 0);\r\n"));
    // A second creation would defeat the option: the reader could then be bound to new surfaces in
    // place of the selected ones.
    EXPECT_FALSE(Contains(written.text, "CreatePlan(5156")) << written.text;
    EXPECT_TRUE(Contains(written.text, "[e: ekTriangulatedSurfaces]")) << written.text;
}

// Only the window is selected. Its plan is found through the window's list, written first because
// CreateFrameWindow names it, and left out of the returned list.
TEST(CPlanMacroWriter, FrameWindowAfterItsPlans)
{
    SWriterFixture f;
    const CEntityKey plan = f.Create(kTypeBareTestPlan);
    const CEntityKey window = f.Create(kTypeFrameWindowEntity);
    {
        // The block gives up write access to the window before the writer opens it.
        CTypedDtbObjectPtrW<CFrameWindowEntity> frame;
        frame.Attach(&f.database, window);
        frame->plans.Add(plan);
    }
    const SWritten written = f.Write(f.Selection({window}));
    EXPECT_TRUE(written.result);
    EXPECT_TRUE(
        written.text.ends_with(BarePlanLine("ekPlan0", kTypeBareTestPlan) +
                               "\r\n\t// Frame window\r\n"
                               "\tentity ekFrameWindow1 = CreateFrameWindow([e: ekPlan0]);\r\n"
                               "\r\n\treturn [e: ekFrameWindow1];\r\n}\r\n"))
        << written.text;
}

// This entry point writes to a file that the caller has opened, and the caller closes it as well.
TEST(CPlanMacroWriter, ProblemReportWritesThePlanIntoAnOpenFile)
{
    SWriterFixture f;
    const CEntityKey plan = f.Create(kTypeBareTestPlan);
    const std::string path = f.folder / "report.mco";
    // Binary mode keeps the bytes as the writer sends them; text mode would alter line ends on
    // Windows.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(WritePlanMacro(f.database, plan, file));
    // Closing flushes the stream, so the size below counts all that was written.
    std::fclose(file);
    // Just a sign that a macro was written at all. The exact text is covered by the tests that use
    // Write.
    EXPECT_GT(ReadWholeFile(path).size(), 100u);
    EXPECT_EQ(FailureText([&] {
                  // The folder "none" was not created, so the file cannot be opened. The
                  // constructor has to report this itself, as no other method is called on the
                  // object.
                  CPlanMacroWriter(f.database, f.folder / "none/x.mco", false, false, false, 0, 0);
              }).empty(),
              false);
}

// Covers the steps that change numbers on the way out: angles become degrees, z is dropped, and
// the factor level is removed from the codes. The last argument of each boundary is its
// perpendicular flag.
TEST(CPlanMacroWriter, BoundaryCollectionInDegreesAfterItsBoundaries)
{
    SWriterFixture f;
    // Bits 20 to 23 of the second code hold a factor level, which is not written.
    const CEntityKey planar = f.BoundaryFrag({{0, 0, 0}, {1.5f, 0, 0}, {1.5f, -2, 0}, {0, 2, 0}},
                                             {0, 0x40F00001, 0x04000002, 3}, true, false);
    // The z values 3, 6 and 9 are there to show that they do not reach the text, which lists x and
    // y pairs only.
    const CEntityKey spatial = f.BoundaryFrag({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {0, 1, 2});
    const CEntityKey collection = f.BoundaryCollection({planar, spatial}, 0, HalfPi, Pi);
    const SWritten written = f.Write(f.Selection({collection}));
    EXPECT_TRUE(written.result);
    // Code 0x40F00001 without bits 20 to 23 is 0x40000001, written as 1073741825. The third code,
    // 0x04000002, has none of those bits set and stays 67108866. HalfPi and Pi come out as 90 and
    // 180.
    EXPECT_TRUE(written.text.ends_with(
        "\r\n\t// 2D boundary\r\n"
        "\tentity ekBoundary0 = Create2DBoundary([r: 0, 0, 1.5, 0, 1.5, -2, 0, 2], "
        "[i: 0, 1073741825, 67108866, 3], false);\r\n"
        "\r\n\t// 2D boundary\r\n"
        "\tentity ekBoundary1 = Create2DBoundary([r: 1, 2, 4, 5, 7, 8], [i: 0, 1, 2], true);\r\n"
        "\r\n\t// collection of 2D boundaries\r\n"
        "\tentity ekBoundaryCollection2 = Create2DBoundaryCollectionEx(0, 90, 180, "
        "[e: ekBoundary0, ekBoundary1]);\r\n"
        "\r\n\treturn [e: ekBoundaryCollection2];\r\n}\r\n"))
        << written.text;
}

// Two frags with different keys stand for the same pass of the same boundary. The writer must
// recognise the pass and not just the frag, and name one variable twice in the collection.
TEST(CPlanMacroWriter, FragsOfOnePassShareOneBoundary)
{
    SWriterFixture f;
    const CEntityKey first = f.BoundaryFrag({{0, 0, 0}, {1, 0, 0}}, {0, 1});
    CEntityKey boundary = kNoEntity;
    {
        // BoundaryFrag returns the frag alone, so the key of the boundary is read back from it.
        // The block closes the frag again before the writer runs.
        CEntityHolderR<CToolpathFrag> frag(&f.database, first);
        boundary = frag->toolpathKey;
    }
    const CEntityKey second = f.Frag(boundary, 0);
    const SWritten written = f.Write(f.Selection({f.BoundaryCollection({first, second}, 0, 0, 0)}));
    EXPECT_TRUE(written.result);
    // The first and the last match being the same means there is one call. The opening bracket
    // belongs to the search text, because without it Create2DBoundaryCollectionEx would match too.
    EXPECT_EQ(written.text.find("Create2DBoundary("), written.text.rfind("Create2DBoundary("))
        << written.text;
    EXPECT_TRUE(Contains(written.text,
                         "Create2DBoundaryCollectionEx(0, 0, 0, [e: ekBoundary0, ekBoundary0]);"))
        << written.text;

    // A frag past its boundary's passes cannot stand for anything.
    const CEntityKey stray = f.Frag(boundary, 1);
    // The boundary has one pass, so index 1 is already past the end. This raises an error, unlike
    // entities that merely have no written form, for which WriteMacro returns false.
    EXPECT_EQ(MaskedLine(FailureText([&] {
                             f.Write(f.Selection({f.BoundaryCollection({stray}, 0, 0, 0)}));
                         }),
                         "plans\\Framework\\PlanMacroWriter"),
              "A boundary frag names a pass that its boundary does not have; the boundary cannot "
              "be written as macro source. [exception thrown from "
              "plans\\Framework\\PlanMacroWriter, line N.]");
}

// Three elements with different values are enough to pin the order. R23 lands at index 7 and T1 at
// index 9, as they do when the rotation goes column by column and the translation follows. Going
// by rows with T1 after R13 would put them at 6 and 3.
TEST(CPlanMacroWriter, TransformationMatrixInTheOrderTheBuiltinReads)
{
    SWriterFixture f;
    const CEntityKey key = f.Create(kTypeIGESTransformationMatrix);
    {
        CTypedDtbObjectPtrW<IGESTransformationMatrix> matrix;
        matrix.Attach(&f.database, key);
        matrix->R11 = 1;
        matrix->T1 = 10;
        matrix->R23 = -0.25;
    }
    const SWritten written = f.Write(f.Selection({key}));
    EXPECT_TRUE(written.result);
    // The elements that were not set appear as 0, the diagonal included, so a newly created matrix
    // is not the identity.
    EXPECT_TRUE(written.text.ends_with("\r\n\t// Transformation Matrix\r\n"
                                       "\tentity ekTransform0 = CreateTransformationMatrix("
                                       "[r: 1, 0, 0, 0, 0, 0, 0, -0.25, 0, 10, 0, 0]);\r\n"
                                       "\r\n\treturn [e: ekTransform0];\r\n}\r\n"))
        << written.text;
}

// Compares entities and not text, so it also catches a writer and a builtin that disagree about
// the order or the unit of the arguments.
TEST(CPlanMacroWriter, WrittenBoundariesAndMatricesRunBackToEqualEntities)
{
    SWriterFixture f;
    const std::vector<Cxyz<float>> corners = {
        {0, 0, 0}, {12.5f, 0, 0}, {12.5f, 7.25f, 0}, {-3.125f, 7.25f, 0}};
    // The second code has bit 20 set, which belongs to the factor level. It must come back as 1,
    // and the mask in the comparison below allows for that.
    const std::vector<std::uint64_t> codes = {0, 0x00100001, 2, 3, 0};
    const CEntityKey frag = f.BoundaryFrag(corners, codes, true, false);
    const double a = 0.3, b = -1.2, c = 2.5;
    const CEntityKey collection = f.BoundaryCollection({frag}, a, b, c);
    const CEntityKey matrixKey = f.Create(kTypeIGESTransformationMatrix);
    // Listed by rows with the translation as fourth column, unlike the order in the macro. The
    // values are exact in binary and differ enough to expose swapped elements, so they can be
    // compared without a tolerance.
    const double values[12] = {0.5, 0.25, -0.125, 3, 0.75, 1, -0.5, -4, 1, 0, 0.375, 12.5};
    {
        CTypedDtbObjectPtrW<IGESTransformationMatrix> matrix;
        matrix.Attach(&f.database, matrixKey);
        auto& m = *matrix;
        m.R11 = values[0], m.R12 = values[1], m.R13 = values[2], m.T1 = values[3];
        m.R21 = values[4], m.R22 = values[5], m.R23 = values[6], m.T2 = values[7];
        m.R31 = values[8], m.R32 = values[9], m.R33 = values[10], m.T3 = values[11];
    }
    ASSERT_TRUE(f.Write(f.Selection({collection, matrixKey})).result);

    // A second database makes sure that the entities come from the macro and cannot be the
    // originals.
    SWriterFixture fresh;
    const EntityList made = fresh.Run(f.folder / "plans.mco");
    // The checks below rely on the returned order: the collection first and the matrix second, as
    // they were selected.
    ASSERT_EQ(made.Size(), 2u);
    CEntityHolderR<CTessBoundaryCollection> copy(&fresh.database, made.Elements()[0]);
    // The angles pass through degrees and back, which can cost the last digits, hence a tolerance
    // here but not for the coordinates.
    EXPECT_NEAR(copy->GetARotation(), a, 1e-12);
    EXPECT_NEAR(copy->GetBRotation(), b, 1e-12);
    EXPECT_NEAR(copy->GetCRotation(), c, 1e-12);
    // The first member is opened next, so an empty collection has to stop the test here.
    ASSERT_FALSE(copy->GetMembers().IsEmpty());
    CEntityHolderR<CToolpathFrag> copyFrag(&fresh.database, copy->GetMembers().Elements()[0]);
    CEntityHolderR<CTessBoundary> boundary(&fresh.database, copyFrag->toolpathKey);
    EXPECT_FALSE(boundary->perpendicular);
    ASSERT_EQ(boundary->points.PointCount(), corners.size());
    // Only x and y are compared, because z is not part of the written boundary.
    for (std::size_t i = 0; i < corners.size(); ++i) {
        EXPECT_EQ(boundary->points.Point(i).x, corners[i].x);
        EXPECT_EQ(boundary->points.Point(i).y, corners[i].y);
    }
    ASSERT_EQ(boundary->passes.size(), 1u);
    // The pass is read through a grid, so the check does not depend on whether the copy is stored
    // in plain form or as runs.
    FGridC grid(boundary->passes[0]);
    ASSERT_EQ(grid.count, codes.size());
    // The mask 0xF00000 covers bits 20 to 23, which the writer drops: 0x00100001 is expected as 1,
    // while the other codes are unaffected.
    for (std::uint64_t i = 0; i < grid.count; ++i)
        EXPECT_EQ(GetGridPoint(grid, i).code, codes[i] & ~std::uint64_t{0xF00000}) << i;

    CEntityHolderR<IGESTransformationMatrix> matrix(&fresh.database, made.Elements()[1]);
    const double read[12] = {matrix->R11, matrix->R12, matrix->R13, matrix->T1,
                             matrix->R21, matrix->R22, matrix->R23, matrix->T2,
                             matrix->R31, matrix->R32, matrix->R33, matrix->T3};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(read[i], values[i]) << i;
}

// The data of these plans lies in an output collection that CreatePlan cannot fill, so the writer
// adds a call after the plan's own line that puts the data in.
TEST(CPlanMacroWriter, HoleShapeAndDrillingDataFollowTheirPlans)
{
    SWriterFixture f;
    CEntityKey shapes = kNoEntity;
    // Plan kind 5229 is expected to hold its shapes in output 7658, and kind 5221 its holes in
    // output 7531. The writer looks for these outputs, so the test has to create the same ones.
    const CEntityKey holesPlan = f.PlanWithOutput(5229, 7658, kTypeEntityCollection, shapes);
    // The three lists are lengths, top diameters and bottom diameters, with one entry for each
    // section of the hole.
    const CEntityKey shape =
        f.database.FindCompositeHoleShape(HoleShapeKey({2.5, 0.1}, {6, 6}, {6, 0}));
    f.AddMembers(shapes, {shape});
    CEntityKey holes = kNoEntity;
    const CEntityKey drillingPlan = f.PlanWithOutput(5221, 7531, 5098, holes);
    f.AddMembers(holes,
                 {f.Hole({1.25, 0, -3}, {0, 0, 1}, false), f.Hole({0.1, 2, 0}, {0, -1, 0}, true)});
    const SWritten written = f.Write(f.Selection({holesPlan, drillingPlan}));
    EXPECT_TRUE(written.result);
    // The macro lists the shape by section: length, top diameter, bottom diameter. The lists above
    // therefore become 2.5, 6, 6 for the first section and 0.1, 6, 0 for the second. The plan
    // selected first is ekPlan1 because unrelated plans are written last selected first.
    EXPECT_TRUE(Contains(
        written.text, BarePlanLine("ekPlan1", 5229) +
                          "\r\n\t// Hole Shape Definition\r\n"
                          "\tAddHoleShapeToPlan(1, [e: ekPlan1], [r: 2.5, 6, 6, 0.1, 6, 0]);\r\n"))
        << written.text;
    // Each hole takes seven numbers: three for the position, three for the axis and a last one
    // that is 1 for a through hole and -1 otherwise. Two holes thus give fourteen numbers in one
    // list.
    EXPECT_TRUE(
        Contains(written.text, BarePlanLine("ekPlan0", 5221) +
                                   "\r\n\t// drilling data collection\r\n"
                                   "\tAddDrillingDataToPlanVersioned( 1, [e: ekPlan0], "
                                   "[r: 1.25, 0, -3, 0, 0, 1, -1, 0.1, 2, 0, 0, -1, 0, 1]);\r\n"))
        << written.text;

    // A plan without the output that holds its data cannot be written.
    const CEntityKey bare = f.Create(5229);
    // A search that may start only at index 0 is a test for a prefix. It leaves the rest of the
    // message, with its source position, out of the comparison.
    EXPECT_EQ(FailureText([&] {
                  f.Write(f.Selection({bare}));
              }).rfind("Record is not of expected type.", 0),
              0u);
}

// The plan and its shape are both re-created by running the macro, so this checks that the written
// call finds the output of the plan created just before it.
TEST(CPlanMacroWriter, WrittenHoleShapeRunsBackIntoANewCompositeHolesPlan)
{
    SWriterFixture f;
    CEntityKey shapes = kNoEntity;
    const CEntityKey holesPlan = f.PlanWithOutput(5229, 7658, kTypeEntityCollection, shapes);
    f.AddMembers(shapes,
                 {f.database.FindCompositeHoleShape(HoleShapeKey({2.5, 0.125}, {6, 6}, {6, 0}))});
    ASSERT_TRUE(f.Write(f.Selection({holesPlan})).result);

    SWriterFixture fresh;
    const EntityList made = fresh.Run(f.folder / "plans.mco");
    ASSERT_EQ(made.Size(), 1u);
    CEntityHolderR<CPlanBase> plan(&fresh.database, made.Elements()[0]);
    EXPECT_EQ(plan->GetTypeNumber(), 5229);
    // Keys of the first database mean nothing here, so the collection is looked up by the output
    // number on the new plan.
    CEntityHolderR<CEntityCollection> copy(&fresh.database, plan->FindOutputKey(7658));
    ASSERT_EQ(copy->GetMembers().Size(), 1u);
    CEntityHolderR<CCompositeHoleShape> shape(&fresh.database, copy->GetMembers().Elements()[0]);
    // The macro carries the numbers section by section. Getting the three lists back shows that
    // the builtin separates them in the way the writer joined them.
    EXPECT_EQ(shape->lengths, (std::vector<double>{2.5, 0.125}));
    EXPECT_EQ(shape->topDiameters, (std::vector<double>{6, 6}));
    EXPECT_EQ(shape->bottomDiameters, (std::vector<double>{6, 0}));
}

// Takes the one written call out of its macro and runs it against a plan that was prepared by
// hand, so the call is tested apart from the creation of the plan.
TEST(CPlanMacroWriter, WrittenDrillingDataRunsBackIntoTheHolesOfAPlan)
{
    SWriterFixture f;
    CEntityKey holes = kNoEntity;
    const CEntityKey drillingPlan = f.PlanWithOutput(5221, 7531, 5098, holes);
    f.AddMembers(holes,
                 {f.Hole({1.25, 0, -3}, {0, 0, 1}, false), f.Hole({0.1, 2, 0}, {0, -1, 0}, true)});
    const SWritten written = f.Write(f.Selection({drillingPlan}));
    ASSERT_TRUE(written.result);
    const std::size_t call = written.text.find("\tAddDrillingDataToPlanVersioned(");
    ASSERT_NE(call, std::string::npos) << written.text;
    // Cuts from the tab up to the line end without including it; the small macro below adds line
    // ends of its own.
    const std::string line = written.text.substr(call, written.text.find("\r\n", call) - call);

    // A drilling data plan of the fresh database that reads the shape of a
    // Composite Holes plan takes the written line as it stands.
    SWriterFixture fresh;
    CEntityKey shapes = kNoEntity;
    const CEntityKey holesPlan = fresh.PlanWithOutput(5229, 7658, kTypeEntityCollection, shapes);
    // This shape exists only in the fresh database and is not mentioned in the written line.
    // Finding it on the holes later proves that it was taken from the plan bound as input.
    const CEntityKey shape = fresh.database.FindCompositeHoleShape(HoleShapeKey({4}, {3}, {3}));
    fresh.AddMembers(shapes, {shape});
    CEntityKey copies = kNoEntity;
    const CEntityKey copyPlan = fresh.PlanWithOutput(5221, 7531, 5098, copies);
    // The input is found by its number, since its position in the list is not fixed here. Without
    // this binding the holes would have no plan to take their shape from.
    fresh.Edit(copyPlan, [&](CPlanBase& p) {
        for (CPlanIORecord& input : p.Inputs())
            if (input.parameterId == 7662)
                input.key = holesPlan;
    });
    const std::string path = fresh.folder / "holes.mco";
    {
        // The file is closed at the end of the block, so the macro is complete on disk before it
        // is run.
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        // The written line refers to ekPlan0, so the macro has to declare that name first. It is
        // bound to the first selected plan, which is copyPlan.
        const std::string macro =
            "entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)\n{\n"
            "\tentity ekPlan0 = GetSinglet(elSelectedPlans, 0);\n" +
            line + "\n\treturn [e: ekPlan0];\n}\n";
        std::fwrite(macro.data(), 1, macro.size(), file);
        std::fclose(file);
    }
    EntityList inputs(false);
    inputs.Add(copyPlan);
    EntityList result(false);
    // Collects what the macro runner reports, so that a failed run shows its messages and not just
    // a false result.
    struct SLines : IMacroMessageSink
    {
        void MacroMessage(const CString& line) override { text += line + "\n"; }
        std::string text;
    } messages;
    ASSERT_TRUE(RunMacroFile(&fresh.database, path, "main", kNoEntity, inputs, result, &messages))
        << messages.text;

    // The output collection made beforehand is opened by its old key: the call must fill that
    // collection, not replace it.
    CEntityHolderR<CEntityCollection> copy(&fresh.database, copies);
    ASSERT_EQ(copy->GetMembers().Size(), 2u);
    struct Expected
    {
        Cxyz<double> position, axis;
        bool through;
        // The expected label of the hole, which is formed from its position with two spaces after
        // each comma.
        const char* name;
    };
    const Expected expected[] = {{{1.25, 0, -3}, {0, 0, 1}, false, "(1.25,  0,  -3)"},
                                 {{0.1, 2, 0}, {0, -1, 0}, true, "(0.1,  2,  0)"}};
    // Members are compared by index, so the holes must also keep the order in which they were
    // written.
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        CEntityHolderR<CDrillingData> hole(&fresh.database, copy->GetMembers().Elements()[i]);
        EXPECT_EQ(hole->position, expected[i].position);
        EXPECT_EQ(hole->axis, expected[i].axis);
        EXPECT_EQ(hole->throughHole, expected[i].through);
        // The written line holds no shape, so this key can only have come from the Composite Holes
        // plan.
        EXPECT_EQ(hole->shapeKey, shape);
        CEntityAttributesHolderR name;
        name.OpenByKey(&fresh.database, hole->GetKey(), true);
        EXPECT_EQ(name->name, expected[i].name);
    }
}

// The whole macro of a Composite Holes plan and the drilling data plan that
// reads it re-creates, in a database of its own, the plans and equal holes.
TEST(CPlanMacroWriter, WrittenDrillingDataPlanRecreatesEqualHolesInAFreshDatabase)
{
    // The drilling data plan alone is selected further down. The Composite Holes plan has to reach
    // the macro through the input that is bound to it.
    SWriterFixture f;
    CEntityKey shapes = kNoEntity;
    const CEntityKey holesPlan = f.PlanWithOutput(5229, 7658, kTypeEntityCollection, shapes);
    const CEntityKey shape =
        f.database.FindCompositeHoleShape(HoleShapeKey({2.5, 0.125}, {6, 6}, {6, 0}));
    f.AddMembers(shapes, {shape});
    CEntityKey holes = kNoEntity;
    const CEntityKey drillingPlan = f.PlanWithOutput(5221, 7531, 5098, holes);
    f.Edit(drillingPlan, [&](CPlanBase& p) {
        for (CPlanIORecord& input : p.Inputs())
            if (input.parameterId == 7662)
                input.key = holesPlan;
    });
    struct Expected
    {
        Cxyz<double> position, axis;
        bool through;
    };
    // The second hole carries a value with nine significant digits and a slanted axis of unit
    // length (0.36 + 0.64 = 1). Both are compared exactly, so rounding in the written text would
    // show.
    const Expected expected[] = {{{1.25, 0, -3}, {0, 0, 1}, false},
                                 {{0.1, 2, 0.000123456789}, {0, -0.6, 0.8}, true}};
    {
        CTypedDtbObjectPtrW<CEntityCollection> collection;
        collection.Attach(&f.database, holes);
        for (const Expected& e : expected) {
            const CEntityKey hole = f.Hole(e.position, e.axis, e.through);
            {
                // Hole does not set a shape, so it is added here. The inner block releases the
                // hole before it is put into the collection.
                CTypedDtbObjectPtrW<CDrillingData> item;
                item.Attach(&f.database, hole);
                item->shapeKey = shape;
            }
            collection->AddKeys(f.Selection({hole}));
        }
    }
    const SWritten written = f.Write(f.Selection({drillingPlan}));
    ASSERT_TRUE(written.result);
    // The plan is numbered 1 because the Composite Holes plan it reads was written before it and
    // took 0.
    ASSERT_TRUE(Contains(written.text, "\tAddDrillingDataToPlanVersioned( 1, [e: ekPlan1], "))
        << written.text;

    SWriterFixture fresh;
    const EntityList made = fresh.Run(f.folder / "plans.mco");
    // The plan is picked from the returned list by its type, so the test does not depend on its
    // place there or on what else is returned.
    CEntityKey copyPlan = kNoEntity;
    for (const CEntityKey key : made.Elements())
        if (fresh.database.GetEntityStore().GetEntityType(key) == 5221)
            copyPlan = key;
    ASSERT_NE(copyPlan, kNoEntity);
    CEntityHolderR<CPlanBase> plan(&fresh.database, copyPlan);
    CEntityHolderR<CEntityCollection> copy(&fresh.database, plan->FindOutputKey(7531));
    // The output must be a collection of the same type as the original, not just one with equal
    // members.
    EXPECT_EQ(fresh.database.GetEntityStore().GetEntityType(copy->GetKey()), 5098);
    ASSERT_EQ(copy->GetMembers().Size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        CEntityHolderR<CDrillingData> hole(&fresh.database, copy->GetMembers().Elements()[i]);
        EXPECT_EQ(hole->position, expected[i].position);
        EXPECT_EQ(hole->axis, expected[i].axis);
        EXPECT_EQ(hole->throughHole, expected[i].through);
        // The shape is opened next, so a hole without one has to stop the test at this point.
        ASSERT_NE(hole->shapeKey, kNoEntity);
        CEntityHolderR<CCompositeHoleShape> copiedShape(&fresh.database, hole->shapeKey);
        // The shape has a key of its own in this database, so it is compared by its dimensions and
        // not by key.
        EXPECT_EQ(copiedShape->lengths, (std::vector<double>{2.5, 0.125}));
        EXPECT_EQ(copiedShape->topDiameters, (std::vector<double>{6, 6}));
        EXPECT_EQ(copiedShape->bottomDiameters, (std::vector<double>{6, 0}));
    }
}

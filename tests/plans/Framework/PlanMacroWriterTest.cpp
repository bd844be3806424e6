#include "plans/Framework/PlanMacroWriter.h"

#include <gtest/gtest.h>

#include "Database/EntityAttributes.h"
#include "Dialogs/FrameWindowEntity.h"
#include "Macro/MacroFileLookup.h"
#include "Platform/Utf16.h"
#include "Support/FailureText.h"
#include "Support/ScratchFolder.h"
#include "Tessellation/EntityCollection.h"
#include "plans/Framework/ParameterFactory.h"
#include "plans/Framework/PlanTestSupport.h"

namespace {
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

    SWritten Write(const EntityList& selection, const SWriterOptions& options = {})
    {
        const std::string path = folder / "plans.mco";
        bool result = false;
        {
            CPlanMacroWriter writer(database, path, options.alwaysWriteLabel, options.triangulatedSurfaces,
                                    options.projectSettings, options.dialogMode, options.appendFlags);
            result = writer.WriteMacro(selection);
        }
        const std::string bytes = ReadWholeFile(path);
        EXPECT_GE(bytes.size(), 2u);
        EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
        std::u16string units;
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
            units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                                  static_cast<unsigned char>(bytes[i + 1]) << 8));
        return {result, FromUtf16(units)};
    }

    CEntityKey Collection(std::int32_t type, std::initializer_list<CEntityKey> members)
    {
        const CEntityKey key = Create(type);
        CTypedDtbObjectPtrW<CEntityCollection> collection;
        collection.Attach(&database, key);
        collection->AddKeys(Selection(members));
        return key;
    }

    void BindInput(CEntityKey plan, CEntityKey input)
    {
        Edit(plan, [&](CPlanBase& p) { p.Inputs()[0].key = input; });
    }

    void Label(CEntityKey key, const CString& label)
    {
        CEntityAttributesHolderW attributes;
        attributes.Acquire(&database, key, true);
        attributes->SetName(label);
    }

    CScratchFolder folder;
};

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The lines of plans without labels, inputs or changed definitions.
std::string BarePlanLine(const std::string& name, std::int32_t kind, const std::string& display = "bDisplayDialogs")
{
    return "\tentity " + name + " = CreatePlan(" + std::to_string(kind) +
           ", [s: ], [e: ], [s: ], [s: ], " + display + ");\r\n";
}
}  // namespace

TEST(CPlanMacroWriter, FileFrameAroundAnEmptySelection)
{
    SWriterFixture f;
    const SWritten written = f.Write(f.Selection({}), {.projectSettings = true});
    EXPECT_TRUE(written.result);
    const std::string& text = written.text;
    ASSERT_TRUE(text.starts_with("// Kavrel 1,0,0,0\r\n// ")) << text;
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

TEST(CPlanMacroWriter, EntitiesComeAfterWhatTheyReadAndOnlyOnce)
{
    SWriterFixture f;
    const CEntityKey first = f.Create(kTypeBareTestPlan);
    const CEntityKey plans = f.Collection(kTypePlanCollection, {first});
    const CEntityKey reader = f.Create(kTypeToolTestPlan);
    const CEntityKey otherReader = f.Create(kTypeToolTestPlan);
    f.BindInput(reader, plans);
    f.BindInput(otherReader, plans);
    const SWritten written = f.Write(f.Selection({reader, otherReader}), {.alwaysWriteLabel = false});
    EXPECT_TRUE(written.result);
    const std::string input = "\"" + CParameterFactory::Instance()->GetName(kMachiningPassesIn) + "\"";
    const std::string expected =
        "\r\n\t// \r\n" + BarePlanLine("ekPlan0", kTypeBareTestPlan) +
        "\r\n\t// Collection of plans\r\n"
        "\tentity ekCollection1 = CreateCollectionEx([e: ekPlan0], 5109);\r\n"
        "\r\n\t// \r\n"
        "\tentity ekPlan2 = CreatePlan(9911, [s: " + input + "], [e: ekCollection1], [s: ], [s: ], bDisplayDialogs);\r\n"
        "\r\n\t// \r\n"
        "\tentity ekPlan3 = CreatePlan(9911, [s: " + input + "], [e: ekCollection1], [s: ], [s: ], bDisplayDialogs);\r\n"
        "\r\n\treturn [e: ekPlan2, ekPlan3];\r\n}\r\n";
    EXPECT_TRUE(written.text.ends_with(expected)) << written.text;
}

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
    EXPECT_EQ(MacroStringLiteral(QuoteMacroString(label)), labelValue);
    const std::string diameter = "\"" + CParameterFactory::Instance()->GetName(kToolCutterDiameter) + "\"";
    EXPECT_TRUE(Contains(written.text, "[s: \"DefaultEntityLabel\", " + diameter + "], [s: " + labelValue +
                                           ", \"8\"], bDisplayDialogs);"))
        << written.text;

    // Without AlwaysWriteLabel a label equal to the evaluated default, but
    // for case, is left out.
    f.Label(plan, "TEST 1");
    const SWritten unlabelled = f.Write(f.Selection({plan}), {.alwaysWriteLabel = false});
    EXPECT_TRUE(Contains(unlabelled.text, "[s: " + diameter + "], [s: \"8\"]")) << unlabelled.text;
}

TEST(CPlanMacroWriter, LiteralsAreCutIntoPiecesTheLexerTakes)
{
    const std::string a1019(1019, 'a');
    struct Case
    {
        const char* name;
        CString text;
        CString literal;
    };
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

TEST(CPlanMacroWriter, WhatCannotBeRecreatedStopsTheListing)
{
    SWriterFixture f;
    struct Case
    {
        const char* name;
        std::function<CEntityKey()> make;
    };
    const Case cases[] = {
        {"a plan reading geometry", [&] {
             const CEntityKey plan = f.Create(kTypeToolTestPlan);
             f.BindInput(plan, f.Create(110));
             return plan;
         }},
        {"a collection of a colour", [&] { return f.Collection(kTypeEntityCollection, {f.Create(5100)}); }},
        {"a collection kind without a writer", [&] { return f.Create(5107); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SWritten written = f.Write(f.Selection({c.make()}));
        EXPECT_FALSE(written.result);
        EXPECT_TRUE(written.text.ends_with("\r\n\treturn [e: ];\r\n}\r\n")) << written.text;
        EXPECT_FALSE(Contains(written.text, "[e: , ")) << written.text;
    }
}

TEST(CPlanMacroWriter, CycleOfReadsRaises)
{
    SWriterFixture f;
    const CEntityKey inner = f.Create(kTypeEntityCollection);
    const CEntityKey outer = f.Collection(kTypeEntityCollection, {inner});
    {
        CTypedDtbObjectPtrW<CEntityCollection> collection;
        collection.Attach(&f.database, inner);
        collection->AddKeys(f.Selection({outer}));
    }
    EXPECT_EQ(FailureText([&] { f.Write(f.Selection({outer})); }),
              "The plans read each other in a cycle and cannot be written as macro source. "
              "[exception thrown from plans\\Framework\\PlanMacroWriter, line 164.]");
}

TEST(CPlanMacroWriter, ArchiverAndCloserBlocksFollowTheListing)
{
    SWriterFixture f;
    const CEntityKey plan = f.Create(kTypeBareTestPlan);
    const SWritten written = f.Write(f.Selection({plan}),
                                     {.appendFlags = CPlanMacroWriter::kAppendArchiver | CPlanMacroWriter::kAppendCloser});
    EXPECT_TRUE(written.text.ends_with(
        BarePlanLine("ekPlan0", kTypeBareTestPlan) +
        "\r\n\tentity ekArchiverBlockingCollection = CreateCollectionEx([e: ekPlan0], 5109);\r\n"
        "\tentity ekArchiverBlockingPlans = CreatePlan(5175, [s: \"CollectionOfPlansIn\"], "
        "[e: ekArchiverBlockingCollection], [s:], [s:], bDisplayDialogs);\r\n"
        "\tentity ekArchiverPlan = CreatePlan(5161, [s: \"ArchiverBlockingPlans\", \"Entities\"], "
        "[e: ekArchiverBlockingPlans, CreateCollectionEx(CreateFrameWindow([e: ekPlan0]), 5106)], "
        "[s: ], [s: ], bDisplayDialogs);\r\n"
        "\r\n\tentity ekCloserBlockingCollection = CreateCollectionEx([e: ekArchiverPlan], 5109);\r\n"
        "\tentity ekCloserBlockingPlans = CreatePlan(5175, [s: \"CollectionOfPlansIn\"], "
        "[e: ekCloserBlockingCollection], [s:], [s:], bDisplayDialogs);\r\n"
        "\tCreatePlan(5205, [s: \"BlockingPlans\"], [e: ekCloserBlockingPlans], "
        "[s: \"CloseApplication\"], [s: \"true\"], bDisplayDialogs);\r\n"
        "\r\n\treturn [e: ekPlan0];\r\n}\r\n"))
        << written.text;
}

TEST(CPlanMacroWriter, DialogsOnlyForTheDatabaseLoader)
{
    SWriterFixture f;
    const CEntityKey loader = f.Create(5153);
    const CEntityKey plan = f.Create(kTypeBareTestPlan);
    const SWritten written = f.Write(f.Selection({loader, plan}),
                                     {.alwaysWriteLabel = false, .dialogMode = CPlanMacroWriter::kDialogsForLoaderOnly});
    EXPECT_TRUE(Contains(written.text, "\tbool bDisplayDialogs = false;\r\n"));
    EXPECT_TRUE(Contains(written.text, "CreatePlan(5153, [s: ], [e: ], [s: ], [s: ], true);")) << written.text;
    EXPECT_TRUE(Contains(written.text, BarePlanLine("ekPlan1", kTypeBareTestPlan))) << written.text;
    EXPECT_TRUE(Contains(f.Write(f.Selection({}), {.dialogMode = CPlanMacroWriter::kDialogsOn}).text,
                         "\tbool bDisplayDialogs = true;\r\n"));
}

TEST(CPlanMacroWriter, TriangulatedSurfacesComeFromTheSelection)
{
    SWriterFixture f;
    const CEntityKey surfaces = f.Create(5156);
    const CEntityKey plan = f.Create(kTypeToolTestPlan);
    f.BindInput(plan, surfaces);
    const SWritten written = f.Write(f.Selection({surfaces, plan}), {.triangulatedSurfaces = true});
    EXPECT_TRUE(written.result);
    EXPECT_TRUE(Contains(written.text, "\tentity ekTriangulatedSurfaces = GetSinglet(elSelectedPlans, 0);\r\n"));
    EXPECT_FALSE(Contains(written.text, "CreatePlan(5156")) << written.text;
    EXPECT_TRUE(Contains(written.text, "[e: ekTriangulatedSurfaces]")) << written.text;
}

TEST(CPlanMacroWriter, FrameWindowAfterItsPlans)
{
    SWriterFixture f;
    const CEntityKey plan = f.Create(kTypeBareTestPlan);
    const CEntityKey window = f.Create(kTypeFrameWindow);
    {
        CTypedDtbObjectPtrW<CFrameWindowEntity> frame;
        frame.Attach(&f.database, window);
        frame->plans.Add(plan);
    }
    const SWritten written = f.Write(f.Selection({window}));
    EXPECT_TRUE(written.result);
    EXPECT_TRUE(written.text.ends_with(BarePlanLine("ekPlan0", kTypeBareTestPlan) +
                                       "\r\n\t// Frame window\r\n"
                                       "\tentity ekFrameWindow1 = CreateFrameWindow([e: ekPlan0]);\r\n"
                                       "\r\n\treturn [e: ekFrameWindow1];\r\n}\r\n"))
        << written.text;
}

TEST(CPlanMacroWriter, ProblemReportWritesThePlanIntoAnOpenFile)
{
    SWriterFixture f;
    const CEntityKey plan = f.Create(kTypeBareTestPlan);
    const std::string path = f.folder / "report.mco";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(WritePlanMacro(f.database, plan, file));
    std::fclose(file);
    EXPECT_GT(ReadWholeFile(path).size(), 100u);
    EXPECT_EQ(FailureText([&] { CPlanMacroWriter(f.database, f.folder / "none/x.mco", false, false, false, 0, 0); })
                  .empty(),
              false);
}

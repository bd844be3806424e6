/*
 * Checks the options pages, the sheet that holds them and the modifier keys asked about when a
 * document opens. A page reads its settings when it is built, Shown turns them into control texts,
 * and OnApply checks the texts and writes them back, so most tests store a value, build a page,
 * edit controls and read the settings again. CSettingsSandbox keeps each test's settings apart and
 * must come before the first page. SInches and SHostScope change program-wide state for one scope
 * and undo it at the end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Core/NumberText.h"
#include "Core/ProgramSettings.h"
#include "Core/RegistryKeys.h"
#include "Core/SettingsStore.h"
#include "Dialogs/MaterialDatabasePage.h"
#include "Dialogs/OptionsPages.h"
#include "Dialogs/PostOptionPages.h"
#include "Support/ScratchFolder.h"

namespace {
CRegistrySettings& Settings()
{
    return CProgramSettings::Instance();
}

// The value names of the section in the user's file, in file order.
std::vector<std::string> WrittenNames(const CString& subkey)
{
    std::vector<std::string> names;
    const auto key =
        ReadSettingsKey(ESettingsHive::user, Settings().KernelKeyPath() + "\\" + subkey);
    // A section that was never written has no key and gives an empty list, which is what the tests
    // for refused input rely on.
    if (key)
        for (const auto& [name, value] : key->values)
            names.push_back(name);
    return names;
}

// Switches the program-wide length unit to inches. The destructor sets index 0 again even when a
// failed ASSERT leaves the test early, so the following tests see millimetres.
struct SInches
{
    SInches() { LengthUnitIndex = 1; }
    ~SInches() { LengthUnitIndex = 0; }
};

// Installs the callbacks that the pages use to reach the application. Their lambdas refer to local
// variables of the test, so declare the scope after those variables: it is then destroyed first
// and no callback outlives what it refers to.
struct SHostScope
{
    explicit SHostScope(SOptionsHost host) { SetOptionsHost(std::move(host)); }
    ~SHostScope() { SetOptionsHost({}); }
};
}  // namespace

TEST(OptionsPages, StoredValuesReadByTheirRulesAndWriteBack)
{
    struct Case
    {
        const char* subkey;  // "axes" or "graphics"
        const char* name;
        std::int32_t stored;
        const char* shown;
        std::int32_t written;
    };
    // Out-of-range numbers are not treated alike: a Depth of 5 becomes the last choice 2 and an
    // Origin of -1 becomes 0, while a RotationModel of 7 falls back to "Free" and is written as 0.
    // The rendering styles have a gap too: 5 turns into 0, but 6 is kept.
    const Case cases[] = {
        {"axes", "Depth", 5, "hidden lines dotted", 2},
        {"axes", "Origin", -1, "model space origin", 0},
        {"graphics", "RotationModel", 3, "BA", 3},
        {"graphics", "RotationModel", 4, "BC", 4},
        {"graphics", "RotationModel", 7, "Free", 0},
        {"graphics", "RotationModel", -2, "Free", 0},
        {"graphics", "DrillingDataRenderStyle", 0, "Points only", 0},
        {"graphics", "DrillingDataRenderStyle", 7, "Points only", 0},
        {"graphics", "DrillingDataRenderStyle", 2, "Points and solid cone/cylinder", 2},
        {"graphics", "StaticRenderingStyle", 5, "Bounding Box", 0},
        {"graphics", "StaticRenderingStyle", 6, "Shaded with Edge", 6},
        {"graphics", "DynamicRenderingStyle", 7, "Same as Static", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.stored));
        CSettingsSandbox sandbox;
        // The comparison goes through std::string because == on two const char pointers would
        // compare addresses.
        const bool axes = std::string(c.subkey) == "axes";
        const CString key = axes ? RegistryKeys().axesOptions : RegistryKeys().graphicsOptions;
        // Stored before the page is built, since the page takes its values in its constructor.
        ASSERT_TRUE(Settings().WriteInt(key, c.name, c.stored));
        CString shown;
        CDataExchange controls;
        bool applied = false;
        if (axes) {
            CAxesOptionsPage page;
            // The page's members are indexes into its text tables, so a value left out of range
            // would read past the table.
            shown = std::string(c.name) == "Depth"
                        ? CAxesOptionsPage::kDepthTexts[static_cast<std::size_t>(page.depth)]
                        : CAxesOptionsPage::kOriginTexts[static_cast<std::size_t>(page.origin)];
            // The controls go back unedited, so whatever OnApply writes comes from the page's own
            // correction of the stored number.
            controls = page.Shown();
            applied = page.OnApply(controls);
        } else {
            CGraphicsOptionsPage page;
            const std::string name = c.name;
            if (name == "RotationModel")
                shown = CGraphicsOptionsPage::kRotationModelTexts[static_cast<std::size_t>(
                    page.rotationModel)];
            else if (name == "DrillingDataRenderStyle")
                shown = CGraphicsOptionsPage::kDrillingStyleTexts[static_cast<std::size_t>(
                    page.drillingRenderStyle)];
            else if (name == "StaticRenderingStyle")
                shown = CGraphicsOptionsPage::kStaticStyleTexts[static_cast<std::size_t>(
                    page.staticStyle)];
            else
                shown = CGraphicsOptionsPage::kDynamicStyleTexts[static_cast<std::size_t>(
                    page.dynamicStyle)];
            controls = page.Shown();
            applied = page.OnApply(controls);
        }
        EXPECT_EQ(shown, c.shown);
        ASSERT_TRUE(applied) << controls.message;
        // No case expects -99, so a value that was never written cannot pass.
        EXPECT_EQ(Settings().ReadInt(key, c.name, -99), c.written);
    }
}

TEST(OptionsPages, EveryRotationModelIndexReadsBackAsItself)
{
    CSettingsSandbox sandbox;
    for (int index = 0; index < 7; ++index) {
        CGraphicsOptionsPage page;
        page.rotationModel = index;
        CDataExchange controls = page.Shown();
        ASSERT_TRUE(page.OnApply(controls));
        // A second page, built after the write, does the reading. If the mappings from index to
        // stored number and back disagreed for one of the seven models, it would show another
        // index.
        EXPECT_EQ(CGraphicsOptionsPage().rotationModel, index);
    }
}

TEST(OptionsPages, NothingStoredShowsTheDefaults)
{
    CSettingsSandbox sandbox;
    CAxesOptionsPage axes;
    CCutterAnimationOptionsPage animation;
    CGraphicsOptionsPage graphics;
    EXPECT_EQ(axes.length, 20.0);
    EXPECT_EQ(axes.graticuleDistance, 5.0);
    EXPECT_EQ(animation.rings, 2);
    EXPECT_EQ(animation.stripes, 50);
    EXPECT_EQ(animation.beadRadius, 8);
    EXPECT_EQ(animation.trailLength, 300.0);
    EXPECT_EQ(animation.minFeedratePercent, -100);
    EXPECT_EQ(graphics.keyboardTranslation, 25.0);
    EXPECT_EQ(graphics.keyboardRotationAngle, 10.0);
    // Whole numbers appear without decimals, so a length of 20.0 is shown as "20".
    EXPECT_EQ(axes.Shown().controlTexts[CAxesOptionsPage::kCtrlLength], "20");
    EXPECT_EQ(animation.Shown().controlTexts[CCutterAnimationOptionsPage::kCtrlMinFeedrate],
              "-100");
}

TEST(OptionsPages, RefusedInputKeepsThePageAndWritesNothing)
{
    struct Case
    {
        const char* what;
        int control;
        const char* typed;
        const char* message;
    };
    // One case for each kind of refusal: an open lower limit, a closed lower limit, an upper limit
    // and a text that is not an integer. The "2x" begins with a valid number, so reading just its
    // leading digits would wrongly accept it.
    const Case cases[] = {
        {"length 0", CAxesOptionsPage::kCtrlLength, "0", "Please enter a number greater than 0"},
        {"rings 1", CCutterAnimationOptionsPage::kCtrlRings, "1",
         "Please enter a number greater than or equal to 2"},
        {"min feedrate 150", CCutterAnimationOptionsPage::kCtrlMinFeedrate, "150",
         "Please enter a number less than or equal to 100"},
        {"rings not a number", CCutterAnimationOptionsPage::kCtrlRings, "2x",
         "Please enter an integer."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSettingsSandbox sandbox;
        const bool axes = c.control == CAxesOptionsPage::kCtrlLength;
        CAxesOptionsPage axesPage;
        CCutterAnimationOptionsPage animationPage;
        // The cast gives both arms of the conditional a common type, so page refers to one of the
        // two objects instead of a copy.
        COptionsPage& page = axes ? static_cast<COptionsPage&>(axesPage) : animationPage;
        CDataExchange controls = page.Shown();
        controls.controlTexts[c.control] = c.typed;
        EXPECT_FALSE(page.OnApply(controls));
        EXPECT_EQ(controls.message, c.message);
        // The other controls hold valid values, so an empty section shows that the whole page is
        // checked before the first value is written.
        EXPECT_TRUE(
            WrittenNames(axes ? RegistryKeys().axesOptions : RegistryKeys().cutterAnimationDlg)
                .empty());
    }
}

TEST(OptionsPages, AStoredValueOutOfRangeIsToldWhenThePageOpens)
{
    CSettingsSandbox sandbox;
    // One below the smallest number of rings, and written directly, past the page's own check.
    ASSERT_TRUE(Settings().WriteInt(RegistryKeys().cutterAnimationDlg, "NumberOfRings", 1));
    CCutterAnimationOptionsPage page;
    const CDataExchange shown = page.Shown();
    // The stored 1 is not corrected silently: filling the controls already fails, before anyone
    // presses OK.
    EXPECT_TRUE(shown.failed);
    EXPECT_EQ(shown.message, "Please enter a number greater than or equal to 2");
}

TEST(OptionsPages, DistancesShowInTheCurrentUnitAndStoreMillimetres)
{
    CSettingsSandbox sandbox;
    SInches inches;
    // The setting is in millimetres, so 25.4 shows as "1" in inches.
    ASSERT_TRUE(Settings().WriteFloat(RegistryKeys().axesOptions, "Length", 25.4f));
    CAxesOptionsPage page;
    CDataExchange controls = page.Shown();
    EXPECT_EQ(controls.controlTexts[CAxesOptionsPage::kCtrlLength], "1");
    // A unit in the text overrides the current one: 10 is stored, not the 254 that ten inches
    // would give.
    controls.controlTexts[CAxesOptionsPage::kCtrlLength] = "10 mm";
    ASSERT_TRUE(page.OnApply(controls)) << controls.message;
    EXPECT_FLOAT_EQ(Settings().ReadFloat(RegistryKeys().axesOptions, "Length", 0), 10.0f);
}

TEST(OptionsPages, LongNumberTextIsReadWhole)
{
    CSettingsSandbox sandbox;
    CCutterAnimationOptionsPage page;
    CDataExchange controls = page.Shown();
    // 43 spaces and three digits make 46 characters, so a reader that cut the text at a shorter
    // length would lose digits or the whole number.
    controls.controlTexts[CCutterAnimationOptionsPage::kCtrlStripes] = std::string(43, ' ') + "250";
    ASSERT_TRUE(page.OnApply(controls)) << controls.message;
    EXPECT_EQ(Settings().ReadInt(RegistryKeys().cutterAnimationDlg, "NumberOfStripes", 0), 250);
}

TEST(OptionsPages, ApplyWritesInThePagesOrder)
{
    CSettingsSandbox sandbox;
    std::vector<std::uint32_t> sent;
    // Declared after sent, which its first callback fills.
    SHostScope host({[&](std::uint32_t message) { sent.push_back(message); }, {}, {}, {}});
    CAxesOptionsPage axes;
    CDataExchange a = axes.Shown();
    ASSERT_TRUE(axes.OnApply(a));
    // The comparison is ordered, so moving one write in OnApply fails the test even when the same
    // names are written.
    EXPECT_EQ(WrittenNames(RegistryKeys().axesOptions),
              (std::vector<std::string>{"Depth", "Origin", "DefaultShowing", "Lettering",
                                        "FixedLengthBool", "Length", "GraticuleBool",
                                        "GraticuleDistance"}));
    CCutterAnimationOptionsPage animation;
    CDataExchange b = animation.Shown();
    ASSERT_TRUE(animation.OnApply(b));
    EXPECT_EQ(WrittenNames(RegistryKeys().cutterAnimationDlg),
              (std::vector<std::string>{"NumberOfRings", "NumberOfStripes", "BeadRadiusInPixels",
                                        "TrailLength", "OptionLastLevels", "MinFeedratePercent",
                                        "MaxFeedratePercent"}));
    CGraphicsOptionsPage graphics;
    CDataExchange c = graphics.Shown();
    ASSERT_TRUE(graphics.OnApply(c)) << c.message;
    EXPECT_EQ(
        WrittenNames(RegistryKeys().graphicsOptions),
        (std::vector<std::string>{
            "StaticRenderingStyle", "DynamicRenderingStyle", "DrawToolpathAtCutterCentre",
            "ShowRenderingTime", "DynamicallyUpdateGraphics", "DrawSurfaceNormals",
            "MaximiseGraphicsWindow", "UseAcceleratedOpenGL", "UseOpenGLPrinting", "RotationModel",
            "KeyboardTranslationDistance", "TranslationSpace", "KeyboardRotationAngle",
            "InFullScreenViewHideMenu", "InFullScreenViewHideToolBars",
            "InFullScreenViewHideTreeView", "DrillingDataRenderStyle"}));
    // Three pages were applied, but just one message went out in all.
    EXPECT_EQ(sent, (std::vector<std::uint32_t>{kMsgSettingsChanged}));
}

TEST(OptionsPages, MousePageMakesTheApplicationRereadItsMouse)
{
    CSettingsSandbox sandbox;
    ASSERT_TRUE(Settings().WriteInt(RegistryKeys().mouseOptions, "MouseType", 3));
    int rereads = 0;
    std::vector<std::uint32_t> sent;
    // The second callback is the request to read the mouse settings again. It checks the order
    // itself, as the two counts afterwards could not show which came first.
    SHostScope host({[&](std::uint32_t message) { sent.push_back(message); },
                     [&] {
                         EXPECT_TRUE(sent.empty());  // the mouse first, then the main window
                         ++rereads;
                     },
                     {},
                     {}});
    CMouseOptionsPage page;
    // The stored 3 is shown as 0, the same fallback to the first choice that other pages make.
    EXPECT_EQ(page.mouseType, 0);
    page.mouseType = 1;
    CDataExchange controls;
    ASSERT_TRUE(page.OnApply(controls));
    EXPECT_EQ(rereads, 1);
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_EQ(Settings().ReadInt(RegistryKeys().mouseOptions, "MouseType", 0), 1);
}

TEST(OptionsPages, GraphicsTranslationIsADistanceOnlyInModelSpace)
{
    CSettingsSandbox sandbox;
    SInches inches;
    struct Case
    {
        std::int32_t space;
        const char* typed;
        float stored;
    };
    // In space 0 the typed 2 is a length in inches and is stored as 2 * 25.4 = 50.8. In space 1 it
    // is a plain number and stays 2.
    const Case cases[] = {{0, "2", 50.8f}, {1, "2", 2.0f}};
    for (const Case& c : cases) {
        CGraphicsOptionsPage page;
        // Set before Shown, so that the text is both written and read under the same space.
        page.translationSpace = c.space;
        CDataExchange controls = page.Shown();
        controls.controlTexts[CGraphicsOptionsPage::kCtrlTranslation] = c.typed;
        ASSERT_TRUE(page.OnApply(controls)) << controls.message;
        EXPECT_FLOAT_EQ(
            Settings().ReadFloat(RegistryKeys().graphicsOptions, "KeyboardTranslationDistance", 0),
            c.stored);
    }
    CGraphicsOptionsPage page;
    CDataExchange controls = page.Shown();
    controls.controlTexts[CGraphicsOptionsPage::kCtrlRotationAngle] = "361";
    // 360 is the last accepted angle, so 361 is refused.
    EXPECT_FALSE(page.OnApply(controls));
    EXPECT_EQ(controls.message, "Please enter a number less than or equal to 360");
}

TEST(OptionsSheet, FacesAndTheRememberedPage)
{
    CSettingsSandbox sandbox;
    {
        // The flag picks the face of the sheet: true gives the tool database editor with two
        // pages, false the full options sheet. The block ends this sheet before the next one is
        // built.
        COptionsSheet editor(true);
        EXPECT_EQ(editor.Caption(), "Tool Database Editor");
        ASSERT_EQ(editor.Pages().size(), 2u);
        EXPECT_EQ(editor.Pages()[0], static_cast<COptionsPage*>(&editor.ToolLibrary()));
        EXPECT_EQ(editor.Pages()[1], static_cast<COptionsPage*>(&editor.Materials()));
    }
    {
        COptionsSheet sheet(false);
        EXPECT_EQ(sheet.Caption(), "Options");
        std::vector<CString> captions;
        for (COptionsPage* page : sheet.Pages())
            captions.push_back(page->Caption());
        // The order matters beyond the looks: page numbers used below, such as the remembered
        // page, are positions in this list.
        EXPECT_EQ(captions, (std::vector<CString>{"Axes", "Cutter Animation", "Entity colors",
                                                  "General", "Graphics", "Mouse", "Post Processor",
                                                  "Post Processor::Macros", "System colors",
                                                  "Tool Database", "Materials"}));
        // "Post Processor::Macros" stands under the post-processing page.
        ASSERT_EQ(sheet.PageTree().size(), 10u);
        // There are eleven pages but ten top items, because one page hangs under another. Item 6
        // is still page 6, as the nesting starts after it.
        const SPageTreeItem& post = sheet.PageTree()[6];
        EXPECT_EQ(post.text, "Post Processor");
        ASSERT_EQ(post.children.size(), 1u);
        EXPECT_EQ(post.children[0].text, "Macros");
        // The data is the page's position in Pages(), not its place in the tree. The text keeps
        // just the part after "::".
        EXPECT_EQ(post.children[0].data, 7);
        // Closing the sheet on page 2 is what the next sheet must remember.
        sheet.SetActivePage(2);
        sheet.DestroyWindow();
    }
    COptionsSheet again(false);
    EXPECT_EQ(again.StartPage(), 2);
    EXPECT_EQ(again.ActivePage(), 2);
    // Closes on page 0, so that 2 is no longer the remembered page.
    again.SetActivePage(0);
    again.DestroyWindow();
}

TEST(OptionsSheet, OkAppliesOnlyShownPagesAndStopsOnARefusal)
{
    CSettingsSandbox sandbox;
    int viewsRefreshed = 0;
    SHostScope host({{}, {}, [&] { ++viewsRefreshed; }, {}});
    COptionsSheet sheet(false);
    sheet.SetActivePage(0);  // axes
    sheet.SetActivePage(1);  // cutter animation
    // One exchange for each page, at the same index as in Pages(). Only the two pages that were
    // made active get their controls filled.
    std::vector<CDataExchange> controls(sheet.Pages().size());
    controls[0] = sheet.Axes().Shown();
    controls[1] = sheet.CutterAnimation().Shown();
    controls[1].controlTexts[CCutterAnimationOptionsPage::kCtrlRings] = "0";
    // Leaves the faulty page out of sight, so that the jump back to page 1 can only come from the
    // refusal.
    sheet.SetActivePage(0);
    EXPECT_FALSE(sheet.OnOK(controls));
    EXPECT_EQ(sheet.ActivePage(), 1);
    // A refused OK stops before the views are refreshed. The second try, with 3 rings, refreshes
    // them once.
    EXPECT_EQ(viewsRefreshed, 0);
    controls[1].controlTexts[CCutterAnimationOptionsPage::kCtrlRings] = "3";
    EXPECT_TRUE(sheet.OnOK(controls));
    EXPECT_EQ(viewsRefreshed, 1);
    EXPECT_EQ(Settings().ReadInt(RegistryKeys().cutterAnimationDlg, "NumberOfRings", 0), 3);
    // The graphics page was never shown: none of its settings were written.
    EXPECT_TRUE(WrittenNames(RegistryKeys().graphicsOptions).empty());
    sheet.SetActivePage(0);
    sheet.DestroyWindow();
}

TEST(GeneralOptionsPage, PlanDefaultsChoice)
{
    CSettingsSandbox sandbox;
    const CString profiles = Settings().KernelKeyPath() + "\\" + RegistryKeys().planDefaults;
    // One profile is put in the user's settings and one in the machine's, because the list has to
    // gather both.
    ASSERT_TRUE(CreateSettingsKey(ESettingsHive::user, profiles + "\\Roughing"));
    ASSERT_TRUE(CreateSettingsKey(ESettingsHive::machine, profiles + "\\Finishing"));
    // Names a profile that does not exist in either place.
    ASSERT_TRUE(Settings().WriteString(RegistryKeys().planDefaults, "DefaultPlanDefaults", "Gone"));
    CGeneralOptionsPage page;
    page.OnInitDialog();
    // The fixed entry stays first, and the profiles of both places follow in one alphabetical
    // list.
    EXPECT_EQ(page.planDefaultsEntries,
              (std::vector<CString>{"<system defaults>", "Finishing", "Roughing"}));
    // The unknown name "Gone" falls back to the first entry, and applying the page then removes it
    // from the settings.
    EXPECT_EQ(page.planDefaultsSelection, 0);
    CDataExchange controls = page.Shown();
    ASSERT_TRUE(page.OnApply(controls)) << controls.message;
    EXPECT_EQ(Settings().ReadString(RegistryKeys().planDefaults, "DefaultPlanDefaults", "x"), "");

    // Index 2 is "Roughing". What gets stored is its name, so the new page finds the entry by
    // searching its own list.
    page.planDefaultsSelection = 2;
    ASSERT_TRUE(page.OnApply(controls));
    CGeneralOptionsPage reread;
    reread.OnInitDialog();
    EXPECT_EQ(reread.planDefaultsSelection, 2);
    EXPECT_EQ(reread.defaultPlanDefaults, "Roughing");
}

TEST(GeneralOptionsPage, TypedTemporaryFolderIsCheckedAsData)
{
    CSettingsSandbox sandbox;
    CScratchFolder folder;
    // Among these are a relative path, a folder that does not exist and a path with a line break
    // followed by a command, which must be refused as a path and not passed on.
    const char* refused[] = {"relative/temp", "/no/such/folder/here", "", "/tmp/\nrm -rf /"};
    for (const char* typed : refused) {
        SCOPED_TRACE(typed);
        CGeneralOptionsPage page;
        CDataExchange controls = page.Shown();
        controls.controlTexts[CGeneralOptionsPage::kCtrlTemporaryFolder] = typed;
        EXPECT_FALSE(page.OnApply(controls));
        EXPECT_NE(controls.message.find("is not a usable path"), CString::npos);
        EXPECT_TRUE(WrittenNames(RegistryKeys().generalOptions).empty());
    }
    CGeneralOptionsPage page;
    CDataExchange controls = page.Shown();
    controls.controlTexts[CGeneralOptionsPage::kCtrlTemporaryFolder] = folder.Path();
    ASSERT_TRUE(page.OnApply(controls)) << controls.message;
    // The folder was typed without a closing slash and is kept with one, so file names can be
    // appended directly.
    EXPECT_EQ(CProgramSettings::Instance().GetTemporaryFilesFolder(), folder.Path() + "/");
}

TEST(GeneralOptionsPage, AFailedWriteIsReportedWithTheFile)
{
    CSettingsSandbox sandbox;
    CGeneralOptionsPage page;
    // The controls are taken while the settings can still be read, before the file's place is
    // blocked.
    CDataExchange controls = page.Shown();
    // A folder where the user's settings file should be: no write can succeed.
    std::filesystem::create_directories(SettingsFilePath(ESettingsHive::user).c_str());
    EXPECT_FALSE(page.OnApply(controls));
    EXPECT_NE(controls.message.find(SettingsFilePath(ESettingsHive::user)), CString::npos);
}

TEST(ModifierOptions, AnswersWithoutAndWithTheDialog)
{
    CSettingsSandbox sandbox;
    bool control = false;
    bool shift = false;
    // The fourth callback answers whether a key is held. It reads control and shift by reference,
    // so each case sets the keys by assigning to them.
    SHostScope host({{}, {}, {}, [&](std::int32_t key) {
                         return (key == CModifierOptionsDlg::kVirtualKeyControl && control) ||
                                (key == CModifierOptionsDlg::kVirtualKeyShift && shift);
                     }});
    int runs = 0;
    int answer = 1;
    // Plays the user in the dialog: counts the call, ticks the second answer and closes with the
    // result of the current case, where 1 goes on and 2 cancels.
    const CModifierOptionsDlg::Runner run = [&](CModifierOptionsDlg& dialog) {
        ++runs;
        dialog.answers.second = true;
        return answer;
    };
    struct Case
    {
        bool enabled, control, shift;
        int answer;
        bool proceed, showDialogs, skip;
        int runs;
    };
    // With the dialog disabled, Control asks for dialogs and Shift skips triangulation, and
    // nothing is run. With it enabled, no key still means no dialog, while Control runs it once
    // and the answers decide: the first stays true and the second is ticked by the runner. Result
    // 2 cancels, and both other flags come back false.
    const Case cases[] = {
        {false, false, false, 1, true, false, false, 0},
        {false, true, false, 1, true, true, false, 0},
        {false, false, true, 1, true, false, true, 0},
        {true, false, false, 1, true, false, false, 0},
        {true, true, false, 1, true, true, true, 1},
        {true, true, false, 2, false, false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.enabled << c.control << c.shift << c.answer);
        ASSERT_TRUE(Settings().WriteInt(RegistryKeys().generalOptions, "UseModifierOptionsDialog",
                                        c.enabled ? 1 : 0));
        // The answers are shared between calls, so they are set again for each case. Otherwise the
        // second answer ticked in one case could show up in the next.
        OpenDocumentAnswers() = {true, false, false};
        control = c.control;
        shift = c.shift;
        answer = c.answer;
        runs = 0;
        const SOpenDocumentModifiers got = AskOpenDocumentModifiers(run);
        EXPECT_EQ(got.proceed, c.proceed);
        EXPECT_EQ(got.showDialogs, c.showDialogs);
        EXPECT_EQ(got.skipTriangulation, c.skip);
        EXPECT_EQ(runs, c.runs);
    }
}

TEST(ModifierOptions, EnablingRules)
{
    CModifierOptionsDlg dialog({true, false, false}, "a", 0, "b", 0);
    dialog.ruleA = true;
    dialog.ruleC = true;
    dialog.DoDataExchange();
    // With the first answer on, the two rules leave just the first choice enabled.
    EXPECT_EQ(dialog.enabled, (std::array<bool, 3>{true, false, false}));
    dialog.answers = {false, true, false};
    dialog.DoDataExchange();
    // Moving the tick from the first to the second answer enables all three. The flags follow the
    // answers through DoDataExchange, so it is called again after the change.
    EXPECT_EQ(dialog.enabled, (std::array<bool, 3>{true, true, true}));
}

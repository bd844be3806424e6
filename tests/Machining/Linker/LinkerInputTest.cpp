/*
 * Checks how CLinkerInput turns the frags of a passes plan into an ordered list, with some frags
 * replaced by new ones walked the other way. SInput holds the database, the linking plan, its
 * evaluator and the settings; a case makes toolpaths and frags, hands them over through Use, and
 * Run opens the adjacency and builds the list. Expect compares that list with SOut entries, which
 * name frags by their place in the input. The remaining tests cover pairs that lead round in a
 * circle, the sense of closed loops, and ReadInputPasses with its effect on plan outputs.
 */
#include "Machining/Linker/LinkerInput.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "LinkerFixture.h"
#include "Machining/Toolpath/FragIterator.h"
#include "Machining/Toolpath/FragQueries.h"
#include "Support/FailureText.h"
#include "Support/LogCapture.h"
#include "Tessellation/TessToolpathKinds.h"
#include "plans/Linking/ZLevelLinkingPlans.h"

namespace {
using Pairs = std::vector<std::pair<std::int32_t, std::int32_t>>;

// One input frag as the list must hold it: the input frag of that index as
// it stands, or a new frag walking it the other way.
struct SOut
{
    // Place in the vector last given to Use, not a toolpath or pass number.
    std::size_t index;
    bool reversed;
};

bool Reversed(CEntityDatabase& database, CEntityKey frag)
{
    CEntityHolderR<CToolpathFrag> held(&database, frag);
    return held->reversed;
}

// The passes of a linking run: frags over toolpaths of known numbers, with
// the follow pairs of their adjacency.
struct SInput : SLinkerPlans
{
    SInput()
    {
        // The plan must exist before the evaluator that is opened on it. Cases that edit this plan
        // later drop the evaluator first and make a new one after the edit.
        linking = Linking(kTypeRasterLinkingPlan, Passes(kTypeRasterPassesPlan));
        evaluator = std::make_unique<EvaPlan>(database, linking, EvaPlan::SInteractive{});
    }

    // A horizontal toolpath with its number in the plan's output.
    CEntityKey Toolpath(std::int32_t number, std::int32_t type = 0, std::int32_t passes = 1)
    {
        CEntityKey key = kNoEntity;
        // Only the area-clear type is built with several passes; for other values of type the
        // passes argument is ignored and a single two-point pass is made.
        if (type == kTypeTessToolpathAreaClear) {
            {
                // The write holder creates the entity and fills in the key, and its scope ends
                // before the commit below uses that key.
                CEntityHolderW<CTessToolpathAreaClear> toolpath(&database, type, key);
                for (std::int32_t pass = 0; pass < passes; ++pass) {
                    // Each pass is a row of its own at y = pass, running from x = 0 to x = 5 at
                    // height 10, so three passes lie at y = 0, 1 and 2.
                    MsArray points(true, 0, 0, 10);
                    points.AppendPoint({0, static_cast<float>(pass), 10});
                    points.AppendPoint({5, static_cast<float>(pass), 10});
                    // One grid value for each of the two points.
                    std::vector<CGridVal> values{CGridVal::FromCode(0), CGridVal::FromCode(1)};
                    toolpath->AppendPasses(points, ToStoredGrid(TGridC(values.data(), 2)));
                }
                toolpath->toolpathNumber = number;
            }
            database.GetEntityStore().CommitEntity(key);
            return key;
        }
        key = CreateTestToolpath(database, {{{0, 0, 10}, {5, 0, 10}}, {0, 1}, {}, 10});
        CEntityHolderW<CTessToolpath> toolpath;
        toolpath.Attach(&database, key);
        toolpath->toolpathNumber = number;
        return key;
    }

    // An area-clear toolpath numbered 0 with its pass pairs.
    CEntityKey AreaClear(std::int32_t passes, const Pairs& pairs)
    {
        const CEntityKey key = Toolpath(0, kTypeTessToolpathAreaClear, passes);
        CEntityHolderW<CTessToolpathAreaClear> toolpath;
        toolpath.Attach(&database, key);
        // A pass pair reads from, to: {0, 1} leads from pass 0 to pass 1. The follow pairs given
        // to Use read the other way, {1, 0} meaning that toolpath 1 follows toolpath 0.
        toolpath->passPairs = pairs;
        return key;
    }

    // Makes a frag on one pass of the toolpath, then overwrites its toolpathType. The type is thus
    // independent of the toolpath's real kind, so two frags of the same toolpath can differ in
    // type alone.
    CEntityKey Frag(CEntityKey toolpath, std::uint64_t pass = 0,
                    std::int32_t toolpathType = kTypeTessToolpathWaterline)
    {
        CEntityKey key = kNoEntity;
        CreateFragOfToolpath(key, database, toolpath, pass, true, FragPosition{0, {}, 0}, true,
                             FragPosition{1, {}, 2}, false, false, false);
        CEntityHolderW<CToolpathFrag> frag;
        frag.Attach(&database, key);
        frag->toolpathType = toolpathType;
        return key;
    }

    // Binds the frags and the pairs as the linker's input.
    void Use(const std::vector<CEntityKey>& input, const Pairs& pairs)
    {
        // Kept because Expect looks up the input frags by index here.
        frags = input;
        settings.InputCollectionKey = CreatePassesCollection(database, frags);
        settings.AdjacencyKey = Adjacency(pairs);
        // Cleared on each call, so a case that needs a passes plan has to set the key after Use.
        settings.MachiningPassesKey = kNoEntity;
    }

    // Checks order and direction together. An entry that is not reversed must be the very same
    // entity as the input frag, while a reversed one must be a different entity that still refers
    // to the same toolpath and pass.
    void Expect(const EntityList& list, const std::vector<SOut>& expected)
    {
        // Guards the indexing below; on a mismatch it leaves this method only, not the calling
        // test.
        ASSERT_EQ(list.Elements().size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(i);
            const CEntityKey original = frags[expected[i].index];
            const CEntityKey got = list.Elements()[i];
            EXPECT_FALSE(Reversed(database, original)) << "the input frag stays as it was";
            if (!expected[i].reversed) {
                EXPECT_EQ(got, original);
                continue;
            }
            ASSERT_NE(got, original);
            CEntityHolderR<CToolpathFrag> copy(&database, got);
            CEntityHolderR<CToolpathFrag> source(&database, original);
            EXPECT_EQ(copy->GetTypeNumber(), 5087);
            EXPECT_TRUE(copy->reversed);
            EXPECT_EQ(copy->toolpathKey, source->toolpathKey);
            EXPECT_EQ(copy->passIndex, source->passIndex);
        }
    }

    // Toolpath 1 follows 0, their frags in the other order, linked under
    // LinkDirectionStyle 1 from an offset plan over a rest finishing plan
    // whose SpiralConnections is the value.
    void RestBehindOffset(std::int32_t spiral)
    {
        // The evaluator is open on the plan being edited, so it is released first and made again
        // once the parameter is declared.
        evaluator.reset();
        Edit(linking, [](CPlanBase& plan) {
            plan.DeclareIntegerParameter(LinkerParam::LinkWaterlineDirectionStyle, 0, "true",
                                         "true", "Style.", 0);
        });
        evaluator = std::make_unique<EvaPlan>(database, linking, EvaPlan::SInteractive{});
        // SpiralConnections sits two plans up: the settings name the offset plan, and its
        // MachiningPassesIn input names this one. The value is therefore found only by following
        // the chain.
        const CEntityKey rest = Make([spiral](CPlanBase& plan) {
            plan.DeclareIntegerParameter(LinkerParam::SpiralConnections, spiral, "true", "true",
                                         "Spiral.", 0);
        });
        const CEntityKey offset = Passes(5179);
        BindInput(offset, LinkerParam::MachiningPassesIn, rest);
        const CEntityKey t0 = Toolpath(0), t1 = Toolpath(1);
        settings.PassesKind = 9;
        settings.DirectionStyleIs1 = true;
        // Input index 0 is toolpath 1 and index 1 is toolpath 0. With spiral 0 the level walk
        // gives index 1 forwards, then index 0 reversed; with spiral 1 the input order and
        // directions stay.
        Use({Frag(t1), Frag(t0)}, {{1, 0}});
        settings.MachiningPassesKey = offset;
    }

    EntityList Run()
    {
        // The adjacency is opened before the list is made, since the level walks go by its pairs.
        CLinkerInput input(settings, *evaluator);
        input.OpenAdjacency();
        return input.MakeFragListFromInput();
    }

    CEntityKey linking = kNoEntity;
    // Destroyed before the database, which belongs to a base class, so it never outlives what it
    // refers to.
    std::unique_ptr<EvaPlan> evaluator;
    SLinkerSettings settings;
    std::vector<CEntityKey> frags;
};
}  // namespace

TEST(CLinkerInput, FragListsByPassesKind)
{
    struct Case
    {
        const char* name;
        std::function<void(SInput&)> setUp;
        std::vector<SOut> expected;
        const char* warning = nullptr;  // the start of a log line written
    };
    const Case cases[] = {
        {"default, alternate runs: A A B C C",
         [](SInput& in) {
             // The direction changes with each run of neighbouring frags on one toolpath, not with
             // each frag: both frags of A go forwards, B is reversed, and both of C go forwards
             // again.
             const CEntityKey a = in.Toolpath(0), b = in.Toolpath(1), c = in.Toolpath(2);
             in.settings.PassesKind = 1;
             in.settings.DirectionStyleIs1 = true;
             in.Use({in.Frag(a), in.Frag(a), in.Frag(b), in.Frag(c), in.Frag(c)}, {});
         },
         {{0, false}, {1, false}, {2, true}, {3, false}, {4, false}}},
        {"default, a toolpath twice makes three runs: A B A",
         [](SInput& in) {
             // Runs are not merged by toolpath: the second visit to A is a third run, so it goes
             // forwards like the first.
             const CEntityKey a = in.Toolpath(0), b = in.Toolpath(1);
             in.settings.PassesKind = 1;
             in.settings.DirectionStyleIs1 = true;
             in.Use({in.Frag(a), in.Frag(b), in.Frag(a)}, {});
         },
         {{0, false}, {1, true}, {2, false}}},
        {"default, reversed runs are walked from their end",
         [](SInput& in) {
             // Both the order and the directions turn round, so the run is cut as one path from
             // its far end: index 1 reversed, then index 0 reversed.
             const CEntityKey a = in.Toolpath(0);
             in.settings.PassesKind = 6;
             in.settings.LinkReverseDirection = true;
             in.Use({in.Frag(a), in.Frag(a)}, {});
         },
         {{1, true}, {0, true}}},
        {"empty input",
         [](SInput& in) {
             in.settings.PassesKind = 1;
             in.Use({}, {});
         },
         {}},
        {"waterline levels along the pairs, not the input order",
         [](SInput& in) {
             // The pairs give the levels t0, t1, t2, with -1 standing for no toolpath at either
             // end. Frags of one level keep their input order even when reversed, so t1 gives
             // index 1 and then 4.
             const CEntityKey t0 = in.Toolpath(0), t1 = in.Toolpath(1), t2 = in.Toolpath(2);
             in.settings.PassesKind = 0;
             in.settings.DirectionStyleIs1 = true;
             in.Use({in.Frag(t2), in.Frag(t1), in.Frag(t0), in.Frag(t0), in.Frag(t1), in.Frag(t2)},
                    {{0, -1}, {1, 0}, {2, 1}, {-1, 2}});
         },
         {{2, false}, {3, false}, {1, true}, {4, true}, {0, false}, {5, false}}},
        {"area clearance keeps the input order",
         [](SInput& in) {
             // The pair would put t0 first in a level walk; here neither it nor the direction
             // style changes anything.
             const CEntityKey t0 = in.Toolpath(0), t1 = in.Toolpath(1);
             in.settings.PassesKind = 2;
             in.settings.DirectionStyleIs1 = true;
             in.Use({in.Frag(t1), in.Frag(t0)}, {{1, 0}});
         },
         {{0, false}, {1, false}}},
        {"area clearance reversed",
         [](SInput& in) {
             const CEntityKey t0 = in.Toolpath(0), t1 = in.Toolpath(1);
             in.settings.PassesKind = 2;
             in.settings.LinkReverseDirection = true;
             in.Use({in.Frag(t1), in.Frag(t0)}, {{1, 0}});
         },
         {{1, true}, {0, true}}},
        {"zig-zag by pass levels 0 -> 1 -> 2",
         [](SInput& in) {
             // Indices 0, 1 and 2 hold passes 2, 0 and 1, so walking the passes in order gives
             // indices 1, 2, 0, with the middle level reversed.
             const CEntityKey t = in.AreaClear(3, {{0, 1}, {1, 2}});
             in.settings.PassesKind = 8;
             in.settings.DirectionStyleIs1 = true;
             in.Use({in.Frag(t, 2), in.Frag(t, 0), in.Frag(t, 1)}, {});
         },
         {{1, false}, {2, true}, {0, false}}},
        {"zig-zag with the pass levels in reverse order",
         [](SInput& in) {
             // Alternation starts from the level cut first, so pass 2 goes forwards, pass 1 is
             // reversed and pass 0 goes forwards.
             const CEntityKey t = in.AreaClear(3, {{0, 1}, {1, 2}});
             in.settings.PassesKind = 8;
             in.settings.DirectionStyleIs1 = true;
             in.settings.LinkReverseOrder = true;
             in.Use({in.Frag(t, 0), in.Frag(t, 1), in.Frag(t, 2)}, {});
         },
         {{2, false}, {1, true}, {0, false}}},
        {"zig-zag: a pass no pair leads to goes last, as it stands",
         [](SInput& in) {
             // The walk reaches passes 0 and 1 only. The frag of pass 2, index 0, is still kept:
             // it is added at the end unreversed, and a warning is logged.
             const CEntityKey t = in.AreaClear(3, {{0, 1}});
             in.settings.PassesKind = 8;
             in.settings.DirectionStyleIs1 = true;
             in.Use({in.Frag(t, 2), in.Frag(t, 0), in.Frag(t, 1)}, {});
         },
         {{1, false}, {2, true}, {0, false}},
         "MakeZigZagFragListFromInput: frags of passes not reached from pass 0"},
        {"zig-zag without levels: second-direction passes only",
         [](SInput& in) {
             const CEntityKey t = in.Toolpath(0, kTypeTessToolpathAreaClear, 2);
             {
                 CEntityHolderW<CTessToolpathAreaClear> toolpath;
                 toolpath.Attach(&in.database, t);
                 // Only this pass gets the second-direction kind, so Link2ndReverseDirection
                 // reverses its frag alone; the frag of pass 0 keeps its direction and comes after
                 // it.
                 toolpath->passes[1].passKind = 31;
             }
             in.settings.PassesKind = 8;
             in.settings.Link2ndReverseDirection = true;
             in.Use({in.Frag(t, 0), in.Frag(t, 1)}, {});
         },
         {{1, true}, {0, false}}},
        {"rest finishing: steep frags reversed by the waterline style",
         [](SInput& in) {
             in.evaluator.reset();
             in.Edit(in.linking, [](CPlanBase& plan) {
                 // The style comes from a parameter of the linking plan, read through the
                 // evaluator, which is why the case edits the plan and not the settings.
                 plan.DeclareIntegerParameter(LinkerParam::LinkWaterlineDirectionStyle, 1, "true",
                                              "true", "Style.", 0);
             });
             in.evaluator =
                 std::make_unique<EvaPlan>(in.database, in.linking, EvaPlan::SInteractive{});
             const CEntityKey t = in.Toolpath(0);
             in.settings.PassesKind = 9;
             // Both frags lie on the same toolpath and differ only in toolpathType, so the
             // reversal of the first can come only from its steep type.
             in.Use({in.Frag(t, 0, kTypeTessToolpathSteep), in.Frag(t)}, {});
         },
         {{0, true}, {1, false}}},
        {"rest finishing with spiral connections up the chain: no level walk",
         [](SInput& in) { in.RestBehindOffset(1); },
         {{0, false}, {1, false}}},
        {"rest finishing without spiral connections: levels alternate",
         [](SInput& in) { in.RestBehindOffset(0); },
         {{1, false}, {0, true}}},
        {"rest finishing: a ring no first toolpath leads into goes last",
         [](SInput& in) {
             in.evaluator.reset();
             in.Edit(in.linking, [](CPlanBase& plan) {
                 plan.DeclareIntegerParameter(LinkerParam::LinkWaterlineDirectionStyle, 2, "true",
                                              "true", "Style.", 0);
             });
             in.evaluator =
                 std::make_unique<EvaPlan>(in.database, in.linking, EvaPlan::SInteractive{});
             // Toolpaths 1 and 2 each follow the other, so neither can start a walk. Toolpath 0,
             // at index 2, comes first; the ring's frags are then added in input order, with a
             // warning.
             const CEntityKey t0 = in.Toolpath(0), t1 = in.Toolpath(1), t2 = in.Toolpath(2);
             in.settings.PassesKind = 9;
             in.Use({in.Frag(t1, 0, kTypeTessToolpathSteep), in.Frag(t2, 0, kTypeTessToolpathSteep),
                     in.Frag(t0, 0, kTypeTessToolpathSteep)},
                    {{1, 2}, {2, 1}});
         },
         {{2, false}, {0, false}, {1, false}},
         "MakeRestFinishingFragListFromInput: Missing frags means algorithm error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the database so that it is destroyed after it, as the log sink holds a
        // pointer to this window.
        CCollectingLogWindow window;
        SInput in;
        in.database.SetLogSink(std::make_unique<LogSink>("test", LogSink::kWindowMode, &window));
        CScopedThreadDatabase thread(&in.database);
        EntityList list(false);
        // An exception becomes text here, so it is reported under the name of the case; without
        // one the text is "<no exception>".
        const std::string failure = FailureText([&] {
            c.setUp(in);
            list = in.Run();
        });
        ASSERT_EQ(failure, "<no exception>");
        in.Expect(list, c.expected);
        bool warned = false;
        // Looks for the expected text anywhere in a line. For a case with no warning the flag
        // stays false whatever was logged.
        for (const std::string& line : window.Texts())
            warned = warned || (c.warning && line.find(c.warning) != std::string::npos);
        EXPECT_EQ(warned, c.warning != nullptr);
    }
}

TEST(CLinkerInput, CyclesInTheLevelWalksAreBadInput)
{
    // Kind 0 walks the levels of toolpaths and kind 8 the levels of passes within a toolpath, so
    // the circle has to be put in a different place for each.
    const std::int32_t kinds[] = {0, 8};
    for (const std::int32_t kind : kinds) {
        SCOPED_TRACE(kind);
        SInput in;
        const CEntityKey t0 = in.Toolpath(0, kTypeTessToolpathAreaClear, 2);
        const CEntityKey t1 = in.Toolpath(1, kTypeTessToolpathAreaClear, 2);
        if (kind == 8) {
            // The toolpaths are in order; their passes lead round.
            CEntityHolderW<CTessToolpathAreaClear> toolpath;
            toolpath.Attach(&in.database, t0);
            toolpath->passPairs = {{0, 1}, {1, 0}};
        }
        in.settings.PassesKind = kind;
        in.settings.DirectionStyleIs1 = true;
        // For kind 8 the toolpath pairs are in good order, leaving the pass pairs as the only
        // circle; for kind 0 the two toolpaths follow each other.
        in.Use({in.Frag(t0), in.Frag(t1)}, kind == 8 ? Pairs{{1, 0}} : Pairs{{0, 1}, {1, 0}});
        // rfind from position 0 tests for a prefix, so details after the fixed words do not
        // matter, and a run that does not throw fails the check.
        EXPECT_EQ(FailureText([&] { in.Run(); }).rfind("Bad input data.", 0), 0u);
    }
}

TEST(CLinkerInput, HorizontalAreaOutToInCutsEveryLoopClockwiseWhenReversed)
{
    SInput in;
    // Counter-clockwise seen from above, with the first point repeated at the end to close the
    // loop.
    const std::vector<Cxyz<float>> square{
        {0, 0, 5}, {10, 0, 5}, {10, 10, 5}, {0, 10, 5}, {0, 0, 5}};
    std::vector<Cxyz<float>> clockwise(square.rbegin(), square.rend());
    std::vector<CEntityKey> frags;
    // One loop of each sense: reversing both or neither would leave one of them counter-clockwise,
    // so the direction has to be chosen loop by loop.
    for (const auto& loop : {square, clockwise}) {
        const CEntityKey t = CreateTestToolpath(in.database, {loop, {0, 1, 2, 3, 4}, {}, 5});
        frags.push_back(CreateWholePassFrag(in.database, t, kTypeTessToolpathHorizontalArea));
    }
    in.settings.PassesKind = 3;
    in.settings.MachHorzAreaPassOutToIn = true;
    in.settings.LinkReverseDirection = true;
    in.Use(frags, {});
    const EntityList list = in.Run();
    ASSERT_EQ(list.Elements().size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        CFragQueriesHolder queries(in.database, list.Elements()[i], {0, 0, 0, 1}, 0);
        CFragIterator walk(*queries.Get(), false);
        EXPECT_TRUE(walk.IsClockwise()) << i;
        CEntityHolderR<CToolpathFrag> out(&in.database, list.Elements()[i]);
        // Output 0 must come from input 1 and output 1 from input 0. Toolpath keys are compared
        // because a reversed frag is a new entity with a key of its own.
        CEntityHolderR<CToolpathFrag> source(&in.database, frags[1 - i]);
        EXPECT_EQ(out->toolpathKey, source->toolpathKey) << "the list in reverse order";
    }
}

TEST(CLinkerInput, ReadInputPassesLoadsTheAdjacency)
{
    SInput in;
    const CEntityKey t0 = in.Toolpath(0), t1 = in.Toolpath(1);
    in.settings.PassesKind = 1;
    // Three frags lie on two toolpaths, so the frag count of 3 and the toolpath count of 2 below
    // cannot be confused.
    in.Use({in.Frag(t0), in.Frag(t1), in.Frag(t1)}, {{1, 0}});
    {
        SCOPED_TRACE("a pattern linking plan has no extra outputs to touch");
        CLinkerInput input(in.settings, *in.evaluator);
        input.ReadInputPasses(nullptr, [](float, const CString&, CEntityKey) {
            FAIL() << "no extension boundaries for pattern passes";
        });
        EXPECT_EQ(input.FragKeys().Elements().size(), 3u);
        EXPECT_EQ(input.Adjacency().ToolpathCount, 2);
        EntityList next(false);
        // The pair {1, 0} says that toolpath 1 follows 0, so t1 is the only successor of t0.
        input.Adjacency().GetNext(t0, next);
        EXPECT_EQ(next.Elements(), std::vector<CEntityKey>{t1});
    }

    SCOPED_TRACE("a Z-level plan copies the projection of its toolpath output");
    const CEntityKey waterline = in.Linking(kTypeWaterlineLinkingPlan, in.Passes(5174));
    // The outputs have to be created before their keys can be looked up below.
    in.Edit(waterline, [&](CPlanBase& plan) { plan.CreateOutputs(*in.evaluator); });
    CEntityKey toolpathOutput = kNoEntity, inaccessibleOutput = kNoEntity;
    {
        CEntityHolderR<CPlanBase> plan(&in.database, waterline);
        toolpathOutput = plan->FindOutputKey(LinkerParam::Toolpath);
        inaccessibleOutput = plan->FindOutputKey(LinkerParam::InaccessiblePasses);
    }
    {
        CEntityHolderW<CTessBoundaryCollection> toolpath;
        toolpath.Attach(&in.database, toolpathOutput);
        // Three different angles, so that the 0.5 checked later can only be the B rotation.
        toolpath->SetRotation(0.25, 0.5, 0.75);
    }
    EvaPlan evaluator(in.database, waterline, EvaPlan::SInteractive{});
    in.settings.PassesKind = 0;
    in.settings.DirectionStyleIs1 = true;
    CLinkerInput input(in.settings, evaluator);
    // Both arguments may be null here, and the settings still name the frags and pairs bound by
    // Use above.
    input.ReadInputPasses(nullptr, nullptr);
    CEntityHolderR<CMachiningPassesCollection> inaccessible(&in.database, inaccessibleOutput);
    EXPECT_DOUBLE_EQ(inaccessible->GetBRotation(), 0.5);
    EXPECT_EQ(inaccessible->fragAdjacencyKey, kNoEntity) << "the projection only";
    EXPECT_EQ(input.Adjacency().ToolpathCount, 2) << "loaded again after the level walk";
}

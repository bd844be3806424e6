#pragma once
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "Core/LiveWorkUnit.h"
#include "PostProcessing/MacroPostProcessor.h"
#include "PostRegistryFixture.h"
#include "Support/TestToolpaths.h"
#include "plans/Framework/PlanTestSupport.h"

// Helpers of the post programs below: points and reals as text.
inline const std::string kPostHelpers =
    "string T(real r) { return RealToString(r, 4, false, \".\", true, false); }\n"
    "string Pt(point p) { return T(GetXPosition(p)) + \",\" + T(GetYPosition(p)) + \",\" + "
    "T(GetZPosition(p)); }\n"
    "string B(bool b) { if (b) return \"true\"; return \"false\"; }\n"
    "void Say(string s) { LogFile(1, s); }\n";

// Handlers that log one line each, by name; a test picks the ones its post
// program defines.
inline const std::map<std::string, std::string>& RecordingHandlers()
{
    static const std::map<std::string, std::string> handlers = {
        {"ppTapefile",
         "void ppTapefile(entity t, int u, string f) { Say(\"tapefile \" + IntToString(size(t)) + "
         "\" \" + IntToString(u) + \" \" + f); }\n"},
        {"ppTapefileBegin",
         "void ppTapefileBegin(entity t, int u, string f) { Say(\"begin \" + IntToString(size(t)) "
         "+ \" \" + IntToString(u)); }\n"},
        {"ppTapefileEnd",
         "void ppTapefileEnd(entity t, int u, string f) { Say(\"end \" + IntToString(size(t))); "
         "}\n"},
        {"ppToolpath", "void ppToolpath(entity t) { Say(\"toolpath\"); }\n"},
        {"ppToolpathBegin",
         "void ppToolpathBegin(entity t, point p) { Say(\"tp begin \" + Pt(p)); }\n"},
        {"ppToolpathEnd", "void ppToolpathEnd(entity t, point p) { Say(\"tp end \" + Pt(p)); }\n"},
        {"ppMultiAxisToolpathBegin",
         "void ppMultiAxisToolpathBegin(entity t, point p, point v) { Say(\"ma begin \" + Pt(p) + "
         "\" \" + Pt(v)); }\n"},
        {"ppMultiAxisToolpathEnd",
         "void ppMultiAxisToolpathEnd(entity t, point p, point v) { Say(\"ma end \" + Pt(p)); }\n"},
        {"ppMultiAxisGoto",
         "void ppMultiAxisGoto(point p, point v, real f) { Say(\"ma goto \" + Pt(p) + \" \" + "
         "Pt(v)); }\n"},
        {"ppFrag", "void ppFrag(entity f, real a, real b, real c) { Say(\"frag \" + T(a)); }\n"},
        {"ppFragBegin", "void ppFragBegin(entity f) { Say(\"frag begin\"); }\n"},
        {"ppFragEnd", "void ppFragEnd(entity f) { Say(\"frag end\"); }\n"},
        {"ppSetFeedrate", "void ppSetFeedrate(int k) { Say(\"feed \" + IntToString(k)); }\n"},
        {"ppGoto",
         "void ppGoto(point p, real f, int c) { Say(\"goto \" + Pt(p) + \" \" + T(f) + \" \" + "
         "IntToString(c)); }\n"},
        {"ppGeneralArc",
         "void ppGeneralArc(point s, point c, point e, real r, point v, bool flat) { Say(\"arc \" "
         "+ Pt(s) + \" \" + Pt(e) + \" \" + B(flat)); }\n"},
        {"ppGotoHArc",
         "bool bHArcAnswer = false;\n"
         "bool ppGotoHArc(point s, point c, point e, real r, real sw, bool cw, real f) {\n"
         "  Say(\"harc \" + Pt(s) + \" \" + Pt(c) + \" \" + Pt(e) + \" \" + T(r) + \" \" + T(sw) "
         "+ \" \" + B(cw) + \" \" + T(f)); return bHArcAnswer; }\n"},
        {"ppGotoHArcBegin",
         "void ppGotoHArcBegin(point s, point c, point e, real r, real sw, bool cw) { Say(\"harc "
         "begin \" + T(sw)); }\n"},
        {"ppGotoHArcEnd",
         "void ppGotoHArcEnd(point s, point c, point e, real r, real sw, bool cw) { Say(\"harc "
         "end\"); }\n"},
        {"ppGotoHelix",
         "bool ppGotoHelix(point s, point c, point e, real r, real sw, bool cw, real f) {\n"
         "  Say(\"helix \" + Pt(s) + \" \" + Pt(e) + \" \" + T(sw) + \" \" + B(cw)); return false; "
         "}\n"},
        {"ppGotoHelixBegin",
         "void ppGotoHelixBegin(point s, point c, point e, real r, real sw, bool cw) { "
         "Say(\"helix begin \" + Pt(s) + \" \" + Pt(c) + \" \" + Pt(e)); }\n"},
        {"ppGotoHelixEnd",
         "void ppGotoHelixEnd(point s, point c, point e, real r, real sw, bool cw) { Say(\"helix "
         "end\"); }\n"},
        {"ppGotoVArc",
         "bool ppGotoVArc(point s, point c, point e, real r, real sw, bool up, point v) {\n"
         "  Say(\"varc \" + Pt(s) + \" \" + Pt(c) + \" \" + Pt(e) + \" \" + T(sw) + \" \" + B(up) "
         "+ \" \" + Pt(v)); return false; }\n"},
    };
    return handlers;
}

// The post program of the helpers, the named recording handlers and any
// source of the test's own.
inline std::string RecordingPost(std::initializer_list<const char*> handlers,
                                 const std::string& extra = "")
{
    std::string program = kPostHelpers;
    for (const char* name : handlers)
        program += RecordingHandlers().at(name);
    return program + extra;
}

struct SPushWalk : SPostRegistry
{
    SPushWalk() { RegisterTestPlanKinds(); }

    // Registers and opens the program; false when it does not compile.
    bool Open(const std::string& program, std::int32_t type = kPostTypePush)
    {
        Register("post", type, program);
        post = FindPostProcessor("post");
        return post && post->Open(&logged.database) && post->SetOutput(0, output);
    }
    CMacroPostProcessor& Macro() { return dynamic_cast<CMacroPostProcessor&>(*post); }

    CEntityKey Create(std::int32_t type)
    {
        CEntityKey key = kNoEntity;
        if (!logged.database.CreateEntity(static_cast<std::uint32_t>(type), key))
            throw std::runtime_error("the entity could not be made");
        return key;
    }
    // A stand-in of a plan kind, labelled so that its parameter program
    // compiles without the parameters the kind's own label names.
    CEntityKey CreateStandIn(std::int32_t type)
    {
        const CEntityKey key = Create(type);
        EditPlan(key, [](CPlanBase& plan) {
            plan.FindParameter(kParamStrategy)->defaultText = "\"Test\"";
            plan.FindParameter(kParamDefaultEntityLabel)->defaultText = "\"Test 1\"";
        });
        return key;
    }
    template <class F> void EditPlan(CEntityKey key, F change)
    {
        CEntityHolderW<CPlanBase> plan;
        plan.Attach(&logged.database, key);
        change(*plan);
    }
    void DeclareKey(CEntityKey plan, std::int32_t id, CEntityKey value)
    {
        EditPlan(plan, [&](CPlanBase& p) { p.DeclareInput(id, kInputDependent, value, true, ""); });
    }

    // A plan of the kind that reads the source under its input.
    CEntityKey PlanOver(std::int32_t type, std::int32_t input, CEntityKey source)
    {
        const CEntityKey plan = CreateStandIn(type);
        DeclareKey(plan, input, source);
        return plan;
    }
    // A linking plan over a plain machining plan of its own.
    CEntityKey LinkingPlan(CEntityKey machining = kNoEntity)
    {
        if (machining == kNoEntity)
            machining = Create(kTypeBareTestPlan);
        return PlanOver(kTypeBareTestPlan, kMachiningPasses, machining);
    }
    // The plan a posted key names: its toolpath, what made it and its tool
    // rotation in degrees.
    CEntityKey ToolpathPlan(CEntityKey collection, CEntityKey source, double a = 0, double b = 0,
                            double c = 0, double rapid = 5000)
    {
        const CEntityKey plan = PlanOver(kTypeBareTestPlan, 6966, source);
        EditPlan(plan, [&](CPlanBase& p) {
            p.BindOutput(6960, collection, false, "");
            p.DeclareAngleParameter(6833, a, "true", "true", "");
            p.DeclareAngleParameter(6834, b, "true", "true", "");
            p.DeclareAngleParameter(7427, c, "true", "true", "");
            p.DeclareRealParameter(6743, rapid, "true", "true", "");
        });
        return plan;
    }
    // A toolpath plan over the frags, made by a plain linking plan.
    CEntityKey PostedToolpath(const std::vector<CEntityKey>& frags, double a = 0)
    {
        return ToolpathPlan(CreatePassesCollection(logged.database, frags), LinkingPlan(), a);
    }

    bool Run(std::initializer_list<CEntityKey> toolpaths)
    {
        EntityList keys;
        for (const CEntityKey key : toolpaths)
            keys.Add(key);
        return post->Run(unit, keys, 0, output);
    }

    // The information and error lines of the run, without the paging
    // file's, which frags cannot reach yet.
    std::vector<std::string> Lines()
    {
        std::vector<std::string> lines;
        for (const std::string& line : logged.window.Texts())
            if (line.rfind("error: Entity ", 0) != 0)
                lines.push_back(line.substr(0, line.size() - 1));
        return lines;
    }
    std::size_t CountLines(const std::string& prefix)
    {
        std::size_t n = 0;
        for (const std::string& line : Lines())
            n += line.rfind("information: " + prefix, 0) == 0;
        return n;
    }

    std::string output = folder / "out.tap";
    LiveWorkUnit unit;
    CPostProcessorHandle post;
};

// Quarter arcs about the origin, from (10, 0, 0) to (0, 10, 0).
inline STestPass QuarterArc(std::uint64_t sense)
{
    return {{{10, 0, 0}, {0, 0, 0}, {0, 10, 0}}, {0, sense | 1, 2}, {}, {}};
}

inline STestPass Line(Cxyz<float> from, Cxyz<float> to)
{
    return {{from, to}, {0, 1}, {}, {}};
}

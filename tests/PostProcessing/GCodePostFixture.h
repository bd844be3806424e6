#pragma once
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Core/LiveWorkUnit.h"
#include "Macro/MacroType.h"
#include "PostProcessing/PostProcessorPlan.h"
#include "PushWalkFixture.h"
#include "Tessellation/EntityCollection.h"
#include "plans/Framework/PlanParameterDefinition.h"

// Toolpaths with a tool, a spindle speed, feed rates (rapid, ramping down,
// cutting, ramping up) and a coolant (0 off, 1 on, 2 flood, 3 air or mist),
// and the post-processor plan that posts them through a registered post.
struct SGCodePost : SPushWalk
{
    CEntityKey Toolpath(const std::vector<CEntityKey>& frags, CEntityKey source, int tool,
                        int coolant = 0, double speed = 12000,
                        const char* feeds = "[r: 5000, 300, 1000, 400]")
    {
        const CEntityKey plan =
            ToolpathPlan(CreatePassesCollection(logged.database, frags), source);
        EditPlan(plan, [&](CPlanBase& p) {
            p.DeclareIntegerParameter(6726, tool, "true", "true", "", 0);
            p.DeclareRealParameter(6730, speed, "true", "true", "");
            p.DeclareParameter(6732, {0, MACRO_TYPE_REAL}, kUnitPlain, feeds, "true", "true", "",
                               0);
            p.DeclareIntegerParameter(6733, coolant, "true", "true", "", 0);
        });
        return plan;
    }

    // Spot drilling (cycle 0), or deep drilling (1) by pecks of peck mm.
    // dwell: ms.
    CEntityKey DrillingSource(std::int32_t cycle = 0, double peck = 0, double dwell = 0)
    {
        // Stands for the drilling cycle plan: the walk reads only these.
        const CEntityKey drilling = CreateStandIn(kTypeBareTestPlan);
        EditPlan(drilling, [&](CPlanBase& plan) {
            plan.DeclareIntegerParameter(7548, cycle, "true", "true", "", 0);
            plan.DeclareRealParameter(7555, 2, "true", "true", "");
            plan.DeclareRealParameter(7557, dwell, "true", "true", "");
            plan.DeclareRealParameter(7543, peck, "true", "true", "");
        });
        return PlanOver(5223, kMachiningPasses, drilling);
    }

    // The post-processor plan over the toolpaths, evaluated, the tape in
    // units (TapefileUnits: 0 mm, 1 inches).
    bool Post(const std::vector<CEntityKey>& toolpaths, const char* postName = "G-code",
              int units = 0)
    {
        const CEntityKey collection = Create(kTypeEntityCollection);
        {
            CEntityHolderW<CEntityCollection> holder;
            holder.Attach(&logged.database, collection);
            EntityList members(false);
            for (const CEntityKey key : toolpaths)
                members.Add(key);
            holder->AddKeys(members);
        }
        const CEntityKey input = Create(kTypeBareTestPlan);
        EditPlan(input, [&](CPlanBase& p) { p.BindOutput(6960, collection, false, ""); });
        const CEntityKey plan = Create(kTypePostProcessorPlan);
        EditPlan(plan, [&](CPlanBase& p) {
            p.Inputs().front().key = input;
            p.FindParameter(kParamPostProcessorName)->defaultText = CString("\"") + postName + "\"";
            p.FindParameter(kParamTapeFileName)->defaultText = "\"" + output + "\"";
            p.FindParameter(kParamTapefileUnits)->defaultText = std::to_string(units);
        });
        LiveWorkUnit run;
        return EvaPostProcessorPlan(logged.database, plan).Evaluate(&run);
    }
};

// The text of a post program of the examples folder, beside the test data.
inline std::string ReadExamplePost(const std::string& testData, const std::string& name)
{
    std::ifstream file(testData + "/../../examples/" + name);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// A tape without the text of its date line, the one line that differs from
// day to day.
inline std::string WithoutDate(std::string tape)
{
    const std::size_t at = tape.find("(Date: ");
    if (at != std::string::npos)
        tape.erase(at + 7, tape.find(')', at) - at - 7);
    return tape;
}

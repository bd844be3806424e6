#pragma once
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Host/KLVHBInterface.h"
#include "Support/ExampleJobFolder.h"
#include "Support/ScratchFolder.h"

// The whole job as a new user runs it through the host interface, over any
// model file: the model is loaded, its top-level surfaces kept and
// tessellated within a tolerance from the model's size, then finished with a
// raster of a few lines with a ball inside the model's box, linked and
// posted with the example G-code post into the run's folder as job.ngc.

namespace whole_job {
// The model's size is not known before it is tessellated: a first
// tessellation as coarse as the tessellator allows gives the box, which
// sizes the job.
inline constexpr const char* kSizingMacro =
    R"(entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)
{
    entity ekLoader = CreatePlan(5153, [s: ], [e: ], [s: "FileName", "SuppressDialogs"],
                                 [s: "\"@MODEL@\"", "true"], false);
    entity ekTop = CreatePlan(5155, [s: "Entities"], [e: ekLoader], [s: ], [s: ], false);
    entity ekSizing = CreatePlan(5156, [s: "Geometry"], [e: ekTop], [s: "Tolerance"], [s: "1000000"],
                                 false);
    return [e: ekSizing];
}
)";

// The job proper over the sizing tessellation's top-level surfaces: the
// tessellation within a two-thousandth of the box's diagonal, a ball of a
// fortieth of it, raster lines a quarter of the box apart and full retracts.
inline constexpr const char* kJobMacro = R"(string Quoted(const string& text)
{
    return "\"" + text + "\"";
}

string Number(const real& r)
{
    return RealToString(r, 9, false, ".", true, false);
}

entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)
{
    CreatePlan(5201, [s: ], [e: ], [s: "ProjectTapeDirectory"], [s: Quoted("@FOLDER@")], false);
    entity ekSizing = GetSinglet(elSelectedPlans, 0);
    point ptLow = MakePoint(0, 0, 0);
    point ptHigh = MakePoint(0, 0, 0);
    GetBoundingBox([e: GetPlanOutput(ekSizing, 6810)], ptLow, ptHigh);
    real x0 = GetXPosition(ptLow);
    real y0 = GetYPosition(ptLow);
    real x1 = GetXPosition(ptHigh);
    real y1 = GetYPosition(ptHigh);
    real rDiagonal = Distance(ptLow, ptHigh);
    if (rDiagonal <= 0)
        return [e: ];
    real rDiameter = rDiagonal / 40;
    real rStepover = (y1 - y0) / 4;
    if (rStepover <= rDiagonal / 1000)
        rStepover = rDiagonal / 4;
    real rFlutes = GetZPosition(ptHigh) - GetZPosition(ptLow) + 4 * rDiameter;

    entity ekSurfaces = CreatePlan(5156, [s: "Geometry"], [e: GetPlanInput(ekSizing, 6806)],
                                   [s: "Tolerance"], [s: Number(rDiagonal / 2000)], false);
    entityList elBox = Create2DBoundary([r: x0, y0, x1, y0, x1, y1, x0, y1], [i: 0, 1, 2, 3, 0], true);
    entity ekBox = CreatePlan(5159, [s: "BoundariesIn"],
                              [e: Create2DBoundaryCollectionEx(0, 0, 0, elBox)], [s: ], [s: ], false);
    entity ekRaster = CreatePlan(5124, [s: "Surfaces", "ConstraintBoundaries"], [e: ekSurfaces, ekBox],
        [s: "ToolToolNumber", "ToolName", "ToolCutterDiameter", "ToolCornerRadius", "ToolFluteLength",
            "ToolNumberOfTeeth", "ToolSpindleSpeed", "ToolCuttingFeedrate", "ToolRampDown",
            "MachStepover", "Tolerance", "ToolThickness"],
        [s: "1", Quoted("Ball"), Number(rDiameter), Number(rDiameter / 2), Number(rFlutes), "2",
            "12000", "0.05", "400", Number(rStepover), Number(rDiagonal / 5000), "0"], false);
    entity ekLinked = CreatePlan(5163, [s: "MachiningPasses"], [e: ekRaster],
                                 [s: "LinkRetractStyle"], [s: "2"], false);
    entity ekPlans = CreatePlan(5175, [s: "CollectionOfPlansIn"],
                                [e: CreateCollectionEx([e: ekLinked], 5109)], [s: ], [s: ], false);
    entity ekPost = CreatePlan(5140, [s: "PostProcessorToolpathsIn"], [e: ekPlans],
                               [s: "PostProcessorName", "FileName"],
                               [s: Quoted("G-code"), Quoted("@FOLDER@/job.ngc")], false);
    return [e: ekLinked, ekPost];
}
)";

inline std::string Filled(std::string text, const std::string& name, const std::string& value)
{
    for (std::size_t at = text.find(name); at != std::string::npos;
         at = text.find(name, at + value.size()))
        text.replace(at, name.size(), value);
    return text;
}

}  // namespace whole_job

// The run's folder: the example post registered as "G-code" in its
// settings, the two models, the two pairs of macros and the program. Sets
// KAVREL_SETTINGS_DIR to its settings and XDG_STATE_HOME to a folder of its
// own for the process, so that the engine's log of the run stays out of
// the user's.
struct SWholeJobFolder
{
    explicit SWholeJobFolder(const std::filesystem::path& source)
    {
        PrepareExampleJobFolder(folder.Path(), source);
        ::setenv("KAVREL_SETTINGS_DIR", (folder / "settings").c_str(), 1);
        ::setenv("XDG_STATE_HOME", (folder / "state").c_str(), 1);
        for (const char* kind : {"igs", "stl"}) {
            const std::string model = folder / (std::string("part.") + kind);
            std::ofstream(Sizing(kind))
                << whole_job::Filled(whole_job::kSizingMacro, "@MODEL@", model);
        }
        std::ofstream(folder / "job.mco")
            << whole_job::Filled(whole_job::kJobMacro, "@FOLDER@", folder.Path());
    }

    std::string Model(const char* kind) const { return folder / (std::string("part.") + kind); }
    std::string Sizing(const char* kind) const
    {
        return folder / (std::string("sizing-") + kind + ".mco");
    }
    std::filesystem::path Program() const { return folder / "job.ngc"; }

    // Writes the model's bytes as the model of their kind and runs the job
    // on the host, which must ask for what it wants to hear beforehand:
    // whether the job's macro ran (a model that sizes nothing ends after
    // the sizing).
    bool Run(CKLVHBInterface& host, const std::string& bytes) const
    {
        const char* kind = KindOf(bytes);
        std::ofstream(Model(kind), std::ios::binary | std::ios::trunc) << bytes;
        std::filesystem::remove(Program());
        if (!host.Open())
            return false;
        std::uint32_t sizing[4] = {};
        std::uint32_t count = 4;
        bool ran = false;
        if (host.RunMacro(Sizing(kind).c_str(), sizing, count, nullptr, 0, 0) && count == 1) {
            std::uint32_t job[4] = {};
            std::uint32_t jobCount = 4;
            ran = host.RunMacro((folder / "job.mco").c_str(), job, jobCount, sizing, 1, 0);
        }
        host.Close();
        return ran;
    }

    // IGES writes its section letter in column 73 of each 80-column line;
    // an STL file has none there.
    static const char* KindOf(const std::string& bytes)
    {
        if (bytes.size() > 72 && (bytes[72] == 'S' || bytes[72] == 'G' || bytes[72] == 'C'))
            return "igs";
        return "stl";
    }

    CScratchFolder folder;
};

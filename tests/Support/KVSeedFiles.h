#pragma once
#include <string>
#include <utility>
#include <vector>

#include "Support/KVTestFile.h"

// Native database files with every kind of record the reader knows, for the
// hostile-file tests and as seeds of the fuzz target.

// Lines, a circle, a transformed biarc, a network with its trim and
// boundary, and a plane.
inline std::string KVMixedFile(const SKVFileOptions& options = {})
{
    std::vector<SKVItem> items;
    items.push_back(KVLineItem("LINE", {0, 0, 0}, {1, 0, 0}));
    items.push_back(
        KVAnalyticItem(8, "CIRCLE", {0, 0, 0, 0, 0, 1, 1, 0, 1, 0, 0, 1}, {0, 0, 3, 1}));
    const std::array<float, 16> shift = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 0};
    items.push_back(
        KVBiarcItem("BIARC", {{0, 0, 5, 0}, {8, 2, -5, 0}, {9, 9, 0, 0}}, 0, 2, &shift));
    items.push_back(KVPolysurfItem("SURF", 1, 1, KVFlatNodes(1, 1, 10, 0)));
    items.back().itemWord = 3;
    items.push_back(KVPCurveItem("PCTRIM", {{0, 0}, {1, 0}, {1, 1}, {0, 0}}, "SURF", 0));
    items.back().subscript = 3;
    items.push_back(KVBoundaryItem("LOOP", {{"PCTRIM", 3}}));
    items.push_back(KVPlaneItem("PLANE", {0, 0, 0}, {1, 0, 0}, {1, 1, 0}));
    return KVFileBytes(items, options);
}

// A bilinear NURB surface without weights and a tabulated cylinder.
inline std::string KVNurbAndTabcylFile()
{
    SKVItem tabcyl = KVPolysurfItem("TAB", 2, 0, KVFlatNodes(2, 0, 1, 0));
    tabcyl.recordType = 11;
    return KVFileBytes({KVBilinearNurbItem("NURB"), tabcyl});
}

// The seeds by file name.
inline std::vector<std::pair<std::string, std::string>> KVSeedFiles()
{
    return {{"mixed.dtb", KVMixedFile()},
            {"inch.dtb", KVMixedFile({.version = 9996, .units = 25})},
            {"nurb-tabcyl.dtb", KVNurbAndTabcylFile()}};
}

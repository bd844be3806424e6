#include <gtest/gtest.h>

#include "Evaluator/EvaCurve.h"
#include "Evaluator/EvaSurface.h"
#include "Evaluator/EvaluatorFactory.h"
#include "KVLoadSupport.h"

namespace {
// Every kind of record the reader knows, with a transformed biarc and a trim.
std::string MixedFile()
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
    return KVFileBytes(items);
}

// Loads the bytes as the loader does and evaluates what was read; a raise
// of the system's family is a clear refusal, anything else fails the test.
void Exercise(CKVLoadFixture& fixture, const std::string& bytes)
{
    SKVLoad load;
    ASSERT_NO_THROW(load = fixture.Load(bytes));
    if (!load.loaded)
        return;
    load.read.Unite(load.extra);
    for (CEntityKey key : load.read.Elements()) {
        CEntityKey noWorkPlane = kNoEntity;
        CEntityKey noPlacement = kNoEntity;
        CEvaluatorHolder noSurface;
        try {
            const std::unique_ptr<EvaBase> evaluator = CreateGeometryEvaluator(
                fixture.Database(), key, noWorkPlane, 0, false, noSurface, -1, noPlacement);
            if (auto* curve = dynamic_cast<EvaCurve*>(evaluator.get()))
                curve->Position(0.5);
            else if (auto* surface = dynamic_cast<EvaSurface*>(evaluator.get()))
                surface->Position(0.5, 0.5);
        } catch (const CException&) {
        }
    }
}
}  // namespace

TEST(KVHostileFiles, TruncatedAtEveryWordEndsInSuccessOrRefusal)
{
    const std::string whole = MixedFile();
    CKVLoadFixture fixture;
    ASSERT_TRUE(fixture.Load(whole).loaded);
    for (std::size_t length = 0; length < whole.size(); length += 4) {
        SCOPED_TRACE(length);
        Exercise(fixture, whole.substr(0, length));
    }
    for (std::size_t length = 1; length < 200; length += 7)
        Exercise(fixture, whole.substr(0, length));
}

TEST(KVHostileFiles, FlippedBytesEndInSuccessOrRefusal)
{
    const std::string whole = MixedFile();
    CKVLoadFixture fixture;
    for (std::size_t at = 0; at < whole.size(); ++at) {
        SCOPED_TRACE(at);
        std::string bytes = whole;
        bytes[at] = static_cast<char>(bytes[at] ^ (at % 2 == 0 ? 0x80 : 0x7F));
        Exercise(fixture, bytes);
    }
}

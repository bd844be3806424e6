#include <gtest/gtest.h>

#include <functional>

#include "DETKGeometry/DETKBase.h"
#include "Kavrel/KVBase.h"
#include "MarlstoneGeometry/MarlstoneEntities.h"
#include "Support/LogCapture.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessGeometryBase.h"
#include "plans/Utility/DetectTopPlans.h"

namespace {
// What one check makes of one entity: the candidates of each set and the
// references it marks.
struct SOutcome
{
    std::vector<CEntityKey> candidates;
    std::vector<CEntityKey> references;
};

class TopEntityClassificationTest : public ::testing::Test
{
protected:
    template <class T> CEntityKey Make(std::int32_t type, const std::function<void(T&)>& fill)
    {
        CEntityKey key = kNoEntity;
        {
            CEntityHolderW<T> entity(&captured.database, static_cast<std::uint32_t>(type), key);
            fill(*entity);
        }
        captured.database.GetEntityStore().CommitEntity(key);
        return key;
    }
    EvaDetectTopEntitiesPlan& Evaluator()
    {
        if (!evaluator) {
            CEntityKey plan = kNoEntity;
            EXPECT_TRUE(captured.database.CreateEntity(kTypeDetectTopEntitiesPlan, plan));
            evaluator = std::make_unique<EvaDetectTopEntitiesPlan>(captured.database, plan);
        }
        return *evaluator;
    }
    enum class ETable
    {
        kSurface,
        kCurve,
        kPoint
    };
    SOutcome Check(ETable table, CEntityKey key, bool hidden = false, bool dependent = false)
    {
        EntityList references(false), first(false), second(false);
        switch (table) {
        case ETable::kSurface:
            Evaluator().CheckSurfaceEntity(key, references, first, second, hidden, dependent);
            break;
        case ETable::kCurve:
            Evaluator().CheckCurveEntity(key, references, first, hidden, dependent);
            break;
        case ETable::kPoint:
            Evaluator().CheckPointEntity(key, references, first, hidden, dependent);
            break;
        }
        SOutcome outcome{first.Elements(), references.Elements()};
        outcome.candidates.insert(outcome.candidates.end(), second.Elements().begin(),
                                  second.Elements().end());
        return outcome;
    }

    SCapturedLogDatabase captured;
    std::unique_ptr<EvaDetectTopEntitiesPlan> evaluator;
};

TEST_F(TopEntityClassificationTest, EachFamilyIsJudgedByItsOwnWords)
{
    using enum ETable;
    const CEntityKey a = 9001, b = 9002;
    const auto face = [&](std::int32_t blank) {
        return Make<CMarlstoneFace>(kTypeMarlstoneFace, [&](CMarlstoneFace& f) {
            f.blankStatus = blank;
            f.surfaceKey = a;
            f.boundaryKeys = {b};
        });
    };
    const auto boundary = Make<CMarlstoneBoundary>(kTypeMarlstoneBoundary, [&](auto& e) {
        e.blankStatus = 1;
        e.dependencyStatus = 1;
        e.curveKeys = {a};
    });
    const auto native = [&](bool shown) {
        return Make<KVBase>(1004, [&](KVBase& e) { e.topLevel = shown; });
    };
    const auto catia = [&](std::int32_t type, std::int32_t blank, std::int32_t subordinate) {
        return Make<CDETKBase>(type, [&](CDETKBase& e) {
            e.blankedStatus = blank;
            e.subordinateFlag = subordinate;
        });
    };
    const auto tessellated = [&](std::int32_t type, CEntityKey source) {
        return Make<CTessGeometryBase>(type, [&](CTessGeometryBase& e) { e.sourceKey = source; });
    };
    const auto plain = [&](std::int32_t type) {
        return Make<CGeometryBase>(type, [](CGeometryBase&) {});
    };
    const auto composite =
        Make<CMarlstoneCompositeCurve>(kTypeMarlstoneCompositeCurve, [&](auto& e) {
            e.segmentKeys = {a, b};
        });

    const CEntityKey shownFace = face(0), blankedFace = face(1);
    const CEntityKey hiddenNative = native(false), shownNative = native(true);
    const CEntityKey blankedCatia = catia(2002, 1, 0), logicalCatia = catia(2014, 0, 2);
    const CEntityKey mesh = tessellated(5038, kNoEntity), made = tessellated(5045, a);
    const CEntityKey vda = plain(8114), parasolid = plain(3003);
    const struct
    {
        const char* name;
        ETable table;
        CEntityKey key;
        bool hidden;
        bool dependent;
        SOutcome expected;
    } cases[] = {
        {"kernel face", kSurface, shownFace, false, false, {{shownFace}, {a, b}}},
        // References count whether or not the entity passes.
        {"blanked kernel face", kSurface, blankedFace, false, false, {{}, {a, b}}},
        {"blanked face, hidden asked", kSurface, blankedFace, true, false, {{blankedFace}, {a, b}}},
        {"kernel boundary", kCurve, boundary, false, false, {{}, {a}}},
        {"kernel boundary, both asked", kCurve, boundary, true, true, {{boundary}, {a}}},
        {"kernel composite", kCurve, composite, false, false, {{composite}, {a, b}}},
        {"hidden native plane", kSurface, hiddenNative, false, false, {{}, {}}},
        {"hidden native plane, hidden asked",
         kSurface,
         hiddenNative,
         true,
         false,
         {{hiddenNative}, {}}},
        {"shown native plane", kSurface, shownNative, false, false, {{shownNative}, {}}},
        {"blanked CATIA surface", kSurface, blankedCatia, false, false, {{}, {}}},
        {"logically dependent CATIA line",
         kCurve,
         logicalCatia,
         false,
         false,
         {{logicalCatia}, {}}},
        {"mesh read as such", kSurface, mesh, false, false, {{mesh}, {}}},
        {"triangulation of a surface", kSurface, made, false, false, {{}, {}}},
        {"VDA-FS surface", kSurface, vda, false, false, {{vda}, {}}},
        {"Parasolid trimmed surface", kSurface, parasolid, false, false, {{parasolid}, {}}},
        {"a surface in the curve table", kCurve, mesh, false, false, {{}, {}}},
        {"a curve in the point table", kPoint, composite, false, false, {{}, {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SOutcome outcome = Check(c.table, c.key, c.hidden, c.dependent);
        EXPECT_EQ(outcome.candidates, c.expected.candidates);
        EXPECT_EQ(outcome.references, c.expected.references);
    }
}

TEST_F(TopEntityClassificationTest, UncheckedCatiaCurvesAreLogged)
{
    const CEntityKey curve = Make<CDETKBase>(2046, [](CDETKBase&) {});
    EXPECT_TRUE(Check(ETable::kCurve, curve).candidates.empty());
    std::vector<CCollectingLogWindow::SLine> lines = captured.window.Lines();
    std::erase_if(
        lines, [](const auto& line) { return line.text.find("CheckEntity") == std::string::npos; });
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, 0x4000002);
    EXPECT_NE(lines[0].text.find("EvaDetectTopCurvesPlan::CheckEntity: need to check entity type "),
              std::string::npos);
}
}  // namespace

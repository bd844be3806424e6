#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "Support/FailureText.h"
#include "Support/TestEntities.h"
#include "VDA/VDAEntities.h"

namespace {

const std::string kRefused =
    "This archive was created with a newer version of the software or is corrupt. Some or all "
    "of the archive has not been read.";

std::vector<std::uint8_t> Saved(CEntityBase& entity)
{
    CMemoryArchive archive;
    entity.Save(archive);
    return archive.Bytes();
}

struct SClass
{
    const char* name;
    std::function<std::unique_ptr<CVDABase>()> make;
    std::function<std::unique_ptr<CVDABase>()> blank;
};

template <class T> SClass Filled(const char* name, std::function<void(T&)> fill)
{
    return {name,
            [fill] {
                auto entity = std::make_unique<T>();
                entity->SetSourceKey(11);
                entity->SetTransformKey(12);
                fill(*entity);
                return entity;
            },
            [] { return std::make_unique<T>(); }};
}

std::vector<SClass> EveryClass()
{
    return {
        Filled<VDAPoint>("VDAPoint",
                         [](VDAPoint& e) {
                             e.point = {1, 2, 3};
                         }),
        Filled<VDACircularArc>("VDACircularArc",
                               [](VDACircularArc& e) {
                                   e.centre = {1, 2, 3};
                                   e.radius = 4;
                                   e.axis1 = {1, 0, 0};
                                   e.axis2 = {0, 1, 0};
                                   e.startAngle = 10;
                                   e.endAngle = 200;
                               }),
        Filled<VDATMatrix>("VDATMatrix",
                           [](VDATMatrix& e) {
                               for (std::size_t i = 0; i < e.values.size(); ++i)
                                   e.values[i] = static_cast<double>(i) + 0.5;
                           }),
        Filled<VDAPointSequence>("VDAPointSequence",
                                 [](VDAPointSequence& e) {
                                     e.count = 2;
                                     e.x = {1, 2};
                                     e.y = {3, 4};
                                     e.z = {5, 6};
                                 }),
        Filled<VDAPointVectorSequence>("VDAPointVectorSequence",
                                       [](VDAPointVectorSequence& e) {
                                           e.count = 1;
                                           e.x = {1};
                                           e.y = {2};
                                           e.z = {3};
                                           e.vx = {4};
                                           e.vy = {5};
                                           e.vz = {6};
                                       }),
        Filled<VDAGroup>("VDAGroup",
                         [](VDAGroup& e) {
                             e.count = 2;
                             e.members = {21, 22};
                         }),
        Filled<VDATList>("VDATList",
                         [](VDATList& e) {
                             e.count = 1;
                             e.matrixKey = 30;
                             e.members = {31};
                         }),
        Filled<VDACurve>("VDACurve",
                         [](VDACurve& e) {
                             e.count = 1;
                             e.orders = {2};
                             e.parameters = {0, 1};
                             e.x = {{1, 2}};
                             e.y = {{3, 4}};
                             e.z = {{5, 6}};
                         }),
        Filled<VDASurface>("VDASurface",
                           [](VDASurface& e) {
                               e.nu = 1;
                               e.nv = 1;
                               e.uOrders = {1};
                               e.vOrders = {1};
                               e.uParameters = {0, 1};
                               e.vParameters = {0, 2};
                               e.x = {{1}};
                               e.y = {{2}};
                               e.z = {{3}};
                           }),
        Filled<VDACurveOnSurface>("VDACurveOnSurface",
                                  [](VDACurveOnSurface& e) {
                                      e.count = 1;
                                      e.orders = {2};
                                      e.parameters = {0, 1};
                                      e.surfaceKey = 40;
                                      e.curveKey = 41;
                                      e.s1 = 0.25;
                                      e.s2 = 0.75;
                                      e.u = {{0, 1}};
                                      e.v = {{1, 0}};
                                  }),
        Filled<VDAClosedCurveSetOnSurface>("VDAClosedCurveSetOnSurface",
                                           [](VDAClosedCurveSetOnSurface& e) {
                                               e.count = 1;
                                               e.surfaceKey = 40;
                                               e.members = {42};
                                               e.cumulative = {0, 1};
                                               e.starts = {0};
                                               e.ends = {1};
                                           }),
        Filled<VDABoundedSurface>("VDABoundedSurface",
                                  [](VDABoundedSurface& e) {
                                      e.count = 2;
                                      e.surfaceKey = 40;
                                      e.boundaries = {43, 44};
                                  }),
        Filled<VDATopSurface>("VDATopSurface",
                              [](VDATopSurface& e) {
                                  e.count = 1;
                                  e.curveCounts = {1, 1};
                                  e.faceKeys = {50, 51};
                                  e.curveKeys = {{52}, {53}};
                                  e.starts = {{0}, {0.5}};
                                  e.ends = {{1}, {1.5}};
                                  e.continuity = {2};
                              }),
    };
}

TEST(VDAArchive, EveryClassLoadsWhatItSaved)
{
    for (const SClass& c : EveryClass()) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CVDABase> saved = c.make();
        CMemoryArchive archive;
        saved->Save(archive);
        std::unique_ptr<CVDABase> blank = c.blank();
        blank->Load(archive);
        EXPECT_EQ(archive.BytesLeft(), 0u);
        EXPECT_EQ(Saved(*blank), Saved(*saved));
        EXPECT_EQ(blank->GetTransformKey(), 12u);
    }
}

TEST(VDAArchive, OtherVersionsAreRefused)
{
    for (const SClass& c : EveryClass()) {
        SCOPED_TRACE(c.name);
        for (const std::size_t at : {std::size_t{0}, std::size_t{4}}) {
            std::vector<std::uint8_t> bytes = Saved(*c.make());
            const std::int32_t version = 2;
            std::memcpy(bytes.data() + at, &version, sizeof version);
            CMemoryArchive archive;
            archive.Write(bytes.data(), bytes.size());
            EXPECT_EQ(FailureText([&] { c.blank()->Load(archive); }), kRefused) << at;
        }
    }
}

// Older archives count their lists in four bytes.
TEST(VDAArchive, FourByteCountsRead)
{
    VDAGroup empty;
    std::vector<std::uint8_t> head = Saved(empty);
    head.resize(head.size() - sizeof(std::int32_t) - sizeof(std::uint64_t));
    CMemoryArchive older(nullptr, false);
    older.Write(head.data(), head.size());
    older.WriteValue(std::int32_t{2}).WriteUInt32(2);
    older.WriteKey(21).WriteKey(22);
    VDAGroup group;
    group.Load(older);
    EXPECT_EQ(group.count, 2);
    EXPECT_EQ(group.members, (std::vector<CEntityKey>{21, 22}));
    EXPECT_EQ(older.BytesLeft(), 0u);
}

}  // namespace

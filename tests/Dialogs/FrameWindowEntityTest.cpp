#include "Dialogs/FrameWindowEntity.h"

#include <gtest/gtest.h>

#include "Support/FailureText.h"
#include "Support/TestEntities.h"

TEST(CFrameWindowEntity, KindAndBothListsComeBack)
{
    CFrameWindowEntity window;
    window.kind = kFrameWindowKindSession;
    for (const CEntityKey key : {7, 3, 7})
        window.plans.Add(key);
    window.secondList.Add(11);
    CMemoryArchive archive;
    window.Save(archive);

    CFrameWindowEntity loaded;
    loaded.Load(archive);
    EXPECT_EQ(loaded.kind, 2);
    EXPECT_EQ(loaded.plans.ToText(), "[e: 7, 3, 7]");
    EXPECT_EQ(loaded.secondList.ToText(), "[e: 11]");
    EXPECT_EQ(archive.BytesLeft(), 0u);
    MSet<CEntityKey> referenced(5, true);
    loaded.GetReferencedKeys(referenced);
    EXPECT_EQ(referenced.Elements(), (std::vector<CEntityKey>{3, 7, 11}));
}

TEST(CFrameWindowEntity, OtherVersionIsRefused)
{
    CMemoryArchive archive;
    archive.WriteUInt32(CEntityBase::kClassVersion);
    archive.WriteUInt32(4);
    CFrameWindowEntity window;
    EXPECT_EQ(FailureText([&] { window.Load(archive); }),
              "This archive was created with a newer version of the software or is corrupt. "
              "Some or all of the archive has not been read.");
}

/*
 * Loads seed databases, whole and damaged, through CKVLoadFixture and builds an evaluator for each
 * entity that was read. Whole seeds must read completely and stand up to unbounded parameters. A
 * file cut short or with one changed byte may be refused, so Exercise checks that loading raises
 * nothing and that evaluation raises nothing outside CException. Reads past a file's end show up
 * because the mappings are guarded: the truncation test checks that the guard is on, the death
 * test that it faults.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Evaluator/EvaCurve.h"
#include "Evaluator/EvaSurface.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Core/FileMapping.h"
#include "KVLoadSupport.h"
#include "Support/CrashReportSandbox.h"
#include "Support/FileEndGuard/FileEndGuard.h"
#include "Support/KVSeedFiles.h"
#include "Support/ScratchFolder.h"

namespace {
// Loads the bytes as the loader does and evaluates what was read; a raise
// of the system's family is a clear refusal, anything else fails the test.
void Exercise(CKVLoadFixture& fixture, const std::string& bytes)
{
    SKVLoad load;
    // A raise here ends this call but not the caller's loop, so the remaining damaged files still
    // run.
    ASSERT_NO_THROW(load = fixture.Load(bytes));
    if (!load.loaded)
        return;
    // Adds the keys InputEntity put in extra, so those entities are evaluated too.
    load.read.Unite(load.extra);
    for (CEntityKey key : load.read.Elements()) {
        CEntityKey noWorkPlane = kNoEntity;
        CEntityKey noPlacement = kNoEntity;
        CEvaluatorHolder noSurface;
        try {
            const std::unique_ptr<EvaBase> evaluator = CreateGeometryEvaluator(
                fixture.Database(), key, noWorkPlane, 0, false, noSurface, -1, noPlacement);
            // A null evaluator, or one that is neither curve nor surface, fails both casts and is
            // passed over.
            if (auto* curve = dynamic_cast<EvaCurve*>(evaluator.get()))
                curve->Position(0.5);
            else if (auto* surface = dynamic_cast<EvaSurface*>(evaluator.get()))
                surface->Position(0.5, 0.5);
        } catch (const CException&) {
        }
    }
}
}  // namespace

// The fuzz seeds start whole: every record reads.
TEST(KVHostileFiles, SeedFilesReadEveryRecord)
{
    CKVLoadFixture fixture;
    for (const auto& [name, bytes] : KVSeedFiles()) {
        SCOPED_TRACE(name);
        const SKVLoad load = fixture.Load(bytes, name);
        ASSERT_TRUE(load.loaded);
        EXPECT_TRUE(load.failedRecords.empty());
        EXPECT_FALSE(load.libraryFault);
        // InputEntity returning false leaves a key out of read without marking a failure; this
        // count is what shows it.
        EXPECT_EQ(load.read.Size(), load.keys.Size());
    }
}

// Parameters reach the evaluators from the file's floats too (p-curve
// points, ranges): NaN, infinite and huge ones give values, not faults.
TEST(KVHostileFiles, UnboundedParametersEvaluateWithoutFaults)
{
    CKVLoadFixture fixture;
    const double inf = std::numeric_limits<double>::infinity();
    for (const auto& [name, bytes] : KVSeedFiles()) {
        SCOPED_TRACE(name);
        SKVLoad load = fixture.Load(bytes, name);
        ASSERT_TRUE(load.loaded);
        load.read.Unite(load.extra);
        for (CEntityKey key : load.read.Elements()) {
            CEntityKey noWorkPlane = kNoEntity;
            CEntityKey noPlacement = kNoEntity;
            CEvaluatorHolder noSurface;
            // No try here, unlike in Exercise: the seeds are whole, so a raise fails the test.
            const std::unique_ptr<EvaBase> evaluator = CreateGeometryEvaluator(
                fixture.Database(), key, noWorkPlane, 0, false, noSurface, -1, noPlacement);
            for (const double t : {std::nan(""), inf, -inf, 1e300, -1e300}) {
                if (auto* curve = dynamic_cast<EvaCurve*>(evaluator.get())) {
                    Cxyz<double> centre;
                    bool clockwise = false;
                    std::int32_t count = 0;
                    curve->Position(t);
                    curve->Derivative(t, -1);
                    curve->GetArcData(t, centre, clockwise, count);
                } else if (auto* surface = dynamic_cast<EvaSurface*>(evaluator.get())) {
                    surface->Position(t, t);
                    surface->DerivativeU(t, 0.5);
                    surface->DerivativeV(0.5, t);
                }
            }
        }
    }
}

TEST(KVHostileFiles, TruncatedAtEveryWordEndsInSuccessOrRefusal)
{
    const std::string whole = KVMixedFile();
    CKVLoadFixture fixture;
    const std::size_t guarded = GuardedFileMappings();
    // The whole file has to load first, or every cut below could be a plain refusal and prove
    // nothing.
    ASSERT_TRUE(fixture.Load(whole).loaded);
    EXPECT_GT(GuardedFileMappings(), guarded) << "a read past the end of a file would go unseen";
    for (std::size_t length = 0; length < whole.size(); length += 4) {
        SCOPED_TRACE(length);
        Exercise(fixture, whole.substr(0, length));
    }
    // Lengths 1, 8, 15 and so on up to 197 leave every remainder by 4, so cuts inside a word are
    // covered near the start.
    for (std::size_t length = 1; length < 200; length += 7)
        Exercise(fixture, whole.substr(0, length));
}

TEST(KVHostileFiles, FlippedBytesEndInSuccessOrRefusal)
{
    const std::string whole = KVMixedFile();
    CKVLoadFixture fixture;
    for (std::size_t at = 0; at < whole.size(); ++at) {
        SCOPED_TRACE(at);
        std::string bytes = whole;
        // Even offsets change the top bit, odd ones the seven below it: 0x01 becomes 0x81 or 0x7E.
        // Neither mask is zero, so each file differs from the whole one in exactly one byte.
        bytes[at] = static_cast<char>(bytes[at] ^ (at % 2 == 0 ? 0x80 : 0x7F));
        Exercise(fixture, bytes);
    }
}

// The guard the hostile files run under: a mapped file's bytes are there, the
// one after its end is not. The dying child's fault is reported, into the
// test's folder.
TEST(FileEndGuardDeathTest, AReadPastTheEndOfAMappedFileFaults)
{
    const CCrashReportSandbox reports;
    const CScratchFolder folder;
    const std::string path = folder / "five.bin";
    // Five bytes do not fill a page, and an ordinary mapping would read the rest of the page as
    // zeros without a fault.
    WriteWholeFile(path, "12345");
    CFileMapping mapping;
    ASSERT_TRUE(mapping.MapFile(path));
    ASSERT_EQ(mapping.Size(), 5u);
    EXPECT_EQ(std::string(mapping.View(), 5), "12345");
    // Without volatile the compiler could drop the read, as its value is not used.
    const volatile char* past = mapping.View() + mapping.Size();
    EXPECT_DEATH((void)*past, "");
}

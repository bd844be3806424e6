/*
 * Feeds damaged VDA files to the reader and evaluates whatever still loads. The damage is made
 * from two fixtures, by cutting, overwriting and inserting bytes, and from one huge card built in
 * memory. ReadAndEvaluate accepts any result except an exception of a foreign type, a crash or a
 * hang. One SVDARead serves many damaged inputs in turn, so state left over from one reading is
 * tested as well.
 */
#include <gtest/gtest.h>

#include <random>

#include "Evaluator/SubEvaluators.h"
#include "Support/FileEndGuard/FileEndGuard.h"
#include "VDA/VDAEntities.h"
#include "VDATestFiles.h"

namespace {

const std::string kData = KAVREL_TEST_DATA "/vda/";

// Reads the bytes and evaluates what loaded: success or the system's own
// errors, never a crash, a hang or a read outside the file.
void ReadAndEvaluate(SVDARead& read, const std::string& bytes)
{
    if (!read.Read(bytes))
        return;
    for (const CEntityKey key : read.loaded.Elements()) {
        const std::int32_t type = read.TypeOf(key);
        // Only the system's own exception type is caught. Another one, such as a standard library
        // exception, escapes and fails the test.
        try {
            if (type == kTypeVDASurface) {
                EvaluatorHolder<EvaSurface> surface =
                    CreateSurfaceEvaluatorHolder(read.database(), key, 0);
                // Corners and ends are the places where an index one past the last patch or
                // segment would show.
                surface->Position(surface->GetUStart(), surface->GetVEnd());
                surface->DerivativeU(surface->GetUEnd(), surface->GetVStart());
            } else if (type == kTypeVDACurve || type == kTypeVDACircularArc) {
                EvaluatorHolder<EvaCurve> curve =
                    CreateCurveEvaluatorHolder(read.database(), key, 0);
                curve->Position(curve->GetEnd());
                // Asks from below at the start, where no earlier segment exists.
                curve->Derivative(curve->GetStart(), -1);
                curve->Breakpoints();
            }
        } catch (const CExceptionSourceLocation&) {
        }
    }
    // The boundary sets made for faces are listed in extra, and are evaluated as pcurves.
    for (const CEntityKey key : read.extra.Elements()) {
        try {
            EvaluatorHolder<EvaPCurve> set =
                CreatePCurveEvaluatorHolder(read.database(), key, 0, CEvaluatorHolder(), 0);
            set->Position((set->GetStart() + set->GetEnd()) / 2);
            set->Breakpoints();
        } catch (const CExceptionSourceLocation&) {
        }
    }
}

TEST(VDAHostileFiles, TruncatedAtEveryLength)
{
    for (const char* name : {"arch.vda", "second.vda"}) {
        SCOPED_TRACE(name);
        const std::string whole = ReadVDAFile(kData + name);
        ASSERT_GT(whole.size(), 1000u);
        SVDARead read;
        // The count of guarded mappings has to rise with a reading; otherwise the loop below could
        // not notice a read beyond the file.
        const std::size_t guarded = GuardedFileMappings();
        ASSERT_TRUE(read.Read(whole));
        EXPECT_GT(GuardedFileMappings(), guarded)
            << "a read past the end of a file would go unseen";
        // Starts at the empty file and stops one byte short of the whole.
        for (std::size_t length = 0; length < whole.size(); ++length)
            ReadAndEvaluate(read, whole.substr(0, length));
        EXPECT_TRUE(read.Read(whole));
    }
}

TEST(VDAHostileFiles, FlippedBytesControlBytesAndLineEnds)
{
    // A fixed seed repeats the same damage on every run.
    std::mt19937 random(137);
    for (const char* name : {"arch.vda", "second.vda"}) {
        SCOPED_TRACE(name);
        const std::string whole = ReadVDAFile(kData + name);
        SVDARead read;
        std::uniform_int_distribution<std::size_t> at(0, whole.size() - 1);
        std::uniform_int_distribution<int> byte(0, 255);
        for (int i = 0; i < 400; ++i) {
            std::string bytes = whole;
            // Gives 1, 2 or 3 overwritten bytes in turn.
            for (int flips = 1 + i % 3; flips > 0; --flips)
                bytes[at(random)] = static_cast<char>(byte(random));
            ReadAndEvaluate(read, bytes);
        }
        for (const char control : {'\0', '\x01', '\x1A', '\x7F', '\r'}) {
            for (std::size_t position = 0; position < whole.size(); position += 37) {
                std::string bytes = whole;
                // The form with a count also inserts '\0' as one real byte, and every later byte
                // moves by one column.
                bytes.insert(position, 1, control);
                ReadAndEvaluate(read, bytes);
            }
        }
        std::string crlf;
        for (const char c : whole)
            crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        EXPECT_TRUE(read.Read(crlf));
    }
}

TEST(VDAHostileFiles, OneCardOfTenMegabytes)
{
    std::string bytes = CVDACards().Header(0).Text();
    bytes += "P1 = POINT / ";
    while (bytes.size() < 10u * 1024 * 1024)
        bytes += "1., ";
    bytes += "\n" + CVDACards().End().Text();
    SVDARead read;
    // The result is left open: the card may be read or refused, as long as the call returns.
    ReadAndEvaluate(read, bytes);
    SUCCEED();
}

}  // namespace

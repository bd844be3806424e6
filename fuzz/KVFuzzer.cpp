// The native database reader over arbitrary bytes: the header check, both
// phases as the loader plan runs them, then the evaluator of every entity
// read, at a few parameters.
#include <cstddef>
#include <cstdint>

#include "Evaluator/EvaCurve.h"
#include "Evaluator/EvaSurface.h"
#include "Evaluator/EvaluatorFactory.h"
#include "FuzzInput.h"
#include "Kavrel/KVFileReader.h"
#include "Platform/Exception.h"
#include "Support/LogCapture.h"

namespace {
// Results are discarded: the calls themselves are the test. A CException thrown here ends this
// entity only, because the caller catches it per key.
void Evaluate(CEntityDatabase& database, CEntityKey key)
{
    CEntityKey noWorkPlane = kNoEntity;
    CEntityKey noPlacement = kNoEntity;
    CEvaluatorHolder noSurface;
    const std::unique_ptr<EvaBase> evaluator =
        CreateGeometryEvaluator(database, key, noWorkPlane, 0, false, noSurface, -1, noPlacement);
    // Taken against a 0 to 1 range, these fall below it, on both ends, in the middle and beyond
    // it.
    for (const double t : {-1.0, 0.0, 0.5, 1.0, 2.5}) {
        // dynamic_cast of a null pointer gives null, so a missing evaluator, or one of another
        // kind, falls through both branches.
        if (auto* curve = dynamic_cast<EvaCurve*>(evaluator.get())) {
            curve->Position(t);
            curve->Derivative(t, -1);
        } else if (auto* surface = dynamic_cast<EvaSurface*>(evaluator.get())) {
            surface->Position(t, t);
            // Position moves along the diagonal while each derivative holds the other parameter at
            // 0.5: t = 2.5 gives (2.5, 2.5), (2.5, 0.5) and (0.5, 2.5).
            surface->DerivativeU(t, 0.5);
            surface->DerivativeV(0.5, t);
        }
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& path = WriteFuzzInput(data, size, "part.dtb");
    SCapturedLogDatabase logged;
    // Declared after logged, so it is destroyed first and never outlives the database it points
    // to.
    CScopedThreadDatabase context(&logged.database);
    try {
        CKVFileReader file(path);
        file.SetCollectErrors(false);
        if (!file.CheckHeader())
            return 0;
        file.SetCollectErrors(true);
        EntityList keys(false);
        if (!file.Load(logged.database, keys))
            return 0;
        EntityList extra(false);
        EntityList read(false);
        // The inner try confines a throwing record to itself; its key is not added to read, and
        // the loop continues.
        for (const CEntityKey key : keys.Elements()) {
            try {
                if (file.InputEntity(key, logged.database, extra))
                    read.Add(key);
            } catch (const CException&) {
            }
        }
        read.Unite(extra);
        for (CEntityKey key : read.Elements()) {
            try {
                Evaluate(logged.database, key);
            } catch (const CException&) {
            }
        }
    } catch (const CException&) {
    }
    return 0;
}

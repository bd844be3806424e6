/*
 * Keeps two factory functions for the whole process, through which measures are made without this
 * code knowing the classes behind them. They are installed as a pair but checked one by one when
 * used, and no lock guards them.
 */
#include "Machining/Toolpath/FragSetMeasures.h"

#include "Core/Exceptions.h"
#include "Core/Messages.h"

namespace {

SFragSetMeasuresMakers& Makers()
{
    // Built on the first call, so an install that runs during static initialisation elsewhere
    // still finds it constructed.
    static SFragSetMeasuresMakers makers;
    return makers;
}
}  // namespace

void InstallFragSetMeasures(FragSetMeasuresOfEvaluator ofEvaluator,
                            FragSetMeasuresOverFrags overFrags)
{
    Makers() = {std::move(ofEvaluator), std::move(overFrags)};
}

SFragSetMeasuresMakers InstalledFragSetMeasures()
{
    // Returns a copy, which a later install does not change.
    return Makers();
}

std::unique_ptr<IFragSetMeasures> MakeFragSetMeasures(EvaBase& toolBoxSet)
{
    // Without the tool box set nothing can be measured: a silent answer
    // would trim or keep frags by chance.
    if (!Makers().ofEvaluator)
        ThrowSourceLocationException(kMsgGenericAlgorithmFailure);
    return Makers().ofEvaluator(toolBoxSet);
}

std::unique_ptr<IFragSetMeasures> MakeFragSetOverFrags(CEntityDatabase& database,
                                                       const EntityList& keys)
{
    if (!Makers().overFrags)
        ThrowSourceLocationException(kMsgGenericAlgorithmFailure);
    return Makers().overFrags(database, keys);
}

#include "PostProcessing/AptWords.h"

#include "Core/ReleaseList.h"

namespace {
CLoadedGlobal<AptWordTable> g_words;
}  // namespace

void BuildAptWords()
{
    g_words.Build();
}

const AptWordTable& AptWords()
{
    return g_words.Get();
}

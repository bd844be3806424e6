#include <algorithm>
#include <functional>
#include <map>

#include "Core/LiveWorkUnit.h"
#include "Core/LogFile.h"
#include "Core/ThreadDatabase.h"
#include "Machining/Pencil/FullPencilNet.h"

namespace {
// Rows whose index is one of these modulo 8 are killed only in the finish,
// so that a step back never unkills more than six rows.
constexpr std::int32_t kProtectedRowA = 6;
constexpr std::int32_t kProtectedRowB = 7;
constexpr std::int32_t kRowCycle = 8;

enum RowState : std::int32_t
{
    kToScan = 0,
    kScanned = 1,
    kChained = 2,
    kKilled = 3
};

void LogLine(std::int32_t level, const char* text, std::int32_t value)
{
    CLogFilePtr(level | kLogKernelCategory, GetThreadLogContext())
        .AppendText(text)
        .AppendInt(value);
}

void LogText(const char* text)
{
    CLogFilePtr(kLogInformation | kLogKernelCategory, GetThreadLogContext()).AppendText(text);
}

using ChainIterator = TList<PencilChain>::iterator;

struct SPairRecord
{
    const CSCutLB* low;
    const CSCutLB* high;
    ChainIterator chain;
};

bool SameKey(const SPairRecord& a, const SPairRecord& b)
{
    return a.low == b.low && a.high == b.high;
}

// S's start joins F's end: S's last item repeats F's last.
void JoinPair(PencilChain& f, PencilChain& s)
{
    if (!s.empty())
        s.pop_back();
    f.endId = s.startId;
    f.endKind = s.startKind;
    f.endCorner = s.startCorner;
    f.lastInsideId = -1;
    s.Reverse();
    f.splice(f.end(), s);
}
}  // namespace

bool FullPencilNet::ScanRows(const SampleSpacingTest& biTangent, const SampleSpacingTest& stepTest,
                             LiveWorkUnit& unit)
{
    const bool byColumn = columns >= rows;
    const std::int32_t d = byColumn ? columns : rows;
    const std::int32_t w = byColumn ? rows : columns;
    const auto at = [&](std::int32_t i, std::int32_t j) -> PencilQuadSuper& {
        return byColumn ? GridQuad(i, j) : GridQuad(j, i);
    };
    for (PencilQuadSuper& q : grid)
        QueueQuad(&q, q);
    if (d <= 0)
        return true;
    const auto chainRow = [&](std::int32_t i) {
        for (std::int32_t j = 0; j < w; ++j)
            at(i, j).Chain(stepTest);
    };
    const auto killRow = [&](std::int32_t i, std::int32_t& released, std::int32_t& discarded) {
        for (std::int32_t j = 0; j < w; ++j)
            if (!at(i, j).IsInert())
                at(i, j).Kill(released, discarded);
    };
    TArray<std::int32_t> state(static_cast<std::size_t>(d), kToScan);
    const auto st = [&](std::int32_t i) -> std::int32_t& { return state[std::size_t(i)]; };
    std::int32_t highest = 0;
    for (std::int32_t i = 0;;) {
        highest = std::max(highest, i);
        std::int32_t next;
        {
            LiveWorkUnit rowUnit(unit, static_cast<float>(highest + 1) / static_cast<float>(d));
            LogLine(kLogInformation, "scan row ", i);
            bool back = false, again = false;
            for (std::int32_t j = 0; j < w; ++j) {
                {
                    LiveWorkUnit quadUnit(rowUnit,
                                          static_cast<float>(j + 1) / static_cast<float>(w));
                    at(i, j).Scan(biTangent, stepTest, quadUnit);
                }
                back = back || (i > 0 && !at(i - 1, j).pendingStack.empty());
                again = again || (j > 0 && !at(i, j - 1).pendingStack.empty());
            }
            if (back) {
                LogText("step back ");
                std::int32_t a = i - 1;
                st(a) = kToScan;
                std::int32_t k = a - 1;
                while ((a >= 1 && st(k) == kChained) || (a >= 2 && st(k - 1) == kKilled)) {
                    if (a >= 1 && st(k) == kChained) {
                        for (std::int32_t j = 0; j < w; ++j)
                            at(k, j).Unchain();
                        st(k) = kScanned;
                        LogLine(kLogInformation, "unchain ", k);
                    }
                    if (a >= 2 && st(k - 1) == kKilled) {
                        LogLine(kLogInformation, "**** unkill ", k - 1);
                        for (std::int32_t j = 0; j < w; ++j)
                            at(k - 1, j).Unkill();
                        st(k - 1) = kToScan;
                        st(k) = kToScan;
                        --a;
                        --k;
                    }
                }
                next = a;
            } else if (again) {
                next = i;
            } else {
                st(i) = kScanned;
                LogText("step fore ");
                const std::int32_t a = i + 1;
                if (a >= 3 && st(a - 3) != kChained) {
                    chainRow(a - 3);
                    st(a - 3) = kChained;
                    LogLine(kLogInformation, "chain row ", a - 3);
                }
                if (a >= 5) {
                    const std::int32_t m = a - 5;
                    if (m % kRowCycle != kProtectedRowA && m % kRowCycle != kProtectedRowB &&
                        st(m) != kKilled) {
                        std::int32_t released = 0, discarded = 0;
                        killRow(m, released, discarded);
                        st(m) = kKilled;
                        CLogFilePtr(kLogInformation | kLogKernelCategory, GetThreadLogContext())
                            .AppendText("Kill row ")
                            .AppendInt(m)
                            .AppendText("   cscs: ")
                            .AppendInt(released)
                            .AppendText(" pquads: ")
                            .AppendInt(discarded);
                    }
                }
                next = a;
            }
            rowUnit.SetProgress(LiveWorkUnit::kKeepProgress);
        }
        if (next >= d)
            break;
        i = next;
    }
    for (std::int32_t i = 0; i <= d + 1; ++i) {
        if (i < d && st(i) == kScanned) {
            chainRow(i);
            st(i) = kChained;
        }
        if (i - 2 >= 0 && st(i - 2) != kKilled) {
            std::int32_t released = 0, discarded = 0;
            killRow(i - 2, released, discarded);
            st(i - 2) = kKilled;
        }
    }
    return true;
}

bool FullPencilNet::PairChains()
{
    for (std::int32_t column = 0; column < columns; ++column)
        for (std::int32_t row = 0; row < rows; ++row)
            chains.splice(chains.end(), GridQuad(column, row).chains);

    TArray<SPairRecord> records;
    for (auto it = chains.begin(); it != chains.end(); ++it) {
        if (!it->openEnd || it->empty())
            continue;
        const PencilChainItem& last = it->back();
        const std::less<const CSCutLB*> before;
        const CSCutLB* a = last.nodeA;
        const CSCutLB* b = last.nodeB;
        records.push_back(before(b, a) ? SPairRecord{b, a, it} : SPairRecord{a, b, it});
    }
    std::stable_sort(records.begin(), records.end(),
                     [](const SPairRecord& x, const SPairRecord& y) {
                         const std::less<const CSCutLB*> before;
                         if (x.low != y.low)
                             return before(x.low, y.low);
                         return before(x.high, y.high);
                     });
    LogLine(kLogInformation, "PC Pairs ", static_cast<std::int32_t>(records.size()));
    // Pairs are formed inside each run of one key, so that an end without a
    // partner leaves only itself unjoined.
    for (std::size_t k = 0; k < records.size();) {
        std::size_t e = k + 1;
        while (e < records.size() && SameKey(records[k], records[e]))
            ++e;
        for (std::size_t p = k; p + 1 < e; p += 2) {
            JoinPair(*records[p].chain, *records[p + 1].chain);
            chains.erase(records[p + 1].chain);
        }
        if ((e - k) % 2 != 0)
            LogLine(kLogWarning, "Mismatch pair: ", static_cast<std::int32_t>(e - 1));
        k = e;
    }

    using Entry = std::pair<PencilChain*, PencilChain*>;
    std::map<std::int32_t, Entry, std::less<>, HeapAllocator<std::pair<const std::int32_t, Entry>>>
        links;
    std::map<const PencilChain*, ChainIterator, std::less<>,
             HeapAllocator<std::pair<const PencilChain* const, ChainIterator>>>
        where;
    const auto enter = [&](std::int32_t id, PencilChain* chain) {
        auto [it, added] = links.try_emplace(id, chain, nullptr);
        if (!added)
            it->second.second = chain;
    };
    for (auto it = chains.begin(); it != chains.end(); ++it) {
        where.emplace(&*it, it);
        if (it->startKind == 2)
            enter(it->startId, &*it);
        if (it->endKind == 2)
            enter(it->endId, &*it);
    }
    for (auto it = links.begin(); it != links.end();) {
        if (it->second.second != nullptr) {
            ++it;
            continue;
        }
        LogLine(kLogWarning, "Unlinked BI-path across 2-cell, length ",
                static_cast<std::int32_t>(it->second.first->size()));
        it = links.erase(it);
    }
    while (!links.empty()) {
        const std::int32_t startKey = links.begin()->first;
        TList<PencilChain*> path;
        path.push_back(links.begin()->second.second);
        const auto inPath = [&](const PencilChain* c) {
            return std::find(path.begin(), path.end(), c) != path.end();
        };
        for (;;) {
            PencilChain* b = path.back();
            if (b->endKind == 2) {
                if (auto it = links.find(b->endId); it != links.end()) {
                    PencilChain* j = it->second.first == b ? it->second.second : it->second.first;
                    links.erase(it);
                    if (inPath(j)) {
                        // Back at a chain of the path: a loop when it is the
                        // first, and never a chain taken twice.
                        if (j == path.front())
                            path.push_back(j);
                        break;
                    }
                    if (j->endId == b->endId)
                        j->Reverse();
                    path.push_back(j);
                    continue;
                }
            }
            PencilChain* a = path.front();
            if (a->startKind == 2) {
                if (auto it = links.find(a->startId); it != links.end()) {
                    PencilChain* j = it->second.first == a ? it->second.second : it->second.first;
                    links.erase(it);
                    if (inPath(j)) {
                        if (j == path.back())
                            path.push_front(j);
                        break;
                    }
                    if (j->startId == a->startId)
                        j->Reverse();
                    path.push_front(j);
                    continue;
                }
            }
            break;
        }
        links.erase(startKey);
        if (path.size() > 1 && path.back() == path.front())
            path.pop_back();
        if (path.size() < 2)
            continue;
        PencilChain& first = *path.front();
        for (auto it = std::next(path.begin()); it != path.end(); ++it) {
            PencilChain& following = **it;
            first.splice(first.end(), following);
            first.endId = following.endId;
            first.endKind = following.endKind;
            first.endCorner = following.endCorner;
            const auto found = where.find(&following);
            chains.erase(found->second);
            where.erase(found);
        }
    }
    return true;
}

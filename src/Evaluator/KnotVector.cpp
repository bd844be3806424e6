#include "Evaluator/KnotVector.h"

#include <algorithm>

#include "Core/Exceptions.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/Messages.h"
#include "Database/EntityArchive.h"
#include "Database/EntityDatabase.h"
#include "Evaluator/EvaluatorMessages.h"

namespace {
constexpr std::int32_t kKnotVectorVersion = 1;
// Range corrections within this are float noise and stay silent: 1.25 2^-20.
constexpr double kRangeTolerance = 1.1920928955078125e-06;
// The "Parameter record %d" of the B-spline messages: always 0 here.
constexpr int kRecordNumber = 0;
}  // namespace

bool KnotsFit(const KnotVector& knots, std::int32_t m, std::int32_t n)
{
    return m >= 0 && n >= 1 && knots.start == -m &&
           knots.knots.size() >= 2 * static_cast<std::size_t>(m) + static_cast<std::size_t>(n) + 1;
}

bool CopyKnotVector(KnotVector& target, const KnotVector& source, std::int32_t m, std::int32_t n,
                    const CEntityDatabase* logDatabase)
{
    const std::int32_t lo = -m;
    const std::int32_t hi = n + m;
    if (!KnotsFit(source, m, n))
        return false;
    target.start = source.start;
    target.knots = source.knots;
    for (;;) {
        std::int32_t i = lo;
        while (i < hi && !(target.At(i + 1) < target.At(i)))
            ++i;
        if (i == hi)
            return true;
        std::int32_t b = i;
        double c = target.At(b);      // running maximum
        double d = target.At(b + 1);  // running minimum
        std::int32_t k = b + 1;
        while (k > lo && target.At(k - 1) >= d) {
            --k;
            c = std::max(c, target.At(k));
        }
        while (b < hi && target.At(b + 1) <= c) {
            ++b;
            d = std::min(d, target.At(b));
            c = std::max(c, target.At(b));
        }
        if (k == lo && b == hi)
            return false;
        const double middle = (c + d) * 0.5;
        for (std::int32_t j = k; j <= b; ++j)
            target.At(j) = middle;
        // A repair may flatten many knots and change the curve's shape.
        CLogFilePtr(kLogWarning, logDatabase)
            .AppendString(MessageText(kMsgKnotsRepaired, kRecordNumber, k, b, middle));
    }
}

void WriteKnotVector(EntityArchive& archive, const KnotVector& knots)
{
    archive.WriteValue(kKnotVectorVersion).WriteValue(knots.start);
    archive.WriteCount(knots.knots.size());
    for (const double knot : knots.knots)
        archive.WriteValue(knot);
}

void ReadKnotVector(EntityArchive& archive, KnotVector& knots)
{
    std::int32_t version = 0;
    archive.ReadValue(version);
    if (version != kKnotVectorVersion)
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
    archive.ReadValue(knots.start);
    knots.knots.resize(archive.ReadBoundedCount(sizeof(double)));
    for (double& knot : knots.knots)
        archive.ReadValue(knot);
}

void CBasisRows::Resize(std::int32_t degree)
{
    m_rows.resize(static_cast<std::size_t>(degree) + 1);
    for (std::size_t j = 0; j < m_rows.size(); ++j) {
        m_rows[j].clear();
        m_rows[j].resize(j + 1, 0.0);
    }
}

void FindSpan(const KnotVector& knots, std::int32_t n, double t, std::int32_t& lo, std::int32_t& hi)
{
    if (knots.At(lo) <= t && t < knots.At(hi))
        return;
    lo = 0;
    hi = n;
    while (hi >= lo + 2) {
        const std::int32_t mid = (lo + hi) / 2;
        // Never into a span that ends at T(N): t at or past the end stays in
        // the last span of nonzero length.
        if (t >= knots.At(mid) && knots.At(mid) != knots.At(hi))
            lo = mid;
        else
            hi = mid;
    }
}

namespace {
// a / b, or a itself when b is exactly 0 (the basis value beside it is 0).
double DivideUnlessZero(double a, double b)
{
    return b == 0 ? a : a / b;
}
}  // namespace

void ComputeBasisFunctions(CBasisRows& rows, std::int32_t lo, double t, const KnotVector& knots,
                           std::int32_t m)
{
    rows[0][0] = 1.0;
    for (std::int32_t j = 1; j <= m; ++j) {
        const TArray<double>& previous = rows[static_cast<std::size_t>(j - 1)];
        TArray<double>& row = rows[static_cast<std::size_t>(j)];
        for (std::int32_t k = 0; k <= j; ++k) {
            const std::int32_t a = lo - j + k;
            double value = 0;
            if (k > 0)
                value +=
                    DivideUnlessZero((t - knots.At(a)) * previous[static_cast<std::size_t>(k - 1)],
                                     knots.At(a + j) - knots.At(a));
            if (k < j)
                value += DivideUnlessZero((knots.At(a + j + 1) - t) *
                                              previous[static_cast<std::size_t>(k)],
                                          knots.At(a + j + 1) - knots.At(a + 1));
            row[static_cast<std::size_t>(k)] = value;
        }
    }
}

void ComputeBasisDerivatives(CBasisRows& derivatives, std::int32_t lo, double t,
                             const KnotVector& knots, std::int32_t m, const CBasisRows& rows)
{
    derivatives[0][0] = 0.0;
    for (std::int32_t j = 1; j <= m; ++j) {
        const TArray<double>& previous = rows[static_cast<std::size_t>(j - 1)];
        const TArray<double>& previousD = derivatives[static_cast<std::size_t>(j - 1)];
        TArray<double>& row = derivatives[static_cast<std::size_t>(j)];
        for (std::int32_t k = 0; k <= j; ++k) {
            const std::int32_t a = lo - j + k;
            double value = 0;
            if (k > 0) {
                const auto left = static_cast<std::size_t>(k - 1);
                value += DivideUnlessZero(previous[left] + (t - knots.At(a)) * previousD[left],
                                          knots.At(a + j) - knots.At(a));
            }
            if (k < j) {
                const auto right = static_cast<std::size_t>(k);
                value +=
                    DivideUnlessZero((knots.At(a + j + 1) - t) * previousD[right] - previous[right],
                                     knots.At(a + j + 1) - knots.At(a + 1));
            }
            row[static_cast<std::size_t>(k)] = value;
        }
    }
}

double CorrectRangeStart(double requested, double knot, int messageId,
                         const CEntityDatabase* logDatabase, std::int32_t recordNumber)
{
    if (requested >= knot)
        return requested;
    if (knot - requested > kRangeTolerance)
        CLogFilePtr(kLogWarning, logDatabase)
            .AppendString(MessageText(messageId, recordNumber, requested, knot));
    return knot;
}

double CorrectRangeEnd(double requested, double knot, int messageId,
                       const CEntityDatabase* logDatabase, std::int32_t recordNumber)
{
    if (!(requested > knot))
        return requested;
    if (requested - knot > kRangeTolerance)
        CLogFilePtr(kLogWarning, logDatabase)
            .AppendString(MessageText(messageId, recordNumber, requested, knot));
    return knot;
}

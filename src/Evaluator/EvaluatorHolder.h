#pragma once
#include <memory>

#include "Core/CountedPtr.h"
#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Evaluator/EvaluatorFactory.h"

class EvaBase;

// Shares one evaluator among the evaluators built from it; the last share
// deletes it. Shares belong to the thread that built the evaluator.
class CEvaluatorHolder
{
public:
    CEvaluatorHolder() = default;
    // Takes ownership; a null evaluator gives an empty holder.
    explicit CEvaluatorHolder(std::unique_ptr<EvaBase> evaluator) : m_shared(evaluator.release()) {}

    EvaBase* Get() const { return m_shared.get(); }
    explicit operator bool() const { return static_cast<bool>(m_shared); }
    void Reset() { m_shared.Reset(); }

protected:
    CountedPtr<EvaBase> m_shared;
};

// Raises that an evaluator is not of the class its holder is typed for.
[[noreturn]] void ThrowEvaluatorWrongType();

// A holder that only takes evaluators of class T.
template <class T> class EvaluatorHolder : public CEvaluatorHolder
{
public:
    EvaluatorHolder() = default;
    // The factory's evaluator of the entity under key, one level deeper than
    // depth; one that is not a T, or none, raises 5715.
    EvaluatorHolder(CEntityDatabase& database, CEntityKey key, Quaternion orientation,
                    std::int32_t depth)
    {
        Assign(CreateEvaluator(database, key, orientation, depth));
    }

    // Takes ownership; an evaluator that is not a T (null included) is
    // deleted and raises 5715, leaving the holder as it was.
    void Assign(std::unique_ptr<EvaBase> evaluator)
    {
        if (!dynamic_cast<T*>(evaluator.get()))
            ThrowEvaluatorWrongType();
        m_shared = CountedPtr<EvaBase>(evaluator.release());
    }
    // Shares the other holder's evaluator, which must be a T.
    void Assign(const CEvaluatorHolder& other)
    {
        if (!dynamic_cast<T*>(other.Get()))
            ThrowEvaluatorWrongType();
        static_cast<CEvaluatorHolder&>(*this) = other;
    }

    T* Get() const { return static_cast<T*>(m_shared.get()); }
    T* operator->() const { return Get(); }
};

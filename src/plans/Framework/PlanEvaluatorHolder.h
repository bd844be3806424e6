#pragma once
#include <memory>
#include <utility>

#include "Core/Exceptions.h"
#include "Core/Messages.h"

// The shared counted holder of one plan evaluator of class T. Plan evaluators
// are not geometry evaluators, so they have a holder of their own. Copies
// share the evaluator; the last holder to go deletes it. The count is a plain
// integer: a holder and its copies stay on one thread.
template <class T> class CPlanEvaluatorHolder
{
public:
    CPlanEvaluatorHolder() : m_count(new int(1)) {}
    CPlanEvaluatorHolder(const CPlanEvaluatorHolder& other)
        : m_evaluator(other.m_evaluator), m_count(other.m_count)
    {
        ++*m_count;
    }
    ~CPlanEvaluatorHolder() { Release(); }

    CPlanEvaluatorHolder& operator=(const CPlanEvaluatorHolder& other)
    {
        if (this == &other || m_count == other.m_count)
            return *this;
        Release();
        m_evaluator = other.m_evaluator;
        m_count = other.m_count;
        ++*m_count;
        return *this;
    }

    // Takes the evaluator over, leaving source empty; an evaluator that is not
    // a T, or none, raises "Entity wrong type in evaluator.".
    template <class U> void Reset(std::unique_ptr<U>& source)
    {
        T* cast = dynamic_cast<T*>(source.get());
        if (!cast)
            ThrowSourceLocationException("Evaluator\\EvaluatorHolder", 267,
                                         kMsgEntityWrongTypeInEvaluator);
        source.release();
        CPlanEvaluatorHolder taken;
        taken.m_evaluator = cast;
        *this = taken;
    }

    T* Get() const { return m_evaluator; }
    T* operator->() const { return m_evaluator; }
    T& operator*() const { return *m_evaluator; }
    explicit operator bool() const { return m_evaluator != nullptr; }

private:
    void Release()
    {
        if (--*m_count == 0) {
            delete m_count;
            delete m_evaluator;
        }
        m_evaluator = nullptr;
        m_count = nullptr;
    }

    T* m_evaluator = nullptr;
    int* m_count;
};

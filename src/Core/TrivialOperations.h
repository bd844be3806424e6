#pragma once

// The bodies shared by the many virtual operations and callbacks that do
// nothing, or that answer the object they were called on.
inline void NoOperation() {}

template <class T, class... Ignored> T& ReturnThis(T& self, Ignored&&...)
{
    return self;
}

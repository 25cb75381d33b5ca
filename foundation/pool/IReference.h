// IReference: the interface of every object the reference pool recycles. Clear() puts the object
// back to its just-constructed state (drop references, zero counters, empty strings); the pool calls
// it on release. Poolable types are concrete classes with a public no-argument constructor.
#pragma once

namespace angler {

class IReference {
public:
    virtual ~IReference() = default;
    virtual void Clear() = 0;
};

}  // namespace angler

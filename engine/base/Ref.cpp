/*
 * Counts references on shared objects, deletes each at zero, and keeps one process-wide list of
 * releases put off until drain().
 */
#include "engine/base/Ref.h"

#include <cassert>
#include <vector>

namespace engine {

namespace {
std::vector<Ref*>& poolObjects() {
    static std::vector<Ref*> objects;
    return objects;
}
}  // namespace

Ref::~Ref() = default;

void Ref::retain() { ++refCount_; }

void Ref::release() {
    assert(refCount_ > 0);
    if (--refCount_ == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::add(this);
    return this;
}

void AutoreleasePool::add(Ref* object) { poolObjects().push_back(object); }

void AutoreleasePool::drain() {
    std::vector<Ref*> batch;
    // Swapping first matters: a destructor that autoreleases another object would otherwise grow
    // the vector this loop is walking.
    batch.swap(poolObjects());
    for (Ref* object : batch) object->release();
}

std::size_t AutoreleasePool::pending() { return poolObjects().size(); }

}  // namespace engine

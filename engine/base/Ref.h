#pragma once

#include <cstdint>
#include <utility>

namespace engine {

// Intrusive reference count. `create()` functions hand out autoreleased objects: the pool
// drops that reference at frame end, so a node nobody retained by then is freed.
class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    void retain();
    void release();
    Ref* autorelease();
    [[nodiscard]] unsigned getReferenceCount() const { return refCount_; }

protected:
    Ref() = default;
    virtual ~Ref();

private:
    unsigned refCount_ = 1;
};

class AutoreleasePool {
public:
    static void add(Ref* object);
    // Releases every object added since the last drain (objects added while draining wait
    // for the next one).
    static void drain();
    [[nodiscard]] static std::size_t pending();
};

// Owning smart pointer over the intrusive count, for engine internals and tests.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : p_(p) { if (p_) p_->retain(); }  // NOLINT: implicit by design
    RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
    RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    ~RefPtr() { if (p_) p_->release(); }
    RefPtr& operator=(RefPtr o) noexcept { std::swap(p_, o.p_); return *this; }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    void reset(T* p = nullptr) { *this = RefPtr(p); }

private:
    T* p_ = nullptr;
};

}  // namespace engine

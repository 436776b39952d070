#pragma once
// A small intrusive reference count for objects handed around the way the
// page objects are: several holders, destroyed when the last one lets go.
#include <cstddef>
#include <utility>

namespace velnor {

class RefCounted {
 public:
  RefCounted() = default;
  RefCounted(const RefCounted&) = delete;
  RefCounted& operator=(const RefCounted&) = delete;

  void AddRef() const noexcept { ++count_; }
  void Release() const noexcept {
    if (--count_ == 0) delete this;
  }
  unsigned long RefCount() const noexcept { return count_; }

 protected:
  virtual ~RefCounted() = default;

 private:
  mutable unsigned long count_ = 0;
};

template <class T>
class RefPtr {
 public:
  RefPtr() = default;
  RefPtr(std::nullptr_t) {}  // NOLINT
  explicit RefPtr(T* p) : p_(p) {
    if (p_) p_->AddRef();
  }
  RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
  RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  template <class U>
  RefPtr(const RefPtr<U>& o) : RefPtr(o.get()) {}  // NOLINT: upcast
  ~RefPtr() { reset(); }

  RefPtr& operator=(RefPtr o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  // The analyzer cannot follow the count to zero and takes the last Release for a leak.
  // NOLINTBEGIN(clang-analyzer-cplusplus.NewDeleteLeaks)
  void reset() noexcept {
    if (T* old = std::exchange(p_, nullptr)) old->Release();
  }
  // NOLINTEND(clang-analyzer-cplusplus.NewDeleteLeaks)

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  friend bool operator==(const RefPtr& a, const RefPtr& b) { return a.p_ == b.p_; }

 private:
  T* p_ = nullptr;
};

template <class T, class... Args>
RefPtr<T> MakeRef(Args&&... args) {
  return RefPtr<T>(new T(std::forward<Args>(args)...));
}

}  // namespace velnor

#pragma once
// RAII owners for GLib-allocated things held from C++.
#include <glib-object.h>

#include <memory>
#include <utility>

namespace velnor {

// Holds one reference to a GObject (or any type with g_object_ref/unref).
template <class T>
class GObjectRef {
 public:
  GObjectRef() = default;
  GObjectRef(const GObjectRef& o) : p_(o.p_) {
    if (p_) g_object_ref(p_);
  }
  GObjectRef(GObjectRef&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  ~GObjectRef() { reset(); }
  GObjectRef& operator=(GObjectRef o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }

  // Takes over a reference the caller already owns (a "transfer full" result).
  static GObjectRef Adopt(T* p) {
    GObjectRef r;
    r.p_ = p;
    return r;
  }
  // Adds a reference of its own.
  static GObjectRef Share(T* p) {
    if (p) g_object_ref(p);
    return Adopt(p);
  }

  void reset() noexcept {
    if (T* old = std::exchange(p_, nullptr)) g_object_unref(old);
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

struct GFreeDeleter {
  void operator()(void* p) const noexcept { g_free(p); }
};
// A string or block from g_malloc, freed with g_free.
using GCharPtr = std::unique_ptr<char, GFreeDeleter>;

struct GErrorDeleter {
  void operator()(GError* e) const noexcept { g_error_free(e); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorDeleter>;

struct GVariantDeleter {
  void operator()(GVariant* v) const noexcept { g_variant_unref(v); }
};
// Holds one reference to a GVariant (one that is not floating).
using GVariantPtr = std::unique_ptr<GVariant, GVariantDeleter>;

// Collects a GError out-parameter: `GErrorOut err; f(..., err.out());`
class GErrorOut {
 public:
  GError** out() { return &raw_; }
  ~GErrorOut() {
    if (raw_) g_error_free(raw_);
  }
  explicit operator bool() const { return raw_ != nullptr; }
  const char* message() const { return raw_ ? raw_->message : ""; }
  const GError* get() const { return raw_; }

 private:
  GError* raw_ = nullptr;
};

}  // namespace velnor

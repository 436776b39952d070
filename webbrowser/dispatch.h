#pragma once
// The late-bound call interface a page document uses to call back into the
// window: one numbered entry point, and "not implemented" for the rest.
#include <cstdint>

#include "platform/base/ref_counted.h"

namespace velnor {

using HRESULT = std::int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);

using DISPID = std::int32_t;
inline constexpr DISPID DISPID_VALUE = 0;

class IDispatch : public RefCounted {
 public:
  virtual HRESULT GetTypeInfoCount(unsigned* count) = 0;
  virtual HRESULT GetTypeInfo(unsigned index, void** info) = 0;
  virtual HRESULT GetIDsOfNames(const char* const* names, unsigned count, DISPID* ids) = 0;
  // `flags`, `params` and `result` follow the classic late-bound call; the
  // documents here pass none.
  virtual HRESULT Invoke(DISPID member, std::uint16_t flags, void* params, void* result) = 0;
};

}  // namespace velnor

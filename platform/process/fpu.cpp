/*
 * Sets the calling thread's rounding and exception masks; on x86 the x87 and SSE units have
 * separate control registers.
 */
#include "platform/process/fpu.h"

#include <cfenv>
#if defined(__i386__) || defined(__x86_64__)
#include <fpu_control.h>
#include <xmmintrin.h>
#endif

namespace velnor {

void SetFloatingPointControl() {
  std::fesetround(FE_TONEAREST);
#if defined(__i386__) || defined(__x86_64__)
  fpu_control_t word = 0x133F;
  _FPU_SETCW(word);
  _MM_SET_EXCEPTION_MASK(_MM_MASK_MASK);
#endif
}

}  // namespace velnor

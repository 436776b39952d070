#pragma once
namespace velnor {

// Masks every floating-point exception and rounds to nearest; on x86 the x87
// unit also computes with 64-bit precision (control word 0x133F).
void SetFloatingPointControl();

}  // namespace velnor

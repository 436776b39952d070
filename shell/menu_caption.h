#pragma once
// Menu captions mark their access key with "&" ("&&" is a literal "&"); the
// toolkit marks it with "_". Every menu of the window goes through this one
// conversion.
#include <string>

namespace velnor {

// The caption in the toolkit's mnemonic form: "&" becomes "_", "&&" becomes
// "&", and a literal "_" is doubled.
std::string Mnemonic(const std::string& caption);

}  // namespace velnor

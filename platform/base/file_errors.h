#pragma once
// Why a file could not be written, in words for the user.
#include <string>

namespace velnor::platform {

// The reason behind the system error `error` (an errno value), as a short
// Chinese phrase without final punctuation, e.g. "磁盘空间已满".
std::string WriteFailureReason(int error);

}  // namespace velnor::platform

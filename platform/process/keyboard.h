#pragma once
namespace velnor {

// True when the Ctrl key is held in the event being handled.
bool ControlKeyDown();

}  // namespace velnor

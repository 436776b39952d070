#pragma once
// The main window's look, for every window of the process: the background
// colour FEFAF5 (blue-green-red), the Song face at 15 pixels, flat buttons
// and flat owner-drawn tabs.

namespace velnor {

// Installs the look on the default screen once; later calls do nothing.
void InstallWindowStyle();

}  // namespace velnor

#pragma once
// The process-wide application object: the taskbar title, the tool tip hide
// pause, the main window that owns dialogs, and the message loop with its
// "terminating" state that nested waits watch.
#include <functional>
#include <string>

namespace Gtk {
class Window;
}

namespace velnor {

class Application {
 public:
  static Application& Instance();

  // Initialises the toolkit and its C++ wrappers. Safe to call more than once.
  void Initialize(int& argc, char**& argv);
  // Initialises the toolkit alone: enough for code that uses no wrapper
  // (starting the engine), without the wrappers' set-up cost. Safe to call
  // more than once; Initialize still has to follow.
  void InitializeToolkit(int& argc, char**& argv);

  const std::string& Title() const { return title_; }
  void SetTitle(std::string title);

  int HintHidePause() const { return hint_hide_pause_ms_; }
  void SetHintHidePause(int milliseconds) { hint_hide_pause_ms_ = milliseconds; }

  Gtk::Window* MainWindow() const { return main_window_; }
  void SetMainWindow(Gtk::Window* window) { main_window_ = window; }

  // Runs the message loop until Terminate.
  void Run();
  // Ends the message loop; nested waits see Terminated() and return.
  void Terminate();
  bool Terminated() const { return terminated_; }
  // Tests run several windows in one process, one after the other.
  void ClearTermination() { terminated_ = false; }

  // Handles every pending event without blocking.
  static void ProcessMessages();

  // Shows a failure that reached the top of a handler that does not catch.
  // The default shows a modal message box; tests install a recorder.
  using FailureReporter = std::function<void(const std::string&)>;
  void SetFailureReporter(FailureReporter reporter) { failure_reporter_ = std::move(reporter); }
  void ReportFailure(const std::string& text);

 private:
  Application() = default;

  std::string title_;
  int hint_hide_pause_ms_ = 2500;
  Gtk::Window* main_window_ = nullptr;
  bool terminated_ = false;
  bool initialized_ = false;
  bool toolkit_initialized_ = false;
  FailureReporter failure_reporter_;
};

}  // namespace velnor

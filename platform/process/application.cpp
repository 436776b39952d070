/*
 * Starts GTK, runs and ends its main loop, and turns uncaught exceptions into an error report.
 * ReportFailures catches the exception, DescribeCurrentFailure extracts its text, and ShowFailure
 * passes that to ReportFailure on the single instance. Run and Terminate share `terminated_`: once
 * it is set, Run returns at once until the flag is cleared.
 */
#include "platform/process/application.h"

#include <gtk/gtk.h>
#include <gtkmm/main.h>
#include <gtkmm/messagedialog.h>
#include <gtkmm/window.h>

#include <cstdio>
#include <new>
#include <stdexcept>

#include "platform/base/guard.h"

namespace velnor {

Application& Application::Instance() {
  static Application instance;
  return instance;
}

void Application::InitializeToolkit(int& argc, char**& argv) {
  if (toolkit_initialized_) return;
  toolkit_initialized_ = true;
  gtk_init(&argc, &argv);
}

void Application::Initialize(int& argc, char**& argv) {
  if (initialized_) return;
  initialized_ = true;
  InitializeToolkit(argc, argv);
  // gtkmm's own type system must be set up before any wrapper is made.
  Gtk::Main::init_gtkmm_internals();
}

void Application::SetTitle(std::string title) {
  title_ = std::move(title);
  g_set_application_name(title_.c_str());
}

void Application::Run() {
  if (!terminated_) gtk_main();
}

void Application::Terminate() {
  terminated_ = true;
  // gtk_main_quit ends only the innermost loop and needs one to be running; the wakeup below lets
  // a wait blocked on the default context return and look at Terminated().
  if (gtk_main_level() > 0) gtk_main_quit();
  g_main_context_wakeup(nullptr);
}

void Application::ProcessMessages() {
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

std::string DescribeCurrentFailure() noexcept {
  try {
    // Rethrows the exception being handled to learn its type, so call this only while one is being
    // handled; otherwise `throw;` ends the process.
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "未知错误";
  }
}

void Application::ReportFailure(const std::string& text) {
  if (failure_reporter_) {
    failure_reporter_(text);
    return;
  }
  std::fprintf(stderr, "velnor: %s\n", text.c_str());
  // Still false after InitializeToolkit alone, when the gtkmm wrappers that the box needs are not
  // set up; the text then goes to standard error only.
  if (!initialized_) return;
  Gtk::MessageDialog box(text, false, Gtk::MESSAGE_ERROR, Gtk::BUTTONS_OK, true);
  if (main_window_) box.set_transient_for(*main_window_);
  box.set_title(title_);
  box.run();
}

void ShowFailure(const std::string& text) noexcept {
  try {
    Application::Instance().ReportFailure(text);
  } catch (...) {
  }
}

}  // namespace velnor

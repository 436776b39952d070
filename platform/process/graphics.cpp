#include "platform/process/graphics.h"

#include <gdk/gdk.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/process/start_environment.h"

namespace velnor {
namespace {

// The toolkit's GL (its visuals and GL areas), the engine's sharing of page
// pictures as GPU buffers, and the render node the engine hands its web
// processes. Without the last, the engine sets up software GL in this
// process (about 0.05 s on the way to the first page) only to learn that
// there is no render node; a name that is no device tells it so at once.
constexpr const char* kSoftwarePainting[][2] = {
    {"GDK_GL", "disable"}, {"WEBKIT_DISABLE_DMABUF_RENDERER", "1"}, {"WEBKIT_WEB_RENDER_DEVICE_FILE", "/dev/dri/none"}};

}  // namespace

bool HasGraphicsProcessor() {
  // Looked at once: the variables set at start and the engine's settings
  // made later follow the same answer.
  static const bool has = [] {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
      if (entry.path().filename().string().starts_with("renderD")) return true;
    return false;
  }();
  return has;
}

void PaintWithoutGLWhereNoGraphicsProcessor() {
  if (HasGraphicsProcessor()) return;
  for (const auto& [name, value] : kSoftwarePainting) {
    if (std::getenv(name)) continue;
    ChangeEnvironmentAtStart({name, value});
  }
}

GObjectRef<GAppLaunchContext> DesktopLaunchContext() {
  GObjectRef<GAppLaunchContext> context;
  if (GdkDisplay* display = gdk_display_get_default())
    context = GObjectRef<GAppLaunchContext>::Adopt(G_APP_LAUNCH_CONTEXT(gdk_display_get_app_launch_context(display)));
  else
    context = GObjectRef<GAppLaunchContext>::Adopt(g_app_launch_context_new());
  for (const EnvironmentChange& original : EnvironmentAsStarted()) {
    if (original.value)
      g_app_launch_context_setenv(context.get(), original.name.c_str(), original.value->c_str());
    else
      g_app_launch_context_unsetenv(context.get(), original.name.c_str());
  }
  return context;
}

}  // namespace velnor

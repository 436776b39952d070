/*
 * Settles which process is the browser of a profile, with a GApplication on the session bus and a
 * lock file in the profile's folder. The constructor decides the role: it registers, then either
 * takes the lock, hands its addresses to the process already registered, or is refused. Requests
 * from later starts arrive as signals that end in Receive, and wait in a queue until OnHandOver
 * supplies a receiver.
 */
#include "platform/profile/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/profile/paths.h"

namespace velnor {

namespace {

// The sending and the receiving process must agree on this name.
constexpr const char* kOpenAction = "open-addresses";

}  // namespace

// The path is made canonical first, so that two spellings of one folder lead to the same id. The
// digest turns any path into characters an id allows, and its 16 digits follow a letter because no
// part of an id may begin with a digit.
std::string SingleInstance::ApplicationIdFor(const std::filesystem::path& profile) {
  std::error_code ec;
  auto canonical = std::filesystem::weakly_canonical(profile, ec);
  if (ec) canonical = profile;
  gchar* digest = g_compute_checksum_for_string(G_CHECKSUM_SHA256, canonical.c_str(), -1);
  std::string id = std::string("io.velnor.Browser.Profile") + std::string(digest, 16);
  g_free(digest);
  return id;
}

SingleInstance::SingleInstance(const std::filesystem::path& profile, const std::vector<std::string>& addresses,
                               bool hand_over) {
  application_ = GObjectRef<GApplication>::Adopt(
      g_application_new(ApplicationIdFor(profile).c_str(), G_APPLICATION_DEFAULT_FLAGS));
  // The action and the handlers are in place before the application registers, so a request that
  // comes right after finds them.
  GSimpleAction* open = g_simple_action_new(kOpenAction, G_VARIANT_TYPE_STRING_ARRAY);
  g_signal_connect(open, "activate", G_CALLBACK(+[](GSimpleAction*, GVariant* parameter, SingleInstance* self) {
                     if (!parameter) return;
                     gsize count = 0;
                     const gchar** items = g_variant_get_strv(parameter, &count);
                     // The strings belong to the variant, so they are copied; g_free then releases
                     // just the array around them.
                     std::vector<std::string> handed(items, items + count);
                     g_free(items);
                     self->Receive(std::move(handed));
                   }),
                   this);
  g_action_map_add_action(G_ACTION_MAP(application_.get()), G_ACTION(open));
  g_object_unref(open);
  // Started with no address, a later start only brings the window up.
  g_signal_connect(application_.get(), "activate",
                   G_CALLBACK(+[](GApplication*, SingleInstance* self) { self->Receive({}); }), this);

  GError* error = nullptr;
  const bool on_bus = g_application_register(application_.get(), nullptr, &error);
  if (!on_bus) {
    // No session bus: the lock file alone decides.
    g_clear_error(&error);
    application_.reset();
  } else if (g_application_get_is_remote(application_.get())) {
    if (!hand_over) {
      role_ = Role::kRefused;
      why_ = "Velnor浏览器已在使用这个用户资料。";
      return;
    }
    if (addresses.empty()) {
      g_application_activate(application_.get());
    } else {
      std::vector<const char*> items;
      items.reserve(addresses.size());
      for (const std::string& address : addresses) items.push_back(address.c_str());
      // The variant copies the strings, and the call takes over its floating reference, so there
      // is nothing to release here.
      g_action_group_activate_action(G_ACTION_GROUP(application_.get()), kOpenAction,
                                     g_variant_new_strv(items.data(), static_cast<gssize>(items.size())));
    }
    // Sent before this process ends.
    if (GDBusConnection* bus = g_application_get_dbus_connection(application_.get()))
      g_dbus_connection_flush_sync(bus, nullptr, nullptr);
    role_ = Role::kHandedOver;
    return;
  }
  // The lock is taken even by the owner of the bus name, since a process on another bus, or on
  // none, can be noticed only through the file.
  if (!TakeLock(profile)) role_ = Role::kRefused;
}

void SingleInstance::Receive(std::vector<std::string> addresses) {
  if (receiver_) {
    receiver_(addresses);
  } else {
    waiting_.push_back(std::move(addresses));
  }
}

void SingleInstance::OnHandOver(HandOver receiver) {
  receiver_ = std::move(receiver);
  // The queue is emptied before the first call, so a receiver that ends up back in here does not
  // get the same batch twice.
  for (const auto& addresses : std::exchange(waiting_, {}))
    if (receiver_) receiver_(addresses);
}

SingleInstance::~SingleInstance() {
  // Closing the descriptor gives up the lock; the file itself stays in the profile.
  if (lock_fd_ >= 0) close(lock_fd_);
}

bool SingleInstance::TakeLock(const std::filesystem::path& profile) {
  paths::EnsureDir(profile);
  const std::filesystem::path file = profile / "lock";
  // O_CLOEXEC keeps programs started by the browser from inheriting the descriptor and holding the
  // lock after it ends. O_NOFOLLOW makes the open fail when the name is a symbolic link.
  lock_fd_ = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock_fd_ < 0) {
    why_ = "无法打开用户资料的锁文件 " + file.string() + "：" + std::strerror(errno);
    return false;
  }
  if (flock(lock_fd_, LOCK_EX | LOCK_NB) == 0) return true;
  // Saved at once, because close may change errno before the message is built.
  const int failure = errno;
  close(lock_fd_);
  // Marks the descriptor as gone, so the destructor does not close it again.
  lock_fd_ = -1;
  why_ = failure == EWOULDBLOCK
             ? "另一个Velnor浏览器正在使用这个用户资料（" + profile.string() + "），无法同时再打开一个。"
             : "无法锁定用户资料 " + profile.string() + "：" + std::strerror(failure);
  return false;
}

}  // namespace velnor

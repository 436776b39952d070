#pragma once
// One browser per profile. The first start becomes the profile's browser: a
// unique application on the session bus, holding a lock file in the
// profile. A later start hands its addresses to that browser and ends; where
// there is no session bus, the lock file alone keeps a second process from
// using the same profile's files.
#include <gio/gio.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/gobject_ref.h"

namespace velnor {

class SingleInstance {
 public:
  enum class Role {
    kFirst,       // this process is the profile's browser
    kHandedOver,  // another one runs: the addresses went to it
    kRefused,     // another one uses the profile and cannot be reached
  };
  // Receives what a later start handed over: its addresses (none: it only
  // asks for the window to come to the front).
  using HandOver = std::function<void(const std::vector<std::string>& addresses)>;

  // `profile`: the folder of the profile's files, where the lock lives.
  // `hand_over`: false for a start that must run by itself (it is refused
  // rather than handing over). `why` says what went wrong when refused.
  SingleInstance(const std::filesystem::path& profile, const std::vector<std::string>& addresses, bool hand_over);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  Role GetRole() const { return role_; }
  const std::string& Why() const { return why_; }
  // Where the first browser's handed-over addresses go; called on the main
  // loop. What came before there was a receiver is handed on now.
  void OnHandOver(HandOver receiver);

  // The bus name a profile's browser owns.
  static std::string ApplicationIdFor(const std::filesystem::path& profile);

 private:
  bool TakeLock(const std::filesystem::path& profile);

  Role role_ = Role::kFirst;
  std::string why_;
  GObjectRef<GApplication> application_;
  int lock_fd_ = -1;
  HandOver receiver_;
  std::vector<std::vector<std::string>> waiting_;  // handed over before there was a receiver
  void Receive(std::vector<std::string> addresses);
};

}  // namespace velnor

/*
 * Sets up what the stress run browses and picks where it goes next. PreparePages must run before
 * the window loads anything, since it registers the scripted pages, the delay rule and the
 * favorites. AddressFor then turns a random draw and an operation number into an address, on that
 * server or on one of two failing targets.
 */
#include "tests/engine/stress_pages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <utility>

#include "platform/shell_namespace/favorites_folder.h"
#include "platform/shell_namespace/shortcut_files.h"
#include "tests/engine/stress_support.h"

namespace velnor::testing::stress {

void PreparePages(TestServer& server, std::uint64_t seed) {
  server.AddPage("/stress/opener", kOpenerPage);
  server.AddPage("/stress/closer", kCloserPage);
  server.AddPage("/stress/retitle", kRetitlePage);
  // Most answers come at once, many a little late, some late enough for
  // the user to do several things meanwhile.
  server.SetDelayRule([seed](const std::string& path_and_query, int hit) -> unsigned {
    // The delay depends only on the seed, the address and the hit count, not on the order of
    // requests. A replay thus gets the same delays, while a reload of one page can get another.
    const std::uint64_t h = Mix(seed ^ std::hash<std::string>{}(path_and_query) ^ Mix(static_cast<std::uint64_t>(hit)));
    const unsigned bucket = static_cast<unsigned>(h % 100);
    if (bucket < 45) return 0;
    // The buckets give 45% no delay, 40% a delay of 20 to 179 and 15% one of 300 to 899. For h =
    // 12360 the bucket is 60 and 123 % 160 is 123, so the delay is 143.
    if (bucket < 85) return 20 + static_cast<unsigned>((h / 100) % 160);
    return 300 + static_cast<unsigned>((h / 100) % 600);
  });
  const std::filesystem::path favorites = platform::FileSystemFolder::FavoritesDirectory();
  std::filesystem::create_directories(favorites);
  const std::pair<const char*, std::string> entries[] = {
      {"Plain", server.Url("/title?t=favorite")},
      {"Renamer", server.Url("/stress/retitle?n=fav")},
      {"Opener", server.Url("/stress/opener?n=1000")},
  };
  for (const auto& [name, url] : entries)
    ASSERT_TRUE(platform::WriteUrlShortcut(favorites / (std::string(name) + ".url"), url));
}

std::string AddressFor(const TestServer& server, const RawServer& aborted, int refused_port, std::uint64_t draw,
                       int n) {
  const std::string number = std::to_string(n);
  // The case labels are the weights out of 20: seven plain, three retitling, three opening, two
  // closing and one for each other kind. A draw of 31 gives 11, an opener.
  switch (draw % 20) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6: return server.Url("/title?t=page" + number);
    case 7:
    case 8:
    case 9: return server.Url("/stress/retitle?n=" + number);
    case 10:
    case 11:
    case 12: return server.Url("/stress/opener?n=" + number);
    case 13:
    case 14: return server.Url("/stress/closer?n=" + number);
    case 15: return "http://127.0.0.1:" + std::to_string(refused_port) + "/refused" + number;
    case 16: return server.Url("/status?code=500&t=broken" + number);
    case 17: return server.Url("/nowhere" + number);  // 404
    case 18: return aborted.Url("/cut" + number);
    default: return server.Url("/frames?n=" + number);
  }
}

}  // namespace velnor::testing::stress

#pragma once
// The pages of the stress run: what the server answers and how late, the
// favorites the profile starts with, and the addresses the person goes to.
#include <cstdint>
#include <string>

#include "tests/fixtures/test_server.h"

namespace velnor::testing::stress {

// Adds the run's pages to `server`, its answers' delays drawn from `seed`,
// and writes the favorites.
void PreparePages(TestServer& server, std::uint64_t seed);
// An address of one of the page kinds, numbered `n`: plain, retitling,
// opening and closing pages, refused and failing loads, cut answers, frames.
std::string AddressFor(const TestServer& server, const RawServer& aborted, int refused_port, std::uint64_t draw, int n);

}  // namespace velnor::testing::stress

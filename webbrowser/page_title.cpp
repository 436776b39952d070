#include "webbrowser/page_title.h"

#include <utility>

#include "webbrowser/page_text.h"

namespace velnor {

void PageTitle::Committed() {
  told_ = false;
  last_told_.clear();
}

void PageTitle::PageSaid(std::string title, int generation) {
  said_ = std::move(title);
  said_generation_ = generation;
}

std::optional<std::string> PageTitle::SaidDuring(int generation, const std::string& uri) const {
  if (said_generation_ != generation) return std::nullopt;
  return said_.empty() ? uri : said_;
}

std::optional<std::string> PageTitle::ToTell(const std::string& title) {
  std::string line = OneLineText(title);
  // The engine may tell of a title the page already gave; once is enough.
  if (told_ && line == last_told_) return std::nullopt;
  told_ = true;
  last_told_ = line;
  return line;
}

}  // namespace velnor

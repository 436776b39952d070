/*
 * Keeps the history in two SQLite tables that change together: visits has a row for each visit,
 * pages one row per address with its count, last visit and score. Writers that touch both run the
 * second statement only if the first succeeded. Questions about a span of time are answered from
 * visits, while suggestions and the new-tab page's sites come from pages. Hidden sites have a
 * table of their own, consulted when sites are ranked.
 */
#include "platform/profile/history_store.h"

#include <glib.h>

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "platform/address/web_address.h"
#include "platform/base/gobject_ref.h"
#include "platform/base/local_days.h"
#include "platform/base/utf8_text.h"
#include "platform/profile/history_store_statement.h"

namespace velnor::platform {

// Stored times and the limits compared with them share this unit; the 86400000000 in the score is
// one day of it.
std::int64_t ToMicroseconds(TimePoint time) {
  return std::chrono::duration_cast<std::chrono::microseconds>(time.time_since_epoch()).count();
}

namespace {

// How many of the best-scored pages the quick pass of a suggestion looks at.
constexpr int kQuickSuggestionRows = 3000;
// How many of the most visited pages the new-tab page's sites are made of.
constexpr int kMostVisitedRows = 5000;

bool WorthKeeping(std::string_view url) {
  // The length limit is inclusive: an address of exactly kMaxUrlBytes bytes passes.
  if (url.empty() || url.size() > HistoryStore::kMaxUrlBytes) return false;
  if (utf8::HasAsciiControl(url)) return false;
  if (!utf8::IsValid(url)) return false;
  return address::LeadsSomewhere(address::SchemeKindOf(url));
}

// Valid UTF-8 of at most kMaxTitleBytes, cut at a character boundary.
std::string BoundedTitle(std::string_view title) {
  // Repaired first and cut second, so the limit holds for the bytes actually stored.
  std::string valid = utf8::MakeValid(title);
  valid.resize(utf8::Truncate(valid, HistoryStore::kMaxTitleBytes).size());
  return valid;
}

}  // namespace

bool HistoryStore::RecordVisit(std::string_view url, std::string_view title, TimePoint when) {
  // An address not worth keeping is skipped on purpose, so the caller is told of no failure.
  if (!WorthKeeping(url)) return true;
  const std::string bounded = BoundedTitle(title);
  const std::int64_t time_us = ToMicroseconds(when);
  // The score is the last visit in days plus one point per visit, up to 30. Ten visits ending on
  // day 20000 score 20010, the same as a single visit on day 20009.
  return Write([&] {
    // In the update part, bare column names mean the row as it was before, hence visit_count + 1
    // inside the score too. An empty title keeps the old one, and a visit recorded with an earlier
    // time doesn't move last_visit back.
    return Change(Prepare("INSERT INTO visits (url, title, visit_time, host) VALUES (?1, ?2, ?3, ?4)")
                      .Bind(1, url)
                      .Bind(2, bounded)
                      .Bind(3, time_us)
                      .Bind(4, HostOf(url))) &&
           Prepare(
               "INSERT INTO pages (url, title, visit_count, last_visit, score) "
               "VALUES (?1, ?2, 1, ?3, ?3 / 86400000000.0 + 1.0) "
               "ON CONFLICT (url) DO UPDATE SET "
               "title = CASE WHEN excluded.title <> '' THEN excluded.title ELSE title END, "
               "visit_count = visit_count + 1, last_visit = MAX(last_visit, excluded.last_visit), "
               "score = MAX(last_visit, excluded.last_visit) / 86400000000.0 + 1.0 * MIN(visit_count + 1, 30)")
               .Bind(1, url)
               .Bind(2, bounded)
               .Bind(3, time_us)
               .Run();
  });
}

void HistoryStore::UpdateTitle(std::string_view url, std::string_view title) {
  const std::string bounded = BoundedTitle(title);
  Write([&] {
    // Only the newest visit is retitled, the higher id deciding between equal times; older visits
    // keep the titles they had.
    return Change(Prepare("UPDATE visits SET title = ?2 WHERE id = "
                          "(SELECT id FROM visits WHERE url = ?1 ORDER BY visit_time DESC, id DESC LIMIT 1)")
                      .Bind(1, url)
                      .Bind(2, bounded)) &&
           Prepare("UPDATE pages SET title = ?2 WHERE url = ?1").Bind(1, url).Bind(2, bounded).Run();
  });
}

void HistoryStore::ExpireOlderThan(int days, TimePoint now) {
  // The limit falls on a local midnight, so whole days are kept: 7 days on 20 May keeps everything
  // from the start of 13 May. Zero or a negative number keeps today only.
  const LocalDate first_kept = AddDays(LocalDateOf(ToMicroseconds(now)), -std::max(days, 0));
  const std::int64_t limit = StartOfDay(first_kept);
  // A page last visited before the limit has no visit left.
  Write([&] {
    return Change(Prepare("DELETE FROM visits WHERE visit_time < ?1").Bind(1, limit)) &&
           Prepare("DELETE FROM pages WHERE last_visit < ?1").Bind(1, limit).Run();
  });
}

bool HistoryStore::DeleteAll() {
  // The hidden sites are left alone, so a site the user hid stays hidden after the history is
  // cleared.
  return Ready() && InTransaction([&] {
           Statement visits = Prepare("DELETE FROM visits");
           return Change(visits) && Prepare("DELETE FROM pages").Run();
         });
}

std::optional<std::int64_t> HistoryStore::NewestVisitBefore(std::int64_t limit) {
  if (!Ready()) return std::nullopt;
  Statement newest = Prepare("SELECT MAX(visit_time) FROM visits WHERE visit_time < ?1");
  newest.Bind(1, limit);
  // MAX over no rows still returns one row, holding NULL; without this test, no earlier visit
  // would look like a time.
  if (!newest.Step() || newest.IsNull(0)) return std::nullopt;
  return newest.Integer(0);
}

std::vector<std::string> HistoryStore::HostsBetween(std::int64_t from, std::int64_t to) {
  std::vector<std::string> hosts;
  if (!Ready()) return hosts;
  // The span includes from and excludes to, so adjoining spans never share a visit. The hosts come
  // in no promised order.
  Statement query = Prepare("SELECT DISTINCT host FROM visits WHERE visit_time >= ?1 AND visit_time < ?2");
  query.Bind(1, from).Bind(2, to);
  while (query.Step()) hosts.emplace_back(query.Text(0));
  return hosts;
}

void HistoryStore::ForEachPageBetween(std::string_view host, std::int64_t from, std::int64_t to,
                                      const std::function<void(const Page&)>& visit) {
  if (!Ready()) return;
  // With MAX() as the only aggregate, SQLite takes the other columns from the
  // row that holds the maximum: the title is the newest visit's.
  Statement query = Prepare(
      "SELECT url, title, MAX(visit_time) FROM visits "
      "WHERE host = ?1 AND visit_time >= ?2 AND visit_time < ?3 GROUP BY url");
  // The callback runs while the query is still open, once per address and in no promised order.
  query.Bind(1, host).Bind(2, from).Bind(3, to);
  while (query.Step()) visit(Page{query.Text(0), query.Text(1), query.Integer(2)});
}

namespace {

// A LIKE pattern that finds `word` anywhere, its own % and _ taken as themselves.
std::string ContainsPattern(const std::string& word) {
  std::string pattern = "%";
  for (char c : word) {
    // The backslash matches the ESCAPE clause in Suggest: "100%" becomes "%100\%%".
    if (c == '%' || c == '_' || c == '\\') pattern += '\\';
    pattern += c;
  }
  return pattern + "%";
}

}  // namespace

std::vector<HistoryStore::Suggestion> HistoryStore::Suggest(std::string_view typed, int limit) {
  std::vector<Suggestion> found;
  const std::vector<std::string> words = utf8::Words(typed);
  if (words.empty() || limit <= 0 || !Ready()) return found;
  // Every word in the address or the title, in any letter case.
  std::string holds_every_word;
  for (std::size_t i = 0; i < words.size(); ++i) {
    // Only parameter numbers enter the SQL, the typed words are bound. Each number appears twice,
    // so one binding serves both address and title.
    const std::string n = std::to_string(i + 1);
    if (i) holds_every_word += " AND ";
    holds_every_word.append("(url LIKE ?").append(n).append(" ESCAPE '\\' OR title LIKE ?").append(n);
    holds_every_word += " ESCAPE '\\')";
  }
  const std::string limit_parameter = "?" + std::to_string(words.size() + 1);
  // Parameters for n words: 1 to n are the patterns, n + 1 the limit, n + 2 the index query of the
  // second pass. Clearing first makes the second pass replace the first one's rows, so no page is
  // listed twice.
  const auto run = [&](const std::string& sql, const std::string* match) {
    found.clear();
    Statement query = Prepare(sql.c_str());
    for (std::size_t i = 0; i < words.size(); ++i) query.Bind(static_cast<int>(i + 1), ContainsPattern(words[i]));
    query.Bind(static_cast<int>(words.size() + 1), std::int64_t{limit});
    if (match) query.Bind(static_cast<int>(words.size() + 2), *match);
    while (query.Step()) found.push_back(Suggestion{std::string(query.Text(0)), std::string(query.Text(1))});
  };
  // Words most pages hold are found among the best-scored pages at once.
  run("SELECT url, title FROM (SELECT url, title, score FROM pages ORDER BY score DESC LIMIT " +
          std::to_string(kQuickSuggestionRows) + ") WHERE " + holds_every_word + " ORDER BY score DESC LIMIT " +
          limit_parameter,
      nullptr);
  // A full list is final: pages outside the quick set score no higher than those in it. A shorter
  // list may be missing matches further down.
  if (static_cast<int>(found.size()) >= limit) return found;
  // Rarer ones through the index of three-character pieces, which needs a
  // word of three characters or more; shorter words alone keep what the
  // best-scored pages gave.
  std::string pieces;
  for (const std::string& word : words) {
    // Counted in characters, not bytes: two Chinese characters take six bytes but are still too
    // short. A skipped word is still checked by the LIKE conditions.
    if (g_utf8_strlen(word.c_str(), -1) < 3) continue;
    std::string quoted = "\"";
    // Quoting makes the index take operators such as AND or * as plain text, and an inner quote is
    // doubled. Quoted words side by side must all match.
    for (char c : word) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    pieces += (pieces.empty() ? "" : " ") + quoted + "\"";
  }
  if (pieces.empty()) return found;
  run("SELECT url, title FROM pages WHERE id IN (SELECT rowid FROM pages_text WHERE pages_text MATCH ?" +
          std::to_string(words.size() + 2) + ") AND " + holds_every_word + " ORDER BY score DESC LIMIT " +
          limit_parameter,
      &pieces);
  return found;
}

std::vector<HistoryStore::Site> HistoryStore::MostVisitedSites(int limit) {
  std::vector<Site> sites;
  if (limit <= 0 || !Ready()) return sites;
  // Hidden hosts are dropped before the limit is applied, so they don't use up places in the
  // result.
  std::set<std::string, std::less<>> hidden;
  {
    Statement query = Prepare("SELECT host FROM hidden_sites");
    while (query.Step()) hidden.emplace(query.Text(0));
  }
  // The visits of a site are summed over its best pages only: enough to
  // rank the few sites shown, and bounded however long the history is.
  const std::string sql =
      "SELECT url, title, visit_count FROM pages ORDER BY visit_count DESC, last_visit DESC LIMIT " +
      std::to_string(kMostVisitedRows);
  Statement query = Prepare(sql.c_str());
  std::map<std::string, std::size_t, std::less<>> index_of_host;
  while (query.Step()) {
    const std::string_view url = query.Text(0);
    if (address::SchemeKindOf(url) != address::SchemeKind::kWeb) continue;
    std::string host = HostOf(url);
    if (host.empty() || hidden.contains(host)) continue;
    // A new host gets the index its entry is about to have. Rows arrive most visited first, so a
    // site's address and title are those of its top page, and later pages only add visits.
    const auto [at, added] = index_of_host.try_emplace(host, sites.size());
    if (added) sites.push_back(Site{std::move(host), std::string(url), std::string(query.Text(1)), 0});
    sites[at->second].visits += query.Integer(2);
  }
  // Sums can overturn the row order: pages with 12 visits for one host, then 10 and 4 for another,
  // put the second first with 14. Ties keep the order of their top pages.
  std::stable_sort(sites.begin(), sites.end(), [](const Site& a, const Site& b) { return a.visits > b.visits; });
  if (static_cast<int>(sites.size()) > limit) sites.resize(static_cast<std::size_t>(limit));
  return sites;
}

bool HistoryStore::HideSite(std::string_view host) {
  if (host.empty()) return false;
  // Hiding a site twice also succeeds. The name must be in the form HostOf gives, since
  // MostVisitedSites compares it exactly.
  return Write([&] { return Prepare("INSERT OR IGNORE INTO hidden_sites (host) VALUES (?1)").Bind(1, host).Run(); });
}

std::int64_t HistoryStore::VisitCount() {
  if (!Ready()) return 0;
  Statement count = Prepare("SELECT COUNT(*) FROM visits");
  // Zero stands for a failed query as well as an empty history.
  return count.Step() ? count.Integer(0) : 0;
}

// Stored visits and site ranking both take their host from here; a change of its form would no
// longer match hosts already in the database.
std::string HistoryStore::HostOf(std::string_view url) { return address::HistoryHostOf(url); }

}  // namespace velnor::platform

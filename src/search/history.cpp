// The texts searched for, most recent first, offered again by the search dialog's drop-down list and
// kept in the user profile under their own key, so that profiles without it read as before.
#include <algorithm>
#include <string>
#include <vector>

#include "search/search.h"

namespace {

constexpr char kApp[] = "Tamrel.vidUD32";
constexpr char kKey[] = "Searches";

// The value: each text with its NUL, most recent first.
void Store(const std::vector<std::string>& texts) {
  std::string value;
  for (const std::string& text : texts) value.append(text).push_back('\0');
  PrfWriteProfileData(HINI_USERPROFILE, kApp, kKey, value.data(), static_cast<ULONG>(value.size()));
}

}  // namespace

void Search::LoadHistory() {
  historyLoaded_ = true;
  std::vector<std::string>& texts = history_;
  texts.clear();
  ULONG size = 0;
  if (!PrfQueryProfileSize(HINI_USERPROFILE, kApp, kKey, &size) || size == 0) return;
  std::string value(size, '\0');
  if (!PrfQueryProfileData(HINI_USERPROFILE, kApp, kKey, value.data(), &size)) return;
  value.resize(size);
  // Trusts nothing: empty and overlong texts and repeats are left out, and so is what follows the
  // last NUL (a cut value).
  for (size_t at = 0; at < value.size() && texts.size() < SEARCH_HISTORY_SIZE;) {
    const size_t end = value.find('\0', at);
    if (end == std::string::npos) break;
    std::string text = value.substr(at, end - at);
    at = end + 1;
    if (text.empty() || text.size() >= SEARCH_TEXT_SIZE || std::find(texts.begin(), texts.end(), text) != texts.end())
      continue;
    texts.push_back(std::move(text));
  }
}

const std::vector<std::string>& Search::History() {
  if (!historyLoaded_) LoadHistory();
  return history_;
}

void Search::RememberText(const char* text) {
  if (!historyLoaded_) LoadHistory();
  if (text == nullptr || *text == '\0') return;
  std::vector<std::string>& texts = history_;
  const auto same = std::find(texts.begin(), texts.end(), text);
  if (same != texts.end() && same == texts.begin()) return;  // already the last one
  if (same != texts.end()) texts.erase(same);
  texts.insert(texts.begin(), text);
  if (texts.size() > SEARCH_HISTORY_SIZE) texts.resize(SEARCH_HISTORY_SIZE);
  Store(texts);
}

/*
 * Gives the advertising values their text forms and lookups. Kinds and positions share one scheme:
 * a table indexed by the enum's value serves both naming and parsing, so the two directions agree.
 */
#include "platform/ads/ad_types.h"

#include <fmt/format.h>

#include <array>

namespace solvane::ads {

namespace {
// Entries must stay in the order of AdKind: index 3 is RewardedInterstitial. Reordering one side
// alone would change both naming and parsing.
constexpr std::array<std::string_view, kAdKindCount> kKindNames = {"banner", "interstitial", "rewarded",
                                                                   "rewarded-interstitial", "app-open"};
// Same rule as above, for the order of AdPosition.
constexpr std::array<std::string_view, 7> kPositionNames = {
    "top", "bottom", "top-left", "top-right", "bottom-left", "bottom-right", "center"};
}  // namespace

std::string_view AdKindName(AdKind kind) { return kKindNames[static_cast<size_t>(kind)]; }

std::optional<AdKind> ParseAdKind(std::string_view name) {
  // The match is exact and case-sensitive: "banner" parses, "Banner" gives nullopt.
  for (size_t i = 0; i < kKindNames.size(); ++i)
    if (kKindNames[i] == name) return static_cast<AdKind>(i);
  return std::nullopt;
}

std::string_view AdPositionName(AdPosition position) { return kPositionNames[static_cast<size_t>(position)]; }

std::optional<AdPosition> ParseAdPosition(std::string_view name) {
  for (size_t i = 0; i < kPositionNames.size(); ++i)
    if (kPositionNames[i] == name) return static_cast<AdPosition>(i);
  return std::nullopt;
}

AdError::AdError(int code, std::string domain, std::string message, std::shared_ptr<const AdError> cause)
    : code_(code), domain_(std::move(domain)), message_(std::move(message)), cause_(std::move(cause)) {}

std::string AdError::ToString() const {
  std::string out = fmt::format("Code: {}, Domain: {}, Message: {}", code_, domain_, message_);
  // Recurses down the chain of causes, each nested in literal braces: "Code: 3, Domain: d,
  // Message: m, Cause: {Code: 2, ...}".
  if (cause_) out += fmt::format(", Cause: {{{}}}", cause_->ToString());
  return out;
}

const AdapterStatus* InitializationStatus::GetAdapterStatus(const std::string& className) const {
  auto it = adapters_.find(className);
  // The pointer leads into this object's map, so it must not outlive the status; an unknown class
  // name gives null.
  return it == adapters_.end() ? nullptr : &it->second;
}

std::string_view AppStateName(AppState state) {
  return state == AppState::Background ? "Background" : "Foreground";
}

}  // namespace solvane::ads

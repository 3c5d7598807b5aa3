#pragma once
// Values the advertising service exchanges with the game: requests, errors,
// paid values, rewards, banner sizes, initialisation status, app states.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace solvane::ads {

enum class AdKind { Banner, Interstitial, Rewarded, RewardedInterstitial, AppOpen };
inline constexpr int kAdKindCount = 5;

// "banner", "interstitial", "rewarded", "rewarded-interstitial", "app-open".
std::string_view AdKindName(AdKind kind);
std::optional<AdKind> ParseAdKind(std::string_view name);

class AdError {
 public:
  AdError(int code, std::string domain, std::string message, std::shared_ptr<const AdError> cause = nullptr);
  int GetCode() const { return code_; }
  const std::string& GetDomain() const { return domain_; }
  const std::string& GetMessage() const { return message_; }
  const AdError* GetCause() const { return cause_.get(); }
  // The full text form: "Code: 3, Domain: ..., Message: ..." and the cause's, if any.
  std::string ToString() const;

 private:
  int code_;
  std::string domain_;
  std::string message_;
  std::shared_ptr<const AdError> cause_;
};

class LoadAdError : public AdError {
 public:
  using AdError::AdError;
};

// The error domain of this network's answers.
inline constexpr std::string_view kErrorDomain = "solvane.ads";
// Error codes of this network's answers.
enum ErrorCode {
  kInternalError = 0,
  kInvalidRequest = 1,
  kNetworkError = 2,
  kNoFill = 3,
  kAdReused = 4,
  kAdNotReady = 5,
  kAlreadyShowing = 6
};

struct AdRequest {
  std::vector<std::string> keywords;

  AdRequest& AddKeyword(std::string keyword) {
    keywords.push_back(std::move(keyword));
    return *this;
  }
};

enum class TagForChildDirectedTreatment { Unspecified = -1, False = 0, True = 1 };

struct RequestConfiguration {
  TagForChildDirectedTreatment tagForChildDirectedTreatment = TagForChildDirectedTreatment::Unspecified;
  std::vector<std::string> testDeviceIds;
};

enum class AdapterState { NotReady, Ready };

struct AdapterStatus {
  AdapterState initializationState = AdapterState::NotReady;
  std::string description;
  int latencyMillis = 0;
};

class InitializationStatus {
 public:
  explicit InitializationStatus(std::map<std::string, AdapterStatus> adapters)
      : adapters_(std::move(adapters)) {}
  const std::map<std::string, AdapterStatus>& GetAdapterStatusMap() const { return adapters_; }
  const AdapterStatus* GetAdapterStatus(const std::string& className) const;

 private:
  std::map<std::string, AdapterStatus> adapters_;
};

struct AdValue {
  enum class PrecisionType { Unknown, Estimated, PublisherProvided, Precise };
  PrecisionType precision = PrecisionType::Estimated;
  int64_t value = 0;  // in micros of the currency
  std::string currencyCode;
};

struct Reward {
  std::string type;
  double amount = 0;
};

struct AdSize {
  int width = 320;
  int height = 50;
  static constexpr AdSize Banner() { return {320, 50}; }
  friend bool operator==(AdSize, AdSize) = default;
};

enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };
// "top", "bottom", "top-left", "top-right", "bottom-left", "bottom-right", "center".
std::string_view AdPositionName(AdPosition position);
std::optional<AdPosition> ParseAdPosition(std::string_view name);
enum class ScreenOrientation { Portrait, Landscape };

enum class AppState { Background, Foreground };
// "Background" or "Foreground".
std::string_view AppStateName(AppState state);

}  // namespace solvane::ads

/*
 * Logs the click first and then opens the promoted package's store page, so the event counts
 * clicks whether or not the page opens.
 */
#include "ads/promotion_button.h"

#include "ads/store_page.h"
#include "platform/analytics/analytics.h"
#include "platform/ui/notice_line.h"

namespace solvane {

namespace {

constexpr const char* kPromotedPackage = "com.Halvorin.Quillmere";

}  // namespace

SOLVANE_REGISTER(PromotionButton) { t.Method("ClickPromotionButton", &PromotionButton::ClickPromotionButton); }

void PromotionButton::ClickPromotionButton() {
  analytics::LogEvent("promotion-button-clicked");
  ui::OpenPageOrSayWhy(StoreDetailsAddress(kPromotedPackage));
}

}  // namespace solvane

/*
 * Builds store page addresses, encoding the package identifier so that it stays one query value.
 */
#include "ads/store_page.h"

#include <fmt/format.h>

#include "platform/os/application.h"

namespace solvane {

std::string PercentEncode(const std::string& text) {
  std::string out;
  // Goes byte by byte, unsigned so that bytes above 127 stay positive: a space becomes %20, a
  // UTF-8 "é" %C3%A9.
  for (unsigned char c : text) {
    bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                      c == '_' || c == '.' || c == '~';
    if (unreserved) out += char(c);
    else out += fmt::format("%{:02X}", c);
  }
  return out;
}

std::string StoreDetailsAddress(const std::string& packageIdentifier) {
  const os::BuildSettings build = os::Build();
  return build.storeScheme + "://" + build.storeHost + "/store/apps/details?id=" + PercentEncode(packageIdentifier);
}

}  // namespace solvane

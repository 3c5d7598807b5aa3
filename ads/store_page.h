#pragma once
// The address of a package's page in the store, for the rating prompt and the
// promotion button.

#include <string>

namespace solvane {

// The store's details page of a package: the build settings' scheme and host, the
// path "/store/apps/details" and the query key "id" with the identifier
// percent-encoded.
std::string StoreDetailsAddress(const std::string& packageIdentifier);
std::string PercentEncode(const std::string& text);

}  // namespace solvane

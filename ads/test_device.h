#pragma once

namespace solvane {

// The identifier this build's test device has with the advertising and
// consent services (32 hexadecimal digits); requests list it after "SIMULATOR".
inline constexpr const char* kTestDeviceId = "5A0C3E1F9B7D4C26A8E1F03D7B9C4E52";

}  // namespace solvane

#pragma once
// Focus lost and regained, the application's background and foreground
// notifications. The front end (window focus) and play scripts feed them;
// listeners (the ad controller's app-open reaction, for one) are called on the
// feeding thread, the main thread, once per change.

#include <cstdint>
#include <functional>

namespace solvane::os {

using FocusListener = std::function<void(bool focused)>;
using FocusListenerId = uint64_t;

FocusListenerId AddFocusListener(FocusListener listener);
void RemoveFocusListener(FocusListenerId id);

// Reports the application's focus; listeners hear only changes (the app starts
// focused). Losing it also waits until the current engine's preference store
// has written what it committed (Prefs::Flush).
void FeedFocus(bool focused);
bool IsFocused();

// Forgets every listener and restores the focused state (tests).
void ResetFocus();

}  // namespace solvane::os

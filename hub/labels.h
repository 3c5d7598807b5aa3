#pragma once
// Text labels of the hub are plain or rich-text labels; these reach either.

#include <string>
#include <string_view>

#include "platform/scene/engine.h"

namespace solvane {

// The first plain or rich-text label on the node, or null.
Component* FindLabel(const SceneNode* node);
// False when `label` is neither kind of label.
bool SetLabelText(Component* label, std::string_view text);
std::string LabelText(const Component* label);

}  // namespace solvane

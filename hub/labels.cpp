/*
 * Finds, writes and reads a label without the caller knowing which of the two label types the node
 * has.
 */
#include "hub/labels.h"

#include "platform/ui/rich_label.h"
#include "platform/ui/text.h"

namespace solvane {

Component* FindLabel(const SceneNode* node) {
  if (!node) return nullptr;
  // A plain label wins when the node has both.
  if (auto* t = node->GetComponent<ui::Text>()) return t;
  return node->GetComponent<ui::RichLabel>();
}

bool SetLabelText(Component* label, std::string_view text) {
  // A null label fails both casts and so ends in false.
  if (auto* t = dynamic_cast<ui::Text*>(label)) {
    t->text = text;
    return true;
  }
  if (auto* r = dynamic_cast<ui::RichLabel*>(label)) {
    r->text = text;
    return true;
  }
  return false;
}

std::string LabelText(const Component* label) {
  if (auto* t = dynamic_cast<const ui::Text*>(label)) return t->text;
  if (auto* r = dynamic_cast<const ui::RichLabel*>(label)) return r->text;
  return {};
}

}  // namespace solvane

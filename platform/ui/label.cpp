#include "platform/ui/label.h"

namespace solvane::ui {

SOLVANE_REGISTER(Label) { t.Field("text", &Label::text); }

}  // namespace solvane::ui

#include "platform/core/log.h"

int main() {
  solvane::Log::Info("Solvane");
  return 0;
}

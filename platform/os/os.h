#pragma once
// The operating-system services in one include.

#include "platform/os/application.h"
#include "platform/os/focus.h"
#include "platform/os/url_opener.h"

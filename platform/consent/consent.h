#pragma once
// The consent service in one include.

#include "platform/consent/consent_information.h"
#include "platform/consent/consent_service.h"

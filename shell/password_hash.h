#pragma once
// Moved to the shell rules library without Qt.
#include "shell/rules/password_hash.h"

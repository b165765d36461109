#pragma once
// Moved to the shell rules library without Qt.
#include "shell/rules/employee_rules.h"

#pragma once
// Moved to the shell rules library without Qt.
#include "shell/rules/database_records.h"

/*
 * Keeps the installed paper settings store as one pointer, nullptr until set.
 */
#include "shell/rules/paper_settings.h"

namespace {
PaperSettingsStore* installed = nullptr;
}

PaperSettingsStore* paperSettingsStore() { return installed; }
void setPaperSettingsStore(PaperSettingsStore* store) { installed = store; }

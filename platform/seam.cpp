/*
 * Chooses the seam every call reaches: the installed one, else a chosen default, else one desktop
 * seam built on first use. SeamScope saves and restores the installed pointer, so scopes must end
 * in reverse order.
 */
#include "platform/seam.h"

#include "platform/desktop_seam.h"

namespace qb {
namespace {

Seam* installed = nullptr;
Seam* chosenDefault = nullptr;

Seam& fallback() {
  static DesktopSeam desktop;
  return chosenDefault ? *chosenDefault : desktop;
}

}  // namespace

Seam& seam() { return installed ? *installed : fallback(); }

void installSeam(Seam* s) { installed = s; }

void setDefaultSeam(Seam* s) { chosenDefault = s; }

SeamScope::SeamScope(Seam& s) : previous_(installed) { installed = &s; }

SeamScope::~SeamScope() { installed = previous_; }

}  // namespace qb

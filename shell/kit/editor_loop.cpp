/*
 * Runs the editor until a store ends it: a taken refusal or Store::Again shows the editor again,
 * while Stored and Gone end the loop. endEdit then commits or rolls back.
 */
#include "shell/kit/editor_loop.h"

#include "platform/dialogs.h"
#include "platform/modal_result.h"

namespace qb::kit {

bool editUntilStored(const EditorLoop& loop) {
  while (loop.show() == qb::mrOk) {
    if (loop.taken) {
      if (const std::optional<QString> message = loop.taken()) {
        showMessageBox(*message, loop.messageOwner);
        // Continuing shows the editor again without calling store.
        continue;
      }
    }
    switch (loop.store()) {
      case Store::Stored:
        return true;
      case Store::Gone:
        return false;
      case Store::Again:
        break;
    }
  }
  return false;
}

void endEdit(ShellContext& ctx, bool stored) {
  if (stored)
    ctx.commit();
  else
    ctx.rollback();
}

}  // namespace qb::kit

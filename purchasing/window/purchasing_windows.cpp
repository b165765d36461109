#include "purchasing/window/purchasing_windows.h"

#include "purchasing/window/stock_list_form.h"
#include "shell/services.h"

void registerPurchasingWindows(ShellContext& ctx) {
  registerWorkWindow(WorkWindow::StockCorrections, [&ctx](const WorkWindowRequest& r, QWidget* owner) {
    TStockListForm list(ctx, owner);
    list.applyRights(r.rights);
    return list.showModal();
  });
}

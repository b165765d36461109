/*
 * Registers the purchasing windows with the shell's window factory; each handler builds its window
 * on the stack, shows it modally and returns the modal result.
 */
#include "purchasing/window/purchasing_windows.h"

#include "purchasing/window/partner_list_form.h"
#include "purchasing/window/po_list_form.h"
#include "purchasing/window/stock_form.h"
#include "purchasing/window/stock_list_form.h"
#include "platform/modal_result.h"
#include "shell/services.h"

void registerPurchasingWindows(ShellContext& ctx) {
  // Every handler captures ctx by reference, so the context must outlive the registrations.
  registerWorkWindow(WorkWindow::PurchaseOrders, [&ctx](const WorkWindowRequest& r, QWidget* owner) {
    TPOListForm list(ctx, owner);
    list.applyRights(r.rights);
    return list.showModal();
  });
  registerWorkWindow(WorkWindow::StockCorrections, [&ctx](const WorkWindowRequest& r, QWidget* owner) {
    TStockListForm list(ctx, owner);
    list.applyRights(r.rights);
    return list.showModal();
  });
  // The product list's stock button: the editor for that product, stored and committed.
  registerWorkWindow(WorkWindow::ProductStockCorrection, [&ctx](const WorkWindowRequest& r, QWidget* owner) {
    // The bool from correctProductStock becomes mrOk or mrCancel for the caller.
    return correctProductStock(ctx, dbReference<Product>(r.product), owner) ? int(qb::mrOk) : int(qb::mrCancel);
  });
  registerWorkWindow(WorkWindow::Customers, [&ctx](const WorkWindowRequest& r, QWidget* owner) {
    TCustomerListForm list(ctx, owner);
    list.applyRights(r.rights);
    return list.showModal();
  });
  registerWorkWindow(WorkWindow::Suppliers, [&ctx](const WorkWindowRequest& r, QWidget* owner) {
    TSupplierListForm list(ctx, owner);
    list.applyRights(r.rights);
    return list.showModal();
  });
  // The sale screens: the chosen or inserted customer goes back through the request.
  registerWorkWindow(WorkWindow::CustomerPicker, [&ctx](const WorkWindowRequest& r, QWidget* owner) {
    const dbReference<Customer> chosen = pickCustomer(ctx, owner);
    // An object id of 0 means nothing was chosen. The caller gets mrCancel, and chosenRecord, when
    // supplied, is left unchanged.
    if (chosen.getOid() == 0) return int(qb::mrCancel);
    if (r.chosenRecord) *r.chosenRecord = chosen.getOid();
    return int(qb::mrOk);
  });
  registerWorkWindow(WorkWindow::NewCustomer, [&ctx](const WorkWindowRequest& r, QWidget* owner) {
    const dbReference<Customer> added = addCustomerAtCounter(ctx, owner);
    if (added.getOid() == 0) return int(qb::mrCancel);
    if (r.chosenRecord) *r.chosenRecord = added.getOid();
    return int(qb::mrOk);
  });
}

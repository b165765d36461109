/*
 * Registers the catalogue's window factories. The product picker and new-product editor are kept
 * in productWindows(), and each work window builds its list form, applies the request's rights
 * where it has any, and returns showModal's result. Every lambda captures `ctx` by reference, so
 * the context must outlive every registered factory.
 */
#include "catalogue/window/catalogue_windows.h"

#include "catalogue/window/option_list_form.h"
#include "catalogue/window/package_list_form.h"
#include "catalogue/window/price_list_form.h"
#include "catalogue/window/product_form.h"
#include "catalogue/window/product_list_form.h"
#include "shell/services.h"

void registerProductWindows(ShellContext& ctx) {
  productWindows().picker = [&ctx](QWidget* owner, bool stockOnly) -> std::unique_ptr<ProductPicker> {
    auto picker = std::make_unique<TProductListForm>(ctx, owner);
    // A picker is a product list with its action panel hidden; stockOnly turns on the list's
    // stock-only filter.
    picker->actionPanel->hide();
    if (stockOnly) picker->setStockOnly(true);
    return picker;
  };
  productWindows().newProductEditor = [&ctx](QWidget* owner, const QString& numberTitle,
                                             const QString& unitTitle) -> std::unique_ptr<NewProductEditor> {
    auto editor = std::make_unique<TProductForm>(ctx, owner);
    // The editor's number and unit labels show the caller's titles in place of its own.
    editor->productID->setText(numberTitle);
    editor->productUnit->setText(unitTitle);
    return editor;
  };
}

void registerCatalogueWindows(ShellContext& ctx) {
  registerProductWindows(ctx);
  registerWorkWindow(WorkWindow::Products, [&ctx](const WorkWindowRequest& request, QWidget* owner) {
    TProductListForm list(ctx, owner);
    list.applyRights(request.rights);
    return list.showModal();
  });
  registerWorkWindow(WorkWindow::Packages, [&ctx](const WorkWindowRequest& request, QWidget* owner) {
    TPackageListForm list(ctx, owner);
    list.applyRights(request.rights);
    return list.showModal();
  });
  registerWorkWindow(WorkWindow::Options, [&ctx](const WorkWindowRequest& request, QWidget* owner) {
    TOptionListForm list(ctx, owner);
    list.applyRights(request.rights);
    return list.showModal();
  });
  // The price list ignores the request, so no rights are applied to it.
  registerWorkWindow(WorkWindow::PriceList, [&ctx](const WorkWindowRequest&, QWidget* owner) {
    TPriceListForm list(ctx, owner);
    return list.showModal();
  });
}

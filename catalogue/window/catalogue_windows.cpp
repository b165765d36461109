#include "catalogue/window/catalogue_windows.h"

#include "catalogue/window/option_list_form.h"
#include "catalogue/window/package_list_form.h"
#include "catalogue/window/price_list_form.h"
#include "catalogue/window/product_list_form.h"
#include "shell/services.h"

void registerCatalogueWindows(ShellContext& ctx) {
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
  registerWorkWindow(WorkWindow::PriceList, [&ctx](const WorkWindowRequest&, QWidget* owner) {
    TPriceListForm list(ctx, owner);
    return list.showModal();
  });
}

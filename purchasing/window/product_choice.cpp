/*
 * Opens the product list as a modal picker and returns the chosen product, or a null reference
 * when the list is closed without a choice.
 */
#include "purchasing/window/product_choice.h"

#include "catalogue/window/product_list_form.h"
#include "platform/modal_result.h"

dbReference<Product> pickProduct(ShellContext& ctx, QWidget* owner, bool stockOnly) {
  TProductListForm picker(ctx, owner);
  picker.actionPanel->hide();
  if (stockOnly) picker.setStockOnly(true);
  if (picker.showModal() != qb::mrOk) return {};
  return picker.selectedProduct();
}

#include "catalogue/window/product_list_form.h"

void TProductListForm::importActionExecute() {}

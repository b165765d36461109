#pragma once
// The product list as a picker for the purchasing windows.

#include "engine286/reference.h"
#include "model/product.h"
#include "shell/shell_context.h"

class QWidget;

// Opens the product list with its action panel hidden (stock products only when `stockOnly`);
// the chosen product, or a null reference when the list was closed without a choice.
dbReference<Product> pickProduct(ShellContext& ctx, QWidget* owner, bool stockOnly);

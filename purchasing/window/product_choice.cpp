#include "purchasing/window/product_choice.h"

// The product list does not serve as a picker yet: nothing is chosen, and the editors take the
// product by its number.
dbReference<Product> pickProduct(ShellContext&, QWidget*, bool) { return {}; }

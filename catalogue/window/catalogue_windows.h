#pragma once
// The catalogue's work windows in the window factory: the product list (F8 of the main window),
// the package list (F9) and the option list (F10), each with the list rights it is passed, and
// the price list (the settings window's 更改貨品價格).

struct ShellContext;

void registerCatalogueWindows(ShellContext& ctx);

// The product picker and the new-product editor of other subsystems' windows (productWindows(),
// shell/services.h); registerCatalogueWindows registers them too.
void registerProductWindows(ShellContext& ctx);

#pragma once
// The catalogue's work windows in the window factory: the product list (F8 of the main window)
// and the package list (F9), each with the list rights it passes.

struct ShellContext;

void registerCatalogueWindows(ShellContext& ctx);

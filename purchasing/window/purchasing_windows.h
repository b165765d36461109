#pragma once
// The purchasing subsystem's windows in the shell's window factory: purchase orders, stock corrections, customers,
// suppliers and the sale screens' customer picker and new-customer editor.

struct ShellContext;

void registerPurchasingWindows(ShellContext& ctx);

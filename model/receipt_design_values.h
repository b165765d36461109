#pragma once
// The design values of the receipt layout, stored by the first start as the
// first POSReceiptSetup record.
//
// Fonts are 60 LOGFONTA bytes of 細明體 in the Big5 character set, owned by the
// record; colours are the window-text system colour (prints black); pictures
// stay empty. The three printers take the index of the system default printer.

#include "engine286/types.h"

struct POSReceiptSetup;

// The class-library value of the system colour of window text.
inline constexpr int4 kWindowTextColor = static_cast<int4>(0x80000008u);

void setReceiptDesignValues(POSReceiptSetup& setup, int4 defaultPrinter);

#pragma once
// POSReceiptSetup: The layout of the cashier receipt and the kitchen and bar tickets, and the three printers (one record).
//
// Members are declared in the stored description order; every member has a
// defined value before the first fetch (numbers 0, flags false, texts empty,
// references null, dates unset, arrays empty). Texts are code page 950 bytes.

#include "engine286/array.h"
#include "engine286/table_descriptor.h"
#include "engine286/types.h"

struct POSReceiptSetup {
  const char* chinese = "";
  const char* english = "";
  const char* foot = "";
  real4 pageWidth = 0;
  int2 chineseLeft = 0;
  int2 chineseTop = 0;
  int4 chineseColor = 0;
  dbArray<int1> chineseFont;
  int2 englishLeft = 0;
  int2 englishTop = 0;
  int4 englishColor = 0;
  dbArray<int1> englishFont;
  int4 footColor = 0;
  dbArray<int1> footFont;
  int4 tableColor = 0;
  dbArray<int1> tableFont;
  int2 idWidth = 0;
  int2 productWidth = 0;
  int4 tableLeft = 0;
  int2 tableTop = 0;
  const char* title = "";
  int2 titleLeft = 0;
  int2 titleTop = 0;
  int4 titleColor = 0;
  dbArray<int1> titleFont;
  int2 tableHeight = 0;
  int2 footLeft = 0;
  int1 charCount = 0;
  int4 printer = 0;
  bool printLine = false;
  int2 unitPriceWidth = 0;
  int2 imageTop = 0;
  int2 imageLeft = 0;
  dbArray<int1> image;
  int4 kPrinter = 0;
  int4 bPrinter = 0;
  bool isChinese = false;
  real4 kPrinterWidth = 0;
  real4 bPrinterWidth = 0;
  real4 bPrinterHeight = 0;
  int4 bFootColor = 0;
  dbArray<int1> bFootFont;
  const char* bFoot = "";
  bool bCut = false;
  bool kCut = false;
  int2 bImageTop = 0;
  int2 bImageLeft = 0;
  dbArray<int1> bImage;
  bool cut = false;
  bool mergeItem = false;
  int4 receiveColor = 0;
  dbArray<int1> receiveFont;
  int2 waitLeft = 0;
  int2 waitTop = 0;
  int4 waitColor = 0;
  dbArray<int1> waitFont;
  int2 nameLeft = 0;
  int2 nameTop = 0;
  int4 nameColor = 0;
  dbArray<int1> nameFont;
  int2 optionLeft = 0;
  int2 optionTop = 0;
  int4 optionColor = 0;
  dbArray<int1> optionFont;

  static dbTableDescriptor dbDescriptor;
  static dbFieldDescriptor* describeFields();
};

// Every record type written to a stored row and read back: every field filled
// with a value of its own (code page 950 texts, references, arrays of
// references, 60-byte fonts and picture bytes, dates), then compared field by
// field through the table's description.

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine286/describers.h"
#include "model/first_start_settings.h"
#include "model/log_font.h"
#include "model/pos_receipt_setup.h"
#include "model/receipt_design_values.h"
#include "model/record_types.h"
#include "model/sale_order.h"
#include "model/setting.h"

namespace {

// Fills every field of one level with values derived from a running seed.
class Filler {
 public:
  void fill(const dbFieldDescriptor* first, byte* memory) {
    const dbFieldDescriptor* fd = first;
    do {
      if (fd->isMethod()) break;
      byte* at = memory + fd->memoryOffset;
      ++seed_;
      switch (fd->storedType) {
        case dbField_bool:
          *reinterpret_cast<bool*>(at) = seed_ % 2 == 1;
          break;
        case dbField_string: {
          // 中文 (code page 950) followed by the seed; a trail byte 0x5C included.
          texts_.push_back("\xA4\xA4\xA4\xE5\xA5\x5C" + std::to_string(seed_));
          const char* p = texts_.back().c_str();
          std::memcpy(at, &p, sizeof p);
          break;
        }
        case dbField_array: {
          const dbFieldDescriptor* elem = fd->parts;
          size_t n = elem->storedType == dbField_int1 ? 60 : 3;
          fd->arrayBuilder(at, nullptr, n);
          byte* e = static_cast<byte*>(const_cast<void*>(reinterpret_cast<dbAnyArray*>(at)->base()));
          for (size_t i = 0; i < n * elem->memorySize; ++i) e[i] = static_cast<byte>(seed_ * 7 + i * 13 + 1);
          break;
        }
        case dbField_structure:
          fill(fd->parts, at);
          break;
        default:
          for (size_t i = 0; i < fd->memorySize; ++i) at[i] = static_cast<byte>(seed_ * 31 + i + 1);
          break;
      }
      fd = fd->nextSibling;
    } while (fd != first);
  }

 private:
  int seed_ = 0;
  std::deque<std::string> texts_;
};

void expectEqualFields(const dbFieldDescriptor* first, const byte* a, const byte* b) {
  const dbFieldDescriptor* fd = first;
  do {
    if (fd->isMethod()) break;
    SCOPED_TRACE(fd->pathName);
    const byte* x = a + fd->memoryOffset;
    const byte* y = b + fd->memoryOffset;
    switch (fd->storedType) {
      case dbField_string: {
        const char *s, *t;
        std::memcpy(&s, x, sizeof s);
        std::memcpy(&t, y, sizeof t);
        EXPECT_STREQ(s, t);
        break;
      }
      case dbField_array: {
        const dbAnyArray& p = *reinterpret_cast<const dbAnyArray*>(x);
        const dbAnyArray& q = *reinterpret_cast<const dbAnyArray*>(y);
        ASSERT_EQ(p.length(), q.length());
        EXPECT_GT(p.length(), 0u);
        EXPECT_EQ(std::memcmp(p.base(), q.base(), p.length() * fd->parts->memorySize), 0);
        break;
      }
      case dbField_structure:
        expectEqualFields(fd->parts, x, y);
        break;
      default:
        EXPECT_EQ(std::memcmp(x, y, fd->memorySize), 0);
        break;
    }
    fd = fd->nextSibling;
  } while (fd != first);
}

// A record of any registered type in aligned raw memory; the arrays it owns
// are released through a zero-length load.
struct RawRecord {
  explicit RawRecord(const dbTableDescriptor& t) : table(t), memory(new std::max_align_t[t.memorySize / sizeof(std::max_align_t) + 1]()) {}
  ~RawRecord() { release(table.fieldList, bytes()); }
  byte* bytes() { return reinterpret_cast<byte*>(memory.get()); }
  static void release(const dbFieldDescriptor* first, byte* m) {
    const dbFieldDescriptor* fd = first;
    do {
      if (fd->isMethod()) break;
      if (fd->storedType == dbField_array) fd->arrayBuilder(m + fd->memoryOffset, nullptr, 0);
      if (fd->storedType == dbField_structure) release(fd->parts, m + fd->memoryOffset);
      fd = fd->nextSibling;
    } while (fd != first);
  }
  const dbTableDescriptor& table;
  std::unique_ptr<std::max_align_t[]> memory;
};

std::vector<byte> store(const dbTableDescriptor& t, const void* record) {
  size_t size = t.firstField->recordSize(record, t.fixedSize);
  std::vector<byte> row(size);
  EXPECT_EQ(t.firstField->storeRecord(row.data(), record, t.fixedSize), size);
  return row;
}

TEST(RecordRoundTrip, EveryTypeKeepsEveryField) {
  for (const dbTableDescriptor* t : recordTables()) {
    SCOPED_TRACE(t->getName());
    RawRecord original(*t);
    Filler filler;  // owns the texts while the record points at them
    filler.fill(t->fieldList, original.bytes());
    std::vector<byte> row = store(*t, original.bytes());
    RawRecord back(*t);
    t->firstField->copyStoredFields(back.bytes(), row.data());
    expectEqualFields(t->fieldList, original.bytes(), back.bytes());
    // Storing the fetched record again gives the same row.
    std::vector<byte> again = store(*t, back.bytes());
    EXPECT_EQ(again, row);
  }
}

TEST(RecordRoundTrip, NewRecordsStoreEmptyTextsNullReferencesAndNoDates) {
  SaleOrder order;
  std::vector<byte> row = store(SaleOrder::dbDescriptor, &order);
  SaleOrder back;
  back.remark = nullptr;
  back.id = 99;
  SaleOrder::dbDescriptor.firstField->copyStoredFields(&back, row.data());
  EXPECT_STREQ(back.remark, "");
  EXPECT_EQ(back.id, 0);
  EXPECT_EQ(back.transDate.getStamp(), -1);
  EXPECT_TRUE(back.customer.isNull());
  EXPECT_EQ(back.saleItems.length(), 0u);
  EXPECT_FALSE(back.cancel);
  // A text set to null is stored as the empty text too.
  order.remark = nullptr;
  EXPECT_EQ(store(SaleOrder::dbDescriptor, &order), row);
}

TEST(FirstStart, SettingDefaults) {
  Setting s;
  setFirstStartSetting(s, 2026);
  EXPECT_EQ(s.poID, 202610001);
  EXPECT_EQ(s.soID, 202630001);
  EXPECT_EQ(s.cashier_port, 0);
  EXPECT_EQ(s.display_port, 0);
  EXPECT_FALSE(s.printReceipt);
  EXPECT_TRUE(s.inPO);
  EXPECT_FALSE(s.useDeliveryID);
  EXPECT_EQ(s.dec_len, 0);
  EXPECT_EQ(s.priceDisplay, 1);
  EXPECT_EQ(s.printCount, 1);
  EXPECT_FALSE(s.allowNegative);
  EXPECT_STREQ(s.productUnit, "\xB3\xE6\xA6\xEC");  // 單位
  EXPECT_STREQ(s.productID, "\xBD\x73\xB8\xB9");    // 編號
  EXPECT_EQ(s.queueNo, 1);
}

TEST(FirstStart, ReceiptDesignValuesSurviveStoring) {
  POSReceiptSetup setup;
  setReceiptDesignValues(setup, 2);
  std::vector<byte> row = store(POSReceiptSetup::dbDescriptor, &setup);
  POSReceiptSetup back;
  POSReceiptSetup::dbDescriptor.firstField->copyStoredFields(&back, row.data());
  EXPECT_STREQ(back.title, "\xA6\xAC\xBE\xDA");  // 收據
  EXPECT_STREQ(back.bFoot, "\xBD\xD0\xB5\xA5\xA5\x73\xB8\xB9");  // 請等叫號
  EXPECT_EQ(std::string(back.foot).find("\r\n** THANK YOU - COME AGAIN **\r\n"), 19u);
  EXPECT_EQ(back.pageWidth, 80);
  EXPECT_EQ(back.kPrinterWidth, 80);
  EXPECT_EQ(back.bPrinterWidth, 80);
  EXPECT_EQ(back.printer, 2);
  EXPECT_EQ(back.kPrinter, 2);
  EXPECT_EQ(back.bPrinter, 2);
  EXPECT_EQ(back.charCount, 30);
  EXPECT_EQ(back.tableTop, 33);
  EXPECT_EQ(back.tableLeft, 2);
  EXPECT_TRUE(back.printLine && back.isChinese && back.bCut && back.kCut && back.cut && back.mergeItem);
  EXPECT_EQ(back.image.length(), 0u);
  EXPECT_EQ(back.bImage.length(), 0u);
  EXPECT_EQ(back.chineseColor, kWindowTextColor);
  struct FontCase {
    const dbArray<int1>& font;
    int4 height;
    int4 weight;
  } fonts[] = {
      {back.chineseFont, -19, 700}, {back.englishFont, -16, 700}, {back.titleFont, -24, 700},
      {back.footFont, -11, 400},    {back.tableFont, -11, 400},   {back.bFootFont, -16, 400},
      {back.receiveFont, -13, 700}, {back.waitFont, -16, 400},    {back.nameFont, -16, 400},
      {back.optionFont, -16, 400},
  };
  for (const FontCase& f : fonts) {
    ASSERT_EQ(f.font.length(), 60u);
    LogFont lf;
    ASSERT_TRUE(LogFont::fromBytes(f.font.elements(), f.font.length(), lf));
    EXPECT_EQ(lf.height, f.height);
    EXPECT_EQ(lf.weight, f.weight);
    EXPECT_EQ(lf.charSet, 136);
    EXPECT_EQ(lf.faceName, kMingLiUFace);
  }
}

}  // namespace

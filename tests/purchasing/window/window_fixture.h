#pragma once
// The purchasing windows on the window test's database, open, and the builders of
// tests/purchasing.

#include <gtest/gtest.h>

#include "../purchasing_fixture.h"
#include "window_test.h"

namespace qbtest {

class PurchasingWindowTest : public WindowTest {
 protected:
  PurchasingWindowTest() {
    openDatabase();
    shopName = "Shop";
    priceDecimals = 2;
  }
};

}  // namespace qbtest

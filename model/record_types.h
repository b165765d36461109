#pragma once
// The record types of the program and their registration.
//
// Every record type registers its table descriptor by static construction in
// its own source file. recordTables() names them all (Config, ColWidth,
// VexalException and ReceiptPrinters last), so that every registration is linked into the program
// whatever else the program uses. Call registerRecordTypes() before the
// database opens.

#include <vector>

class dbTableDescriptor;

// The descriptors of every record type, in registration order.
const std::vector<dbTableDescriptor*>& recordTables();

// Makes sure that every record type is registered.
void registerRecordTypes();

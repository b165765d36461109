#pragma once
// Connects the device rules (sale/devices.h) to the program: messages and drawer programs
// through the platform seam, raw jobs and the current printer through the platform's
// printers, drawer programs under the database's root path; and fills deviceOutput() of the
// shell's services with the drawer and the pole display.
struct ShellContext;

void registerDeviceOutput(ShellContext& context);

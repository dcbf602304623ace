#pragma once

#include "base/Text.h"
#include "definitions/KeyboardEntry.h"

#include <vector>

// Whether config.xml could be read. Anything but Read leaves the program
// without keyboards, which the window tells apart from "none attached".
enum class ProductConfigStatus {
    Read,        // a config element with at least one keyboard entry
    Missing,     // no such file
    Unreadable,  // not a regular file, larger than allowed, or cannot be read
    IllFormed,   // empty, not XML, or without the config element
    NoKeyboards, // read, but no keyboard entry in it
};

// What config.xml tells the program: the keyboards it serves, in file order,
// and the software's own caption, version and addresses.
struct ProductConfig {
    std::vector<KeyboardEntry> keyboards;
    // False when the file has no software element: the window's labels then
    // keep the texts the page gave them.
    bool hasSoftware = false;
    bool hasCopyright = false; // the copyright text is shown only when given
    SoftwareInfo software;
    ProductConfigStatus status = ProductConfigStatus::Missing;
};

// The configuration file in the module folder (which ends with '/').
Text ProductConfigPath(const Text& moduleFolder);

// "VID_%04X&PID_%04X" of the ids, as the keyboard's interface paths carry them.
Text DevicePathPattern(int32_t vendorId, int32_t productId);

// Reads the file. A missing, unreadable or malformed file gives no keyboards
// and no software information, and its status says why (with a trace line).
// Only a regular file within kMaxDefinitionFileBytes is read. Siblings are searched in document order, each search
// starting after the element found last, so an element standing before one
// already found is not seen.
ProductConfig ReadProductConfig(const Text& path);

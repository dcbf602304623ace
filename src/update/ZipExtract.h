#pragma once

#include "base/Text.h"

#include <cstdint>
#include <stop_token>

// Limits that stop a hostile archive ("zip bomb") from filling the disk.
struct ExtractLimits {
    // All entries together; the extraction stops when they would exceed it.
    uint64_t maxTotalBytes = uint64_t{2} << 30;
    // An entry larger than ratioFloorBytes may not inflate to more than
    // maxRatio times its compressed size.
    uint64_t maxRatio = 500;
    uint64_t ratioFloorBytes = uint64_t{1} << 20;
    uint64_t maxEntries = 100000;
    // The worker task's stop token: a stop request ends the extraction
    // between two pieces; the entry being written is left out whole.
    std::stop_token stop;
};

// What happened to the entries of one archive.
struct ExtractStats {
    int written = 0; // files and folders now in place
    int failed = 0;  // refused names and types, broken data, write errors
    bool stopped = false; // a limit or a stop request ended the extraction early
};

// Unpacks the zip archive at `archivePath` into `destinationFolder`, which
// must exist. Names are cleaned (CleanEntryName) and every entry must land
// inside the folder: a name that still climbs out is refused, folders on the
// way are opened without following symbolic links, and symbolic-link or
// device entries are never created. Each file is written under a temporary
// name beside its final place and renamed into place only when it is complete
// and its CRC matches, so a broken entry leaves no half file; an entry that
// fails does not stop the others. Files keep their modification and access
// times, read-only state and, when made on a Unix-like host, execute bits.
//
// True when the archive could be opened as a zip archive, whatever happened to
// single entries; false otherwise. Refusals are traced.
bool ExtractZip(const Text& archivePath, const Text& destinationFolder, const ExtractLimits& limits = {},
                ExtractStats* stats = nullptr);

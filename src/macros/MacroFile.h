#pragma once

#include "base/FileTitle.h"
#include "base/Text.h"
#include "store/ProfileRecords.h"

#include <cstdint>
#include <vector>

class ProfileDatabase;
class XmlDocument;

// Macro files: one macro, its play settings and its steps, as an XML file
// written UTF-8 without a byte-order mark, CR LF line ends, no indentation:
//
//   <?xml version="1.0" encoding="UTF-8"?>
//   <macro>
//   <macroinfo name="..." times="1" type="1" delaytime="0"/>
//   <macroitems>
//   <item desc="A" type="2" value="65" delay_time="0"/>
//   </macroitems>
//   </macro>
//
// macroitems follows macroinfo as its sibling. Profile files nest macros
// differently; the two are not interchangeable. No Qt.

// A macro as read from a file. The name comes from the file's title, not
// from the file; link_count is neither written nor read.
struct MacroFileContent {
    MacroInfo info;
    std::vector<MacroRecord> records; // record_index = position in the file
};

// The document text of a macro file.
Text MacroFileText(const MacroInfo& info, const std::vector<MacroRecord>& records);

// Writes the stored macro to path; false when it does not exist or the file
// could not be written (callers tell nobody).
bool ExportMacroFile(ProfileDatabase& db, int32_t macroId, TextView path);


// Reads a parsed document as a macro file: false for any other root element.
// Values are taken as they come (missing or non-numeric numbers read 0);
// the caller names the macro.
bool ReadMacroDocument(XmlDocument& doc, MacroFileContent& content);

// Imports a macro file as a new macro named after fileTitle; returns the new
// id, or 0 when the file is unreadable, ill-formed or no macro file, or the
// macro could not be stored. Nothing outside the new macro changes.
int32_t ImportMacroFile(ProfileDatabase& db, TextView path, TextView fileTitle);

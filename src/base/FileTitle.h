#pragma once

#include "base/Text.h"

// The file name part of a path (after its last '/').
Text FileTitleOfPath(TextView path);

// The name an imported macro or profile file gives what it creates: its file
// title up to the first '.'; a title without a dot gives the empty name.
Text NameFromFileTitle(TextView fileTitle);

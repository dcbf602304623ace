#pragma once

#include "base/Text.h"

// Attribute values are stored escaped in the document text.

// Replaces < & > ' " by their five predefined entities.
Text EscapeXmlValue(TextView value);

// Resolves decimal and hexadecimal character references (values above U+FFFF
// become surrogate pairs), the five predefined entities and the HTML 4 named
// character entities. An '&' that begins no recognised reference, or a
// reference to no valid character (0, a surrogate, above U+10FFFF), is kept
// as it stands.
Text UnescapeXmlValue(TextView value);

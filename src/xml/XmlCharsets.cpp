/*
 * Maps character-set names to Windows code-page numbers, and code-page numbers to the names passed
 * to iconv. Both tables are searched by linear scan from the top. The code page links them, so
 * every alias of one character set ends at the same iconv name: "GB2312", "GBK" and "EUC-CN" all
 * give 936 and then "CP936", and "TIS-620" and "ISO-8859-11" both give 874 and then "CP874". A
 * caller turns a declared name into an iconv name by calling CodePageOfCharset and then
 * IconvNameOfCodePage.
 */
#include "xml/XmlCharsets.h"

#include "xml/XmlMarkup.h"

#include <string_view>

namespace {

// One name for a code page; many rows share a code page, and a name listed twice would be found
// only in its first row.
struct CharsetName {
    // A view of a string literal, so the table needs no storage built at run time and can be
    // constexpr.
    std::string_view name;
    // Windows code-page number; no row uses 0, so CodePageOfCharset can return 0 for an unknown
    // name.
    uint32_t codePage;
};

// Registered names and aliases (IANA character sets) and the names Windows
// gives the same code pages.
constexpr CharsetName kCharsets[] = {
    {"UTF-8", 65001}, {"csUTF8", 65001}, {"unicode-1-1-utf-8", 65001}, {"unicode-2-0-utf-8", 65001},
    {"x-unicode20utf8", 65001},
    {"UTF-7", 65000}, {"csUTF7", 65000}, {"unicode-1-1-utf-7", 65000}, {"x-unicode20utf7", 65000},
    {"UTF-16", 1200}, {"UTF-16LE", 1200}, {"csUTF16", 1200}, {"csUTF16LE", 1200}, {"unicode", 1200},
    {"ISO-10646-UCS-2", 1200}, {"csUnicode", 1200}, {"UCS-2", 1200},
    {"UTF-16BE", 1201}, {"csUTF16BE", 1201}, {"unicodeFFFE", 1201},
    {"UTF-32", 12000}, {"UTF-32LE", 12000}, {"csUTF32", 12000}, {"csUTF32LE", 12000},
    {"UTF-32BE", 12001}, {"csUTF32BE", 12001},
    {"US-ASCII", 20127}, {"ascii", 20127}, {"iso-ir-6", 20127}, {"ANSI_X3.4-1968", 20127},
    {"ANSI_X3.4-1986", 20127}, {"ISO_646.irv:1991", 20127}, {"ISO646-US", 20127}, {"us", 20127},
    {"IBM367", 20127}, {"cp367", 20127}, {"csASCII", 20127},
    {"windows-1250", 1250}, {"cswindows1250", 1250}, {"x-cp1250", 1250}, {"cp1250", 1250},
    {"windows-1251", 1251}, {"cswindows1251", 1251}, {"x-cp1251", 1251}, {"cp1251", 1251},
    {"windows-1252", 1252}, {"cswindows1252", 1252}, {"x-ansi", 1252}, {"cp1252", 1252},
    {"windows-1253", 1253}, {"cswindows1253", 1253}, {"cp1253", 1253},
    {"windows-1254", 1254}, {"cswindows1254", 1254}, {"cp1254", 1254},
    {"windows-1255", 1255}, {"cswindows1255", 1255}, {"cp1255", 1255},
    {"windows-1256", 1256}, {"cswindows1256", 1256}, {"cp1256", 1256},
    {"windows-1257", 1257}, {"cswindows1257", 1257}, {"cp1257", 1257},
    {"windows-1258", 1258}, {"cswindows1258", 1258}, {"cp1258", 1258},
    {"windows-874", 874}, {"cswindows874", 874}, {"TIS-620", 874}, {"csTIS620", 874},
    {"ISO-8859-11", 874}, {"dos-874", 874},
    {"ISO-8859-1", 28591}, {"ISO_8859-1", 28591}, {"ISO_8859-1:1987", 28591}, {"iso-ir-100", 28591},
    {"latin1", 28591}, {"l1", 28591}, {"IBM819", 28591}, {"CP819", 28591}, {"csISOLatin1", 28591},
    {"ISO-8859-2", 28592}, {"ISO_8859-2", 28592}, {"ISO_8859-2:1987", 28592}, {"iso-ir-101", 28592},
    {"latin2", 28592}, {"l2", 28592}, {"csISOLatin2", 28592},
    {"ISO-8859-3", 28593}, {"ISO_8859-3", 28593}, {"ISO_8859-3:1988", 28593}, {"iso-ir-109", 28593},
    {"latin3", 28593}, {"l3", 28593}, {"csISOLatin3", 28593},
    {"ISO-8859-4", 28594}, {"ISO_8859-4", 28594}, {"ISO_8859-4:1988", 28594}, {"iso-ir-110", 28594},
    {"latin4", 28594}, {"l4", 28594}, {"csISOLatin4", 28594},
    {"ISO-8859-5", 28595}, {"ISO_8859-5", 28595}, {"ISO_8859-5:1988", 28595}, {"iso-ir-144", 28595},
    {"cyrillic", 28595}, {"csISOLatinCyrillic", 28595},
    {"ISO-8859-6", 28596}, {"ISO_8859-6", 28596}, {"ISO_8859-6:1987", 28596}, {"iso-ir-127", 28596},
    {"ECMA-114", 28596}, {"ASMO-708", 708}, {"arabic", 28596}, {"csISOLatinArabic", 28596},
    {"ISO-8859-7", 28597}, {"ISO_8859-7", 28597}, {"ISO_8859-7:1987", 28597}, {"iso-ir-126", 28597},
    {"ELOT_928", 28597}, {"ECMA-118", 28597}, {"greek", 28597}, {"greek8", 28597},
    {"csISOLatinGreek", 28597},
    {"ISO-8859-8", 28598}, {"ISO_8859-8", 28598}, {"ISO_8859-8:1988", 28598}, {"iso-ir-138", 28598},
    {"hebrew", 28598}, {"csISOLatinHebrew", 28598}, {"ISO-8859-8-I", 38598}, {"csISO88598I", 38598},
    {"ISO_8859-8-I", 38598}, {"logical", 38598},
    {"ISO-8859-9", 28599}, {"ISO_8859-9", 28599}, {"ISO_8859-9:1989", 28599}, {"iso-ir-148", 28599},
    {"latin5", 28599}, {"l5", 28599}, {"csISOLatin5", 28599},
    {"ISO-8859-13", 28603}, {"csISO885913", 28603},
    {"ISO-8859-15", 28605}, {"ISO_8859-15", 28605}, {"Latin-9", 28605}, {"csISO885915", 28605},
    {"l9", 28605},
    {"KOI8-R", 20866}, {"csKOI8R", 20866}, {"koi", 20866}, {"koi8", 20866}, {"koi8r", 20866},
    {"KOI8-U", 21866}, {"csKOI8U", 21866}, {"koi8-ru", 21866},
    {"Shift_JIS", 932}, {"MS_Kanji", 932}, {"csShiftJIS", 932}, {"Windows-31J", 932},
    {"csWindows31J", 932}, {"sjis", 932}, {"x-sjis", 932}, {"x-ms-cp932", 932}, {"cp932", 932},
    {"shift-jis", 932},
    {"EUC-JP", 20932}, {"csEUCPkdFmtJapanese", 20932}, {"Extended_UNIX_Code_Packed_Format_for_Japanese", 20932},
    {"x-euc-jp", 20932}, {"x-euc", 20932},
    {"ISO-2022-JP", 50220}, {"csISO2022JP", 50220},
    {"GB2312", 936}, {"csGB2312", 936}, {"GBK", 936}, {"CP936", 936}, {"MS936", 936},
    {"windows-936", 936}, {"csGBK", 936}, {"GB_2312-80", 936}, {"iso-ir-58", 936},
    {"chinese", 936}, {"csISO58GB231280", 936}, {"x-gbk", 936}, {"EUC-CN", 936}, {"x-euc-cn", 936},
    {"GB18030", 54936}, {"csGB18030", 54936},
    {"HZ-GB-2312", 52936},
    {"Big5", 950}, {"csBig5", 950}, {"cn-big5", 950}, {"x-x-big5", 950}, {"cp950", 950},
    {"Big5-HKSCS", 950},
    {"KS_C_5601-1987", 949}, {"iso-ir-149", 949}, {"KS_C_5601-1989", 949}, {"KSC_5601", 949},
    {"korean", 949}, {"csKSC56011987", 949}, {"ks_c_5601", 949}, {"ks_c_5601_1987", 949},
    {"cp949", 949}, {"windows-949", 949},
    {"EUC-KR", 51949}, {"csEUCKR", 51949},
    {"ISO-2022-KR", 50225}, {"csISO2022KR", 50225},
    {"Johab", 1361},
    {"IBM437", 437}, {"cp437", 437}, {"437", 437}, {"csPC8CodePage437", 437},
    {"IBM850", 850}, {"cp850", 850}, {"850", 850}, {"csPC850Multilingual", 850},
    {"IBM852", 852}, {"cp852", 852}, {"852", 852}, {"csPCp852", 852},
    {"IBM855", 855}, {"cp855", 855}, {"855", 855}, {"csIBM855", 855},
    {"IBM857", 857}, {"cp857", 857}, {"857", 857}, {"csIBM857", 857},
    {"IBM00858", 858}, {"CCSID00858", 858}, {"CP00858", 858}, {"PC-Multilingual-850+euro", 858},
    {"IBM860", 860}, {"cp860", 860}, {"860", 860}, {"csIBM860", 860},
    {"IBM861", 861}, {"cp861", 861}, {"861", 861}, {"cp-is", 861}, {"csIBM861", 861},
    {"IBM862", 862}, {"cp862", 862}, {"862", 862}, {"csPC862LatinHebrew", 862}, {"DOS-862", 862},
    {"IBM863", 863}, {"cp863", 863}, {"863", 863}, {"csIBM863", 863},
    {"IBM864", 864}, {"cp864", 864}, {"csIBM864", 864},
    {"IBM865", 865}, {"cp865", 865}, {"865", 865}, {"csIBM865", 865},
    {"IBM866", 866}, {"cp866", 866}, {"866", 866}, {"csIBM866", 866},
    {"IBM869", 869}, {"cp869", 869}, {"869", 869}, {"cp-gr", 869}, {"csIBM869", 869},
    {"IBM737", 737}, {"IBM775", 775}, {"cp775", 775}, {"csPC775Baltic", 775},
    {"IBM037", 37}, {"cp037", 37}, {"ebcdic-cp-us", 37}, {"ebcdic-cp-ca", 37}, {"ebcdic-cp-wt", 37},
    {"ebcdic-cp-nl", 37}, {"csIBM037", 37},
    {"IBM500", 500}, {"CP500", 500}, {"ebcdic-cp-be", 500}, {"ebcdic-cp-ch", 500}, {"csIBM500", 500},
    {"IBM870", 870}, {"CP870", 870}, {"ebcdic-cp-roece", 870}, {"ebcdic-cp-yu", 870}, {"csIBM870", 870},
    {"IBM1026", 1026}, {"CP1026", 1026}, {"csIBM1026", 1026},
    {"IBM01047", 1047}, {"IBM1047", 1047}, {"cp1047", 1047},
    {"macintosh", 10000}, {"mac", 10000}, {"csMacintosh", 10000},
    {"x-mac-cyrillic", 10007}, {"x-mac-ce", 10029}, {"x-mac-icelandic", 10079},
    {"x-mac-ukrainian", 10017},
};

// One row of the reverse mapping, from a code page to the spelling given to iconv_open.
struct IconvName {
    uint32_t codePage;
    // Points to a string literal, so it stays valid for the life of the program and callers may
    // keep it.
    const char* name;
};

// Two code pages can share a name: 28598 and 38598, the ISO-8859-8-I aliases, both give
// "ISO-8859-8". Code pages that kCharsets yields but this table lacks, such as 1200, 1201, 12000,
// 12001 and 52936, have no iconv name.
constexpr IconvName kIconvNames[] = {
    {65001, "UTF-8"}, {65000, "UTF-7"}, {20127, "ASCII"},
    {1250, "CP1250"}, {1251, "CP1251"}, {1252, "CP1252"}, {1253, "CP1253"}, {1254, "CP1254"},
    {1255, "CP1255"}, {1256, "CP1256"}, {1257, "CP1257"}, {1258, "CP1258"}, {874, "CP874"},
    {28591, "ISO-8859-1"}, {28592, "ISO-8859-2"}, {28593, "ISO-8859-3"}, {28594, "ISO-8859-4"},
    {28595, "ISO-8859-5"}, {28596, "ISO-8859-6"}, {708, "ASMO-708"}, {28597, "ISO-8859-7"},
    {28598, "ISO-8859-8"}, {38598, "ISO-8859-8"}, {28599, "ISO-8859-9"}, {28603, "ISO-8859-13"},
    {28605, "ISO-8859-15"}, {20866, "KOI8-R"}, {21866, "KOI8-U"}, {932, "CP932"},
    {20932, "EUC-JP"}, {50220, "ISO-2022-JP"}, {936, "CP936"}, {54936, "GB18030"},
    {950, "CP950"}, {949, "CP949"}, {51949, "EUC-KR"}, {50225, "ISO-2022-KR"},
    {1361, "JOHAB"}, {437, "CP437"}, {850, "CP850"}, {852, "CP852"}, {855, "CP855"},
    {857, "CP857"}, {858, "CP858"}, {860, "CP860"}, {861, "CP861"}, {862, "CP862"},
    {863, "CP863"}, {864, "CP864"}, {865, "CP865"}, {866, "CP866"}, {869, "CP869"},
    {737, "CP737"}, {775, "CP775"}, {37, "IBM037"}, {500, "IBM500"}, {870, "CP870"},
    {1026, "IBM1026"}, {1047, "IBM1047"}, {10000, "MACINTOSH"}, {10007, "MAC-CYRILLIC"},
    {10029, "MAC-CENTRALEUROPE"}, {10079, "MAC-IS"}, {10017, "MACUKRAINIAN"},
};

} // namespace

// Returns the code page of the first row whose name SameAsciiNameIgnoringCase matches, or 0;
// "latin1" gives 28591 and "Windows-31J" gives 932.
uint32_t CodePageOfCharset(TextView name)
{
    // Scans in table order, which matters only for a name listed in more than one row.
    for (const CharsetName& c : kCharsets) {
        if (SameAsciiNameIgnoringCase(c.name, name))
            return c.codePage;
    }
    // 0 means the name is not in the table.
    return 0;
}

// The result is nullptr for any code page without a row, 0 included, so an unknown name passed
// through CodePageOfCharset ends as nullptr here.
const char* IconvNameOfCodePage(uint32_t codePage)
{
    for (const IconvName& n : kIconvNames) {
        // Each code page appears in one row only, so the first match is the only match.
        if (n.codePage == codePage)
            return n.name;
    }
    return nullptr;
}

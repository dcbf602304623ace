// Builds a language file of the program from its readable source: UTF-8 text
// in, UTF-16LE with byte-order mark and CR LF line ends out. The source is
// checked on the way, so that a slip in it fails the build instead of showing
// an empty text: every line is blank, a ';' comment, the one section header
// or "<id>=<text>" with a positive decimal id that appears only once and a
// text of at most 259 characters.
//
// Usage: make_language_file <source.txt> <output.lan>

#include "base/Text.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

namespace {

constexpr size_t kMaxTextLength = 259;
constexpr char kSectionHeader[] = "[KB.DIALOG]";

bool Fail(const std::string& source, int line, const std::string& what)
{
    std::fprintf(stderr, "%s:%d: %s\n", source.c_str(), line, what.c_str());
    return false;
}

bool CheckLine(const std::string& source, int number, const std::string& line, bool& inSection, std::set<long>& ids)
{
    if (line.empty() || line.front() == ';')
        return true;
    if (line == kSectionHeader) {
        if (inSection)
            return Fail(source, number, "the section appears twice");
        inSection = true;
        return true;
    }
    if (!inSection)
        return Fail(source, number, "text before the section header");
    const size_t equals = line.find('=');
    const std::string id = line.substr(0, equals);
    if (equals == std::string::npos || id.empty() || id.find_first_not_of("0123456789") != std::string::npos ||
        id.front() == '0')
        return Fail(source, number, "expected <id>=<text>");
    if (!ids.insert(std::stol(id)).second)
        return Fail(source, number, "text " + id + " appears twice");
    const std::string text = line.substr(equals + 1);
    if (text.empty() || text.front() == ' ' || text.back() == ' ')
        return Fail(source, number, "text " + id + " is empty or has blanks at an end");
    if (Utf8ToText(text).size() > kMaxTextLength)
        return Fail(source, number, "text " + id + " is longer than 259 characters");
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_language_file <source.txt> <output.lan>\n");
        return 2;
    }
    const std::string source = argv[1];
    std::ifstream in(source, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read\n", source.c_str());
        return 1;
    }
    const std::string utf8{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const Text text = Utf8ToText(utf8);
    if (TextToUtf8(text) != utf8 || utf8.starts_with("\xEF\xBB\xBF")) {
        std::fprintf(stderr, "%s: not UTF-8 without byte-order mark\n", source.c_str());
        return 1;
    }

    std::istringstream lines(utf8);
    std::string line;
    std::set<long> ids;
    bool inSection = false;
    bool ok = true;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        ok = CheckLine(source, number, line, inSection, ids) && ok;
    }
    if (!ok)
        return 1;

    Text out = u"\uFEFF";
    for (const char16_t c : text) {
        if (c == u'\n' && (out.empty() || out.back() != u'\r'))
            out.push_back(u'\r');
        out.push_back(c);
    }
    const std::filesystem::path output = argv[2];
    std::filesystem::create_directories(output.parent_path());
    std::ofstream file(output, std::ios::binary | std::ios::trunc);
    for (const char16_t c : out) {
        file.put(static_cast<char>(c & 0xFF));
        file.put(static_cast<char>(c >> 8));
    }
    file.close();
    if (!file) {
        std::fprintf(stderr, "%s: cannot write\n", argv[2]);
        return 1;
    }
    return 0;
}

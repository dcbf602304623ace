// Feeds arbitrary bytes to XmlDocument through SetText and LoadFile, walks
// whatever was parsed, edits it and checks that the edited text parses to
// the same elements as the edited index describes.

#include "xml/XmlDocument.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const Text kAttributes[] = {u"a", u"v", u"name", u"encoding", u"k"};

// Every element as name and attribute values, the cursor left where it was
// before the walk began at the top level.
void Walk(XmlDocument& doc, std::vector<Text>& out, int depth = 0)
{
    while (doc.FindElement(u"")) {
        out.push_back(doc.GetTagName());
        for (const Text& a : kAttributes)
            out.push_back(doc.GetAttribute(a));
        if (depth < 200 && doc.EnterElement()) {
            Walk(doc, out, depth + 1);
            doc.LeaveElement();
        }
    }
}

const std::string& FilePath()
{
    static const std::string path = "/tmp/xml_document_fuzzer." + std::to_string(getpid()) + ".xml";
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t mode = data[0];
    ++data;
    --size;
    XmlDocument::SetAnsiCodePage((mode & 0x04) ? 936 : 1252);

    XmlDocument doc;
    if (mode & 0x08)
        doc.SetDocFlags(kXmlIgnoreCase);
    bool wellFormed;
    if (mode & 0x01) {
        Text text(size / 2, u'\0');
        for (size_t i = 0; i < text.size(); ++i)
            text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
        wellFormed = doc.SetText(text);
    } else {
        FILE* f = fopen(FilePath().c_str(), "wb");
        if (!f)
            abort();
        fwrite(data, 1, size, f);
        fclose(f);
        wellFormed = doc.LoadFile(Utf8ToText(FilePath()));
    }

    std::vector<Text> walked;
    Walk(doc, walked);

    // Edit at the top level and one level down, then compare with a fresh
    // parse of the edited text.
    doc.ResetPosition();
    if (doc.FindElement(u"")) {
        doc.SetAttribute(u"v", u"<&>'\"");
        if (doc.EnterElement()) {
            doc.FindElement(u"");
            doc.AddElement(u"added");
            doc.SetAttribute(u"a", u"1");
            doc.LeaveElement();
        }
        doc.SetAttribute(u"name", u"x");
    }
    if (mode & 0x02)
        doc.SaveFile(Utf8ToText(FilePath()));

    if (wellFormed) {
        std::vector<Text> edited;
        doc.ResetPosition();
        Walk(doc, edited);
        XmlDocument again;
        again.SetDocFlags(doc.GetDocFlags());
        if (!again.SetText(doc.GetText()))
            abort();  // an edit broke a well-formed document
        std::vector<Text> reparsed;
        Walk(again, reparsed);
        if (edited != reparsed)
            abort();  // the index lost step with the text
    }
    return 0;
}

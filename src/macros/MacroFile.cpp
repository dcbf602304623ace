/*
 * Turns one stored macro into a small XML document and back. MacroFileText builds the text with an
 * XmlDocument cursor: the macro root, then macroinfo and macroitems as siblings inside it, then
 * one item per step. ExportMacroFile reads the macro and its steps from the ProfileDatabase and
 * saves that text to a path. ImportMacroFile loads a file, has ReadMacroDocument pull out the
 * settings and steps, and stores them as a new macro named after the file's title.
 */
#include "macros/MacroFile.h"

#include "base/Numbers.h"
#include "base/Trace.h"
#include "store/ProfileDatabase.h"
#include "xml/XmlDocument.h"

namespace {

constexpr char16_t kDeclaration[] = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

Text Number(int32_t value)
{
    return IntToText(value);
}

} // namespace

Text MacroFileText(const MacroInfo& info, const std::vector<MacroRecord>& records)
{
    // SetText with only the declaration starts a document with no elements; the AddElement and
    // EnterElement calls below build on it in order.
    XmlDocument doc;
    doc.SetText(kDeclaration);
    doc.AddElement(u"macro");
    doc.EnterElement();
    // macroinfo is added without entering it, so macroitems, added next, becomes its sibling and
    // not its child.
    doc.AddElement(u"macroinfo");
    doc.SetAttribute(u"name", info.name);
    doc.SetAttribute(u"times", Number(info.play_times));
    doc.SetAttribute(u"type", Number(info.delay_type));
    doc.SetAttribute(u"delaytime", Number(info.delay_time));
    doc.AddElement(u"macroitems");
    doc.EnterElement();
    // After the EnterElement above, each item is added inside macroitems, in the order of records.
    for (const MacroRecord& r : records) {
        doc.AddElement(u"item");
        doc.SetAttribute(u"desc", r.desc);
        doc.SetAttribute(u"type", Number(r.type));
        doc.SetAttribute(u"value", Number(r.value));
        doc.SetAttribute(u"delay_time", Number(r.delay_time));
    }
    return doc.GetText();
}

bool ExportMacroFile(ProfileDatabase& db, int32_t macroId, TextView path)
{
    MacroInfo info;
    if (!db.GetMacro(macroId, info))
        return false;
    std::vector<MacroRecord> records;
    db.ListMacroRecords(macroId, records);
    // The text is parsed into a second document only so that SaveFile can write it.
    XmlDocument doc;
    doc.SetText(MacroFileText(info, records));
    if (!doc.SaveFile(path)) {
        Trace("macros", "cannot write the macro file %s", TextToUtf8(path).c_str());
        return false;
    }
    return true;
}

bool ReadMacroDocument(XmlDocument& doc, MacroFileContent& content)
{
    content = MacroFileContent{};
    // The search starts again from the top, so a document already walked by other code still reads
    // from its root.
    doc.ResetPosition();
    if (!doc.FindElement(u"macro"))
        return false;
    doc.EnterElement();
    // A missing macroinfo reads as empty attributes: every setting 0.
    const bool hasInfo = doc.FindElement(u"macroinfo");
    content.info.play_times = hasInfo ? DecimalToInt(doc.GetAttribute(u"times")) : 0;
    content.info.delay_type = hasInfo ? DecimalToInt(doc.GetAttribute(u"type")) : 0;
    content.info.delay_time = hasInfo ? DecimalToInt(doc.GetAttribute(u"delaytime")) : 0;
    content.info.link_count = 0;
    // Without macroitems, or when it cannot be entered, the macro reads with no steps and the call
    // still succeeds.
    if (doc.FindElement(u"macroitems") && doc.EnterElement()) {
        int32_t index = 0;
        while (doc.FindElement(u"item")) {
            MacroRecord r;
            // record_index counts from 0 in file order; the file's own order is all that sets it.
            r.record_index = index++;
            r.desc = doc.GetAttribute(u"desc");
            r.type = DecimalToInt(doc.GetAttribute(u"type"));
            r.value = DecimalToInt(doc.GetAttribute(u"value"));
            r.delay_time = DecimalToInt(doc.GetAttribute(u"delay_time"));
            content.records.push_back(std::move(r));
        }
        doc.LeaveElement();
    }
    return true;
}

int32_t ImportMacroFile(ProfileDatabase& db, TextView path, TextView fileTitle)
{
    XmlDocument doc;
    if (!doc.LoadFile(path)) {
        Trace("macros", "cannot read the macro file %s", TextToUtf8(path).c_str());
        return 0;
    }
    MacroFileContent content;
    if (!ReadMacroDocument(doc, content)) {
        Trace("macros", "%s is no macro file", TextToUtf8(path).c_str());
        return 0;
    }
    content.info.name = NameFromFileTitle(fileTitle);
    const int32_t id = db.AddMacroFull(content.info);
    // Any id of 0 or below counts as a failed store; no steps are written then.
    if (id <= 0)
        return 0;
    for (MacroRecord& r : content.records)
        r.macro_id = id;
    // One transaction for all steps: a long file is stored at once, and the
    // steps appear together.
    if (!content.records.empty())
        db.AddMacroRecords(content.records);
    return id;
}

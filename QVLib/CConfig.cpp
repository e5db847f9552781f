/*
 * Keeps settings in a vector and moves them to and from an INI or XML file, with Load and Save
 * choosing the form by m_Type. The vector's order is the order of writing, while look-ups by name
 * go through an index of positions that Find builds on demand. That index holds views into the
 * name strings of m_Values, so code that adds, removes or renames settings must call NamesChanged
 * before the next Find. A plain Load fills existing settings only, so they have to be added first;
 * an import replaces the list.
 */
#include "QVLib/CConfig.h"

#include "QVLib/CXmlDocument.h"
#include "QVLib/CXmlNode.h"
#include "QVLib/Files.h"
#include "QVLib/IniFile.h"

#include <cwchar>
#include <cwctype>

namespace qv {

CConfig::CConfig(const qvstring& baseName) : m_FileName(baseName + qvT(".cfg")), m_BaseName(baseName) {}

// The given value becomes the default; the current value stays empty, so GetValue gives an empty
// variant until Reset, Load or SetValue. NamesChanged is needed because push_back may move the
// strings that the index views.
void CConfig::AddValue(const qvstring& name, const CVariant& value)
{
    m_Values.push_back(SConfigValue{name, CVariant(), value});
    NamesChanged();
}

// FNV-1a over whole lower-cased characters instead of bytes. Names that TNameEqual takes as equal
// must hash alike: "Width" and "WIDTH" both hash as "width".
size_t CConfig::TNameHash::operator()(std::wstring_view name) const
{
    uint64_t h = 14695981039346656037ull;
    for (const wchar_t c : name) {
        // Only letters change by towlower: the other ASCII characters are hashed as they stand.
        const bool plain = c < 0x80 && !(c >= L'A' && c <= L'Z');
        const wint_t lower = plain ? static_cast<wint_t>(c) : std::towlower(static_cast<wint_t>(c));
        h = (h ^ static_cast<uint32_t>(lower)) * 1099511628211ull;
    }
    return static_cast<size_t>(h);
}

// Different lengths settle the answer at once, and identical text skips the slower wcscasecmp.
// That call takes no length, so a view cut from the middle of a string would be read past its end.
bool CConfig::TNameEqual::operator()(std::wstring_view a, std::wstring_view b) const
{
    // Both views end at a zero of their strings (see Find).
    return a.size() == b.size() && (a == b || ::wcscasecmp(a.data(), b.data()) == 0);
}

const SConfigValue* CConfig::Find(const qvstring& name) const
{
    if (!m_Index.valid) {
        m_Index.entries.clear();
        m_Index.entries.reserve(m_Values.size());
        // Going upwards makes the first of several equal names win: with "Size" at 1 and "size" at
        // 4, both spellings find position 1.
        for (size_t i = 0; i < m_Values.size(); ++i)
            m_Index.entries.emplace(std::wstring_view(m_Values[i].name.c_str()), i); // the first one stays
        m_Index.valid = true;
    }
    const auto it = m_Index.entries.find(std::wstring_view(name.c_str()));
    // The pointer leads into m_Values, so it lasts only until the vector grows or is cleared.
    return it == m_Index.entries.end() ? nullptr : &m_Values[it->second];
}

void CConfig::Reset()
{
    for (SConfigValue& v : m_Values)
        v.value = v.defaultValue;
}

CVariant CConfig::GetValue(const qvstring& name) const
{
    const SConfigValue* v = Find(name);
    return v ? v->value : CVariant();
}

void CConfig::SetValue(const qvstring& name, const CVariant& value)
{
    // The distance of the found element from the start of the vector gives its position for
    // writing. Names and order stay, so the index remains valid.
    if (const SConfigValue* v = Find(name))
        m_Values[static_cast<size_t>(v - m_Values.data())].value = value;
}

void CConfig::RemoveAllValues()
{
    m_Values.clear();
    NamesChanged();
}

void CConfig::SetFileName(const qvstring& name) { m_FileName = name; }

void CConfig::SetFileName()
{
    if (m_Type == CT_INI)
        SetFileName(m_BaseName + qvT(".ini"));
    else if (m_Type == CT_XML)
        SetFileName(m_BaseName + qvT(".xml"));
}

// For the two known types this replaces any file name set before, so a name of the caller's own
// must be set after SetType.
void CConfig::SetType(EConfigType type, ECharEncoding encoding)
{
    m_Type = type;
    m_Encoding = encoding;
    SetFileName();
}

void CConfig::Load(bool import)
{
    if (m_Type == CT_INI)
        LoadIni(import);
    else if (m_Type == CT_XML)
        LoadXml(import);
}

void CConfig::LoadIni(bool import)
{
    CIniFile ini(5, 20);
    bool loaded = true;
    // Only a CFileException counts as a file that did not load; another exception leaves the
    // function before m_Values is touched.
    try {
        ini.Load(m_FileName, m_Encoding, true);
    } catch (const CFileException&) {
        loaded = false;
    }
    // An import from a file that did not load ends with an empty list, whereas LoadXml keeps the
    // settings when there is no root.
    if (import) {
        if (loaded)
            ini.ImportValues(m_Values);
        else
            m_Values.clear();
        NamesChanged();
        return;
    }
    // Reset comes before the test of loaded, so that a missing file still leaves each value at its
    // default and ReadValue starts from a variant holding that default.
    Reset();
    if (!loaded)
        return;
    for (SConfigValue& v : m_Values)
        ini.ReadValue(v.name, m_BaseName, v.value, true);
}

void CConfig::LoadXml(bool import)
{
    CXmlDocument document;
    try {
        document.Load(m_FileName, m_Encoding);
    } catch (const CFileException&) {
    }
    const CXmlNode* root = document.GetRootNode();
    if (!root)
        return;
    if (import) {
        m_Values.clear();
        for (unsigned int i = 0; i < root->GetChildCount(); ++i) {
            const CXmlNode* child = root->GetChild(i);
            m_Values.push_back(SConfigValue{child->GetName(), CVariant(), CVariant(child->GetValue())});
        }
        NamesChanged();
        return;
    }
    for (SConfigValue& v : m_Values) {
        // The text is converted to the type of the default, not of the current value. A setting
        // without a child keeps the value it had, as no Reset is done here.
        if (const CXmlNode* child = root->GetChild(v.name))
            v.value = CVariant(child->GetValue(), v.defaultValue.GetType());
    }
}

void CConfig::Save()
{
    // CE_DETECT names no encoding to write in, so ANSI takes its place. m_Encoding is unchanged,
    // and the next Load detects again.
    const ECharEncoding encoding = m_Encoding == CE_DETECT ? CE_ANSI : m_Encoding;
    if (m_Type == CT_INI)
        SaveIni(encoding);
    else if (m_Type == CT_XML)
        SaveXml(encoding);
}

void CConfig::SaveIni(ECharEncoding encoding)
{
    CIniFile ini(5, 20);
    ini.WriteSection(m_BaseName);
    for (const SConfigValue& v : m_Values)
        ini.WriteValue(v.name, v.value.GetType() == 0 ? v.defaultValue : v.value);

    // Every setting must read back with the reader Load uses for it, so the
    // store never writes a file that its own Load refuses.
    CIniFile check(5, 20);
    check.SetBuffer(ini.GetOutput());
    check.Parse();
    for (const SConfigValue& v : m_Values) {
        // The probe starts as the default, the same variant LoadIni hands to ReadValue after its
        // Reset. The value read is dropped; only an exception matters.
        CVariant probe = v.defaultValue;
        try {
            check.ReadValue(v.name, m_BaseName, probe, true);
        } catch (const CException& e) {
            throw CException(qvT("Setting cannot be saved: ") + v.name + qvT(" (") + e.GetShortMessage() + qvT(")"),
                             __LINE__, qvT("Config"), qvT("Save"), true);
        }
    }
    ini.Save(m_FileName, encoding, true);
}

void CConfig::SaveXml(ECharEncoding encoding)
{
    CXmlDocument document;
    CXmlNode* root = document.CreateNode(m_BaseName, qvstring());
    document.SetRootNode(root);
    for (const SConfigValue& v : m_Values) {
        const CVariant& value = v.value.GetType() == 0 ? v.defaultValue : v.value;
        root->AddChild(document.CreateNode(v.name, value.ConvertToString()));
    }
    document.Save(m_FileName, encoding);
}

} // namespace qv

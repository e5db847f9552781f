#pragma once

// A list of named, typed settings with defaults, kept in one file: one INI
// section or one XML element with a child element per setting, both named
// after the base name. The owner adds each setting with its default, then
// loads; Save writes every current value. Lookups by name ignore case and the
// first match wins.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "QVLib/CVariant.h"
#include "QVLib/TViewIndex.h"
#include "QVLib/TextEncoding.h"
#include "QVLib/qvstring.h"

namespace qv {

enum EConfigType : int32_t {
    CT_INI = 0,
    CT_XML = 1,
};

struct SConfigValue {
    qvstring name;
    CVariant value;        // empty until Reset or Load
    CVariant defaultValue; // its type fixes how the setting is read
};

class CConfig {
public:
    explicit CConfig(const qvstring& baseName);
    virtual ~CConfig() = default;

    // Reads the file over the current values (after a Reset in the INI form).
    // A file that cannot be opened is no error: the values stay as they are
    // (the defaults, in the INI form). With import every entry of the file
    // replaces the settings, its raw text as the default.
    virtual void Load(bool import);
    // Writes every current value (the default for one never set). Throws,
    // writing nothing, when a value would not read back.
    virtual void Save();
    virtual void Reset();
    virtual void AddValue(const qvstring& name, const CVariant& value);
    // The current value; an empty variant for an unknown name.
    virtual CVariant GetValue(const qvstring& name) const;
    // Changes the first setting of that name; an unknown name adds nothing.
    virtual void SetValue(const qvstring& name, const CVariant& value);
    virtual void RemoveAllValues();
    virtual void SetFileName(const qvstring& name);
    // Stores both and names the file after the type.
    virtual void SetType(EConfigType type, ECharEncoding encoding);
    // The base name with ".ini" or ".xml" by the type; other types change nothing.
    void SetFileName();

    EConfigType GetType() const { return m_Type; }
    ECharEncoding GetEncoding() const { return m_Encoding; }
    const qvstring& GetFileName() const { return m_FileName; }
    const qvstring& GetBaseName() const { return m_BaseName; }
    const std::vector<SConfigValue>& GetValues() const { return m_Values; }

protected:
    void LoadIni(bool import);
    void LoadXml(bool import);
    void SaveIni(ECharEncoding encoding);
    void SaveXml(ECharEncoding encoding);

    EConfigType m_Type = CT_INI;
    ECharEncoding m_Encoding = CE_DETECT;
    qvstring m_FileName;
    qvstring m_BaseName;
    std::vector<SConfigValue> m_Values;

    // Where the first setting of each name is, made again at the first look-up after
    // m_Values changed its names or order: whoever does that calls NamesChanged().
    void NamesChanged() { m_Index.valid = false; }

private:
    // The names are hashed and compared without regard to case, as equals() compares them
    // (each up to its first zero).
    struct TNameHash {
        size_t operator()(std::wstring_view name) const;
    };
    struct TNameEqual {
        bool operator()(std::wstring_view a, std::wstring_view b) const;
    };
    typedef TViewIndex<size_t, TNameHash, TNameEqual> TNameIndex;

    // The first setting of that name, or null.
    const SConfigValue* Find(const qvstring& name) const;

    mutable TNameIndex m_Index;
};

} // namespace qv

/*
 * Adds to a monster what a non-player character needs: a name, a script, a stock of items, trade
 * data and focus values. The script object is chosen at construction, by the script host if one is
 * set, and the other methods use it without a null check. Copying clones it, and a default script
 * can be written to disk from the type name. Serialize and Deserialize must handle the same fields
 * in the same order, starting with the base monster.
 */
#include "creatures/CNpc.h"

#include "QVLib/CException.h"
#include "QVLib/Files.h"
#include "QVLib/SafeFileWrite.h"
#include "QVLib/qvstring.h"
#include "creatures/RawBlock.h"
#include "creatures/StoredCount.h"
#include "game/base/CKestruneConfig.h"
#include "game/base/KestruneDefs.h"
#include "world/BareName.h"
#include "world/CGameContext.h"

#include <string>

namespace {

const wchar_t* const kSource = L"CNpc.cpp";

// Repeats the greeting once for each configured language, separated by bars: two languages give
// "Hi there.|Hi there.". Without a configuration the text is empty.
std::wstring DefaultScriptText()
{
    std::wstring greeting;
    const CGameContext* context = GameContext();
    if (context && context->m_pConfig) {
        const std::vector<std::wstring>& langs = context->m_pConfig->GetLangs();
        for (size_t i = 0; i < langs.size(); ++i) {
            if (i)
                greeting += L'|';
            greeting += L"Hi there.";
        }
    }
    return L"default action hello { text = \"" + greeting + L"\" }";
}

} // namespace

// Has to be set before NPCs are constructed, because an existing NPC keeps the kind of script it
// was given then.
const INpcScriptHost* CNpc::s_pScriptHost = nullptr;

std::unique_ptr<CScriptBase> CNpc::NewScript()
{
    if (s_pScriptHost)
        return s_pScriptHost->NewScript();
    return std::make_unique<CScriptBase>(std::wstring());
}

CNpc::CNpc() : m_Script(NewScript())
{
    m_Reserved0 = 0;
}

CNpc::CNpc(const std::wstring& name, const std::wstring& scriptFile, unsigned short type, unsigned short x,
           unsigned short y, EMonActivity activity)
    : CNpc()
{
    m_Name = name;
    m_ScriptFile = scriptFile;
    Create(type, x, y);
    // Clear resets the index, so the index must be assigned after it. The name and the script file
    // set above are not touched by it.
    CNpc::Clear();
    m_MaxFocus = DefaultFocus;
    m_Focus = DefaultFocus;
    m_Reserved0 = 0;
    m_Activity = activity;
    m_NpcIndex = UnlistedIndex;
}

CNpc& CNpc::operator=(const CNpc& other)
{
    if (this == &other)
        return *this;
    // The script keeps its class: a dialog script stays one in the copy.
    std::unique_ptr<CScriptBase> script = other.m_Script->Clone();
    // Script and stock are copied into locals first, so if one of these copies throws, this NPC is
    // still unchanged.
    std::vector<CItem> stock = other.m_Stock;
    CMonster::operator=(other);
    m_Name = other.m_Name;
    m_ScriptFile = other.m_ScriptFile;
    m_HomeLocFile = other.m_HomeLocFile;
    m_NpcIndex = other.m_NpcIndex;
    m_MaxFocus = other.m_MaxFocus;
    m_Focus = other.m_Focus;
    m_Reserved = other.m_Reserved;
    m_Script = std::move(script);
    m_Stock = std::move(stock);
    m_TradeInfo = other.m_TradeInfo;
    return *this;
}

// The name, the script file and the script object stay as they are.
void CNpc::Clear()
{
    m_TradeInfo.Clear();
    m_Stock.clear();
    m_HomeLocFile.clear();
    m_MaxFocus = DefaultFocus;
    m_Focus = DefaultFocus;
    m_NpcIndex = ClearedIndex;
}

// Builds the name from the monster type, not from m_Name. Unknown types and other grammar cases
// give an empty string.
std::wstring CNpc::GetStatName(EGrammarCase grammarCase, bool) const
{
    const TMonsterInfo* info = GetTypeInfo();
    if (!info)
        return std::wstring();
    switch (grammarCase) {
    case CASE_NA:
    case CASE_M: return qv::up_first(info->name);
    case CASE_B: return qv::up_first(info->nameb);
    default: return std::wstring();
    }
}

// An empty file name is replaced by the type name plus ".k". m_ScriptFile is set last, so an
// exception on the way leaves the old name in place.
void CNpc::GenerateDefaultScript(const std::wstring& file)
{
    std::wstring name = file;
    if (qv::is_string_empty(file.c_str())) {
        const std::wstring stem = GetStatName(CASE_NA, false);
        if (qv::is_string_empty(stem.c_str()))
            throw qv::CException(L"An NPC without a monster type name has no default script name.", __LINE__, kSource,
                                 L"GenerateDefaultScript", true);
        name = stem + L".k";
    }
    // Names built from the type are checked as well, since the name is appended to the script
    // folder as it stands.
    if (!IsBareName(name))
        throw qv::CException(L"Invalid NPC script file name: " + name, __LINE__, kSource, L"GenerateDefaultScript",
                             true);
    const std::wstring path = std::wstring(Dir_Scripts) + name;
    std::string bytes;
    qv::UTF8Encode(DefaultScriptText().c_str(), bytes);
    qv::WriteNewFile(path, bytes, kSource, L"GenerateDefaultScript");
    m_ScriptFile = name;
}

void CNpc::Serialize()
{
    CMonster::Serialize();
    m_Script->Serialize();
    const uint32_t count = static_cast<uint32_t>(m_Stock.size());
    // Room for the 4-byte count and the items is reserved in one go.
    Reserve(4 + CItem::StoredSize * count);
    SerializeAddress(&count, 4);
    for (CItem& item : m_Stock)
        item.Serialize();
    SerializeString(m_Name, qv::CE_UTF16);
    SerializeString(m_ScriptFile, qv::CE_UTF16);
    SerializeString(m_HomeLocFile, qv::CE_UTF16);
    unsigned char block[RawBlockSize];
    CRawBlockWriter out(block);
    out.Put(m_NpcIndex);
    out.Put(m_MaxFocus);
    out.Put(m_Focus);
    // These two bytes carry no field, and Deserialize does not read them either.
    out.Skip(2);
    SerializeAddress(block, RawBlockSize);
}

void CNpc::Deserialize()
{
    CMonster::Deserialize();
    // Empties the old script before the stored one is read into the same object, whose class stays
    // as chosen at construction.
    m_Script->Clear();
    m_Script->Deserialize();
    const uint32_t count = CStoredCount::Read(*this, CItem::StoredSize);
    m_Stock.resize(count);
    for (CItem& item : m_Stock)
        item.Deserialize();
    DeserializeString(m_Name, qv::CE_UTF16);
    DeserializeString(m_ScriptFile, qv::CE_UTF16);
    DeserializeString(m_HomeLocFile, qv::CE_UTF16);
    // If too few bytes are left for the block, the index and both focus values keep what they held
    // and the short read is marked.
    if (GetBytesLeft() >= RawBlockSize) {
        unsigned char block[RawBlockSize];
        DeserializeAddress(block, RawBlockSize);
        CRawBlockReader in(block);
        in.Get(m_NpcIndex);
        in.Get(m_MaxFocus);
        in.Get(m_Focus);
    } else {
        MarkShortRead();
    }
}

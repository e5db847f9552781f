// The texts of CItem: names in a grammatical case and count, descriptions, script queries.

#include "items/CItem.h"

#include "QVLib/CVariant.h"
#include "QVLib/qvstring.h"
#include "game/base/CKestruneConfig.h"
#include "game/base/CStringResource.h"
#include "game/base/CheckedFormat.h"
#include "script/TQuestItem.h"
#include "world/CGameContext.h"
#include "world/GameStruct.h"

namespace {

const wchar_t* const NameError = L"GetStatName error";
// Built-in formats for the string-file texts that do not fit their arguments.
const wchar_t* const WeightFormat = L"Weight: %u";
const uint16_t NpcFamily = 255;

CStringResource& Strings()
{
    // The string table of the context comes first; without one the shared table serves, so callers
    // always get a reference.
    CGameContext* context = GameContext();
    return context && context->m_pStrings ? *context->m_pStrings : CStringResource::Game();
}

// For a count other than 1: true for the plural form that follows up to 4 (namem, 0 included),
// false for the one that follows 5 and more (namemd). Item names keep this fixed rule whatever
// the language's own plural rule says of 22 or 112.
bool UsesFewForm(uint32_t n)
{
    return n <= 4;
}

// Only English has an article; the item table fills "indefinite" for it alone.
bool LanguageHasArticles()
{
    // A missing context or configuration counts as a language without articles.
    CGameContext* context = GameContext();
    return context && context->m_pConfig &&
           qv::equals(context->m_pConfig->GetValue(L"lang").ConvertToString(), L"en", false);
}

bool StartsWithLineBreak(const std::wstring& text)
{
    return !text.empty() && (text[0] == L'\n' || text[0] == L'\r');
}

// Appends one labelled value of the long description on a line of its own.
void AppendLine(std::wstring& text, const std::wstring& part)
{
    // A string-file text may bring its own break at the front, and the long form leaves one after
    // a bare name; adding another in either case would give an empty line.
    if (!text.empty() && text.back() != L'\n' && !StartsWithLineBreak(part))
        text += L'\n';
    text += part;
}

} // namespace

// Works from the corpse or the item record and builds either a singular name or the count with a
// plural form. The grammatical case changes only the singular name of an item that is not a
// corpse; capitalise and article have no effect on plurals.
std::wstring CItem::GetStatName(EGrammarCase grammarCase, bool capitalise, bool singular, bool article) const
{
    if (grammarCase != CASE_NA && grammarCase != CASE_M && grammarCase != CASE_B)
        return NameError;
    const TItemInfo* info = TypeInfo();
    const TMonsterInfo* monster = CorpseInfo();
    // Without a game context both records are null, so this also answers for an item named before
    // the tables exist.
    if (!info && !monster)
        return NameError;

    std::wstring monsterName;
    if (monster) {
        monsterName = monster->named;
        // Raises only the monster's own name, inside the phrase: "corpse of Bob", not "Corpse of
        // bob".
        if (monster->family == NpcFamily)
            monsterName = qv::up_first(monsterName);
    }
    // Forcing the singular also drops the number: a stack of 12 is then named like one piece.
    if (m_Count == 1 || singular) {
        std::wstring prefix;
        if (article) {
            if (monster && LanguageHasArticles())
                prefix = L"a ";
            else if (info && !info->indefinite.empty())
                prefix = info->indefinite + L" ";
        }
        std::wstring form;
        if (monster)
            form = CheckedStrf(Strings().GetString(L"STR_OTHER_CORPSEOF"), L"corpse of %s", monsterName);
        else
            form = grammarCase == CASE_B ? info->nameb : info->name;
        // Raised before the article goes in front, so with both asked for a corpse reads "a Corpse
        // of rat".
        if (capitalise)
            form = qv::up_first(form);
        return prefix + form;
    }
    // A count of 0 comes here too, so an emptied item reads "0 " and the first plural form unless
    // the singular is forced.
    const bool few = UsesFewForm(m_Count);
    std::wstring form;
    if (monster)
        form = CheckedStrf(Strings().GetString(few ? L"STR_OTHER_CORPSESOF" : L"STR_OTHER_CORPSESOF_PL_D"), L"corpses of %s",
                           monsterName);
    else
        form = few ? info->namem : info->namemd;
    return qv::strf(L"%lu ", static_cast<unsigned long>(m_Count)) + form;
}

// The name carries the item's real count. Damage, armour and durability are left out when their
// deciding value is 0, while the weight is always given.
void CItem::GetStatDesc(std::wstring& text, bool shortForm) const
{
    text = GetStatName(CASE_NA, true, false, false);
    // The break comes before the material and poison notes, so in the long form these stand on the
    // second line and the values follow below.
    if (!shortForm)
        text += L'\n';

    if (!IsCorpse()) {
        CGameContext* context = GameContext();
        const TItemInfo* made = nullptr;
        // m_Extra is tried as a row of the item table; past the end made stays null. An m_Extra of
        // 0 is a row like the others and gives the name of row 0.
        if (context && m_Extra < context->m_Info.items.size())
            made = &context->m_Info.items[m_Extra];
        const TMatInfo* material = MatInfo(m_Material);
        const std::wstring materialName = material ? material->name : std::wstring();
        // A cast without material fails all three tests and gets no brackets. A mould shows its
        // material only when m_Extra leads to no row.
        if (m_Type == Cast && m_Material != MAT_NONE) {
            text += made ? qv::strf(L" [%s, %s]", made->name, materialName) : qv::strf(L" [%s]", materialName);
        } else if (m_Type == Mould) {
            text += qv::strf(L" [%s]", made ? made->name : materialName);
        } else if (m_Material != MAT_NONE) {
            text += qv::strf(L" [%s]", materialName);
        }
    }
    if (m_Flags & FLG_POISONED)
        text += L" " + Strings().GetString(L"STR_OTHER_ITEM_POISONED");

    const unsigned full = GetMaxDurability();
    if (shortForm) {
        if (m_Dmg2)
            text += qv::strf(L" (%lu-%lu)", static_cast<unsigned long>(m_Dmg1), static_cast<unsigned long>(m_Dmg2));
        if (m_AC)
            text += qv::strf(L", AC %lu", static_cast<unsigned long>(m_AC));
        if (full)
            text += qv::strf(L", %lu/%lu", static_cast<unsigned long>(m_Durability), static_cast<unsigned long>(full));
        text += L", ";
        text += CheckedStrf(Strings().GetString(L"STR_OTHER_ITEM_WEIGHT"), WeightFormat, static_cast<unsigned>(m_Weight));
        return;
    }
    CStringResource& strings = Strings();
    if (m_Dmg2)
        AppendLine(text, CheckedStrf(strings.GetString(L"STR_OTHER_ITEM_DMG"), L"Damage: %u-%u",
                                     static_cast<unsigned>(m_Dmg1), static_cast<unsigned>(m_Dmg2)));
    if (m_AC)
        AppendLine(text, CheckedStrf(strings.GetString(L"STR_OTHER_ITEM_AC"), L"Armour: %u", static_cast<unsigned>(m_AC)));
    if (full)
        AppendLine(text, CheckedStrf(strings.GetString(L"STR_OTHER_ITEM_DUR"), L"Durability: %u/%u",
                                     static_cast<unsigned>(m_Durability), full));
    AppendLine(text, CheckedStrf(strings.GetString(L"STR_OTHER_ITEM_WEIGHT"), WeightFormat, static_cast<unsigned>(m_Weight)));
}

bool CItem::Matches(const TQuestItem& query) const
{
    // A corpse is matched by its monster's name, anything else by its type number; both must then
    // pass the query's durability condition.
    if (query.IsCorpse()) {
        CGameContext* context = GameContext();
        if (!IsCorpse() || !context)
            return false;
        // The name in the query is in the script's language, so when that differs from the game's
        // the names must come from the script's own table.
        const std::vector<TMonsterInfo>& monsters =
            context->m_bScriptLangDiffers ? context->m_ScriptInfo.monsters : context->m_Info.monsters;
        // Type 50003 gives row 3. Only corpses get this far, so the subtraction cannot go below 0.
        const size_t index = static_cast<size_t>(m_Type - CorpseBase);
        if (index >= monsters.size() || !qv::equals(query.m_ItemName, monsters[index].name, false))
            return false;
    } else if (m_Type != query.m_Type) {
        return false;
    }
    return query.AcceptsDurability(m_Durability, GetMaxDurability());
}

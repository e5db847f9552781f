/*
 * Exercises the state list on four separate lists, so that a failure in one scenario does not
 * disturb the next. The first list is carried through adding, stacking, refusing, shortening and
 * removing, and its steps depend on each other's turn counts. The others cover deletion by type,
 * removal with the largest count, and the timer together with entries told apart by their
 * parameter.
 */
#include "creatures/CModuleTestState.h"

#include "creatures/CState.h"

#include <memory>

void CModuleTestState::Run()
{
    auto pState1 = std::make_unique<CState>();
    bool ret = pState1->Add(ST_BLEEDING, 5, false, 0);
    DoTest(ret == true, "ret == true", __FILE__, __LINE__);
    DoTest(pState1->GetStateCount() == 1, "pState1->GetStateCount() == 1", __FILE__, __LINE__);
    ret = pState1->Add(ST_BURNING, 5, false, 0);
    DoTest(ret == true, "ret == true", __FILE__, __LINE__);
    DoTest(pState1->GetStateCount() == 2, "pState1->GetStateCount() == 2", __FILE__, __LINE__);
    DoTest(pState1->IsState(ST_BLEEDING) == true, "pState1->IsState (ST_BLEEDING) == true", __FILE__, __LINE__);

    // Stacking extends the existing entry instead of adding another: 5 + 2 = 7 turns, and the
    // count stays 2.
    ret = pState1->Add(ST_BLEEDING, 2, true, 0);
    DoTest(ret == true, "ret == true", __FILE__, __LINE__);
    DoTest(pState1->GetStateCount() == 2, "pState1->GetStateCount() == 2", __FILE__, __LINE__);
    TStateInfo* pStateInfo = nullptr;
    // The index is used again by both Remove calls below; it still fits because no entry leaves
    // the list in between.
    const uint16_t index = pState1->Find(ST_BLEEDING, &pStateInfo);
    DoTest(index != NOSTATE, "index != NOSTATE", __FILE__, __LINE__);
    DoTest(pStateInfo != nullptr, "pStateInfo != null", __FILE__, __LINE__);
    if (pStateInfo) {
        DoTest(pStateInfo->Type == ST_BLEEDING, "pStateInfo->Type == ST_BLEEDING", __FILE__, __LINE__);
        DoTest(pStateInfo->Turns == 7, "pStateInfo->Turns == 7", __FILE__, __LINE__);
    }

    // Without stacking a second entry of the type is refused, even with more turns than the 7
    // left. That the 7 stayed untouched shows below, where removing 5 leaves 2.
    ret = pState1->Add(ST_BLEEDING, 10, false, 0);
    DoTest(ret == false, "ret == false", __FILE__, __LINE__);
    DoTest(pState1->GetStateCount() == 2, "pState1->GetStateCount() == 2", __FILE__, __LINE__);

    // Remove returns true only when the entry itself disappears; a mere shortening answers false.
    ret = pState1->Remove(index, 5);
    DoTest(ret == false, "ret == false", __FILE__, __LINE__);
    pStateInfo = nullptr;
    pState1->Find(ST_BLEEDING, &pStateInfo);
    if (pStateInfo)
        DoTest(pStateInfo->Turns == 2, "pStateInfo->Turns == 2", __FILE__, __LINE__);
    // Taking 10 from the remaining 2 must end the entry rather than wrap around.
    ret = pState1->Remove(index, 10);
    DoTest(ret == true, "ret == true", __FILE__, __LINE__);
    DoTest(pState1->IsState(ST_BLEEDING) == false, "pState1->IsState (ST_BLEEDING) == false", __FILE__, __LINE__);
    DoTest(pState1->GetStateCount() == 1, "pState1->GetStateCount() == 1", __FILE__, __LINE__);

    auto pState2 = std::make_unique<CState>();
    pState2->Add(ST_BLEEDING, 1, false, 0);
    // Placed between two others, so the deletion also shows that both neighbours survive.
    pState2->Add(ST_BLOATED, 1, false, 0);
    pState2->Add(ST_BURNING, 1, false, 0);
    ret = pState2->DeleteMatching(ST_BLOATED);
    DoTest(ret == true, "ret == true", __FILE__, __LINE__);
    DoTest(pState2->GetStateCount() == 2, "pState2->GetStateCount() == 2", __FILE__, __LINE__);
    DoTest(pState2->IsState(ST_BLEEDING) == true, "pState2->IsState(ST_BLEEDING) == true", __FILE__, __LINE__);
    DoTest(pState2->IsState(ST_BLOATED) == false, "pState2->IsState(ST_BLOATED) == false", __FILE__, __LINE__);
    DoTest(pState2->IsState(ST_BURNING) == true, "pState2->IsState(ST_BURNING) == true", __FILE__, __LINE__);

    auto pState3 = std::make_unique<CState>();
    pState3->Add(ST_BLEEDING, 1, false, 0);
    ret = pState3->Remove(pState3->Find(ST_BLEEDING), 0xFFFF);
    DoTest(ret == true, "ret == true", __FILE__, __LINE__);
    DoTest(pState3->GetStateCount() == 0, "pState3->GetStateCount() == 0", __FILE__, __LINE__);

    auto pState4 = std::make_unique<CState>();
    pState4->Add(ST_BLEEDING, 3, false, 0);
    pState4->Add(ST_SPELL_COOLDOWN, 3, false, 2);
    // The parameter differs (0 against 2), so this is an entry of its own although stacking is
    // off.
    pState4->Add(ST_SPELL_COOLDOWN, 1, false, 0);
    DoTest(pState4->GetStateCount() == 3, "pState4->GetStateCount() == 3", __FILE__, __LINE__);
    // One turn passes: 3, 3 and 1 become 2, 2 and 0, and the entry at 0 is dropped. FindEx then
    // finds the cooldown with parameter 2 but no longer the one with 0.
    pState4->Timer(1);
    DoTest(pState4->GetStateCount() == 2, "pState4->GetStateCount() == 2", __FILE__, __LINE__);
    uint16_t found = pState4->FindEx(ST_SPELL_COOLDOWN, 2);
    DoTest(found != NOSTATE, "index != NOSTATE", __FILE__, __LINE__);
    found = pState4->FindEx(ST_SPELL_COOLDOWN, 0);
    DoTest(found == NOSTATE, "index == NOSTATE", __FILE__, __LINE__);
}

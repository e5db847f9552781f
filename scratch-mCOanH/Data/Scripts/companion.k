// The talk with a companion that travels with the hero: the wayfarer who joined him, the reeve's
// hound or any other creature at his side, so no text names or describes the one who listens.
// Every text holds its Polish part first and its English part second, as "all_available_langs"
// lists them.

default
action orders {
  text = "Twoj towarzysz czeka na znak.|Your companion waits for a sign."
  option "Bierz sie za tego, ktorego wskaze.|Go for the one I point at." companion_attack
  option "Zostan tutaj i pilnuj drogi.|Stay here and watch the path." companion_wait
  option "Trzymaj sie blisko mnie.|Keep close behind me." companion_follow
  option "Nic, idziemy dalej.|Nothing, let us go on." end
}

// Dialog statements and built-ins with arguments at and beyond their limits.
item "Gift" "gold coin" 5 0 0
item "Bad" "no such thing" 1 0 0
default
action hello {
  text = "Witaj.|Hello."
  option "Daj.|Give." give
  option "Bez czesci" end
}
action give {
  GiveItem("Gift", 2)
  TakeItem("Bad", -1)
  NPCAddSpell("fireball", 101)
  SetDefaultAction hello
  text = "Masz.|Here."
  option "Koniec.|End." end
}
function Init() {
  NPCAddInvItem("gold coin", 3)
  LoadTradeProfile("../x.k", 1.5, 0.5, 3, 10, 1)
}
function AfterStart() {
  var n = Rnd(10)
  if (Chance(50)) { n = n + 1 }
}

// The coin-keeper's counter: what Ilvo Marsk says when the hero asks about his
// account. Every text holds its Polish part first and its English part second.

default
action counter {
  text = "Ilvo Marsk przesuwa liczydlo i unosi wzrok znad ksiegi. Wplata czy wyplata? Przy wyplacie odczytam ci z ksiegi cale saldo.|Ilvo Marsk slides the abacus aside and looks up from his ledger. Paying in or drawing out? When you draw, I read you your whole balance from the ledger."
  option "Chce zlozyc zloto.|I want to lodge some gold." bank_deposit
  option "Chce wyplacic zloto.|I want to draw some gold." bank_withdraw
  option "Czy moje monety sa bezpieczne?|Are my coins safe here?" vault
  option "Nic wiecej, dziekuje.|Nothing more, thank you." end
}

action vault {
  text = "Skarbiec zamyka zelazny klucz, a jedyny nosze przy sobie. Bagno zabiera domy, mojej ksiegi nie ruszy.|The vault answers to an iron key, and the only one hangs on my belt. The fen takes houses; it will not take my ledger."
  option "W takim razie zlozmy cos.|Then let me lodge something." bank_deposit
  option "W takim razie wezme swoje.|Then I will take what is mine." bank_withdraw
  option "Do widzenia.|Good day." end
}

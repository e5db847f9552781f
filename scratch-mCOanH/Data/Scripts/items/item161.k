// The Notice of the Reeve, nailed up in the reeve's hall: reading it shows its text.

function OnRead() {
  MsgBox("STR_Q_NOTICE")
  return 0
}

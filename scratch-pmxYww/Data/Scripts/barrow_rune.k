// The rune stone before the Barrow of Ninefold Reeds: its message, then the trigger switches itself off.
MsgLog("STR_Q_RUNE", 1)
DeactivateSpecial("barrow", 10, 12)

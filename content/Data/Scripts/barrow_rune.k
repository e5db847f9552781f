// The rune stone before the Barrow of Ninefold Reeds: its message, then the trigger switches itself off.

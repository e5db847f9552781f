// Fenna Quell, the wayfarer: her dialog and her orders as a companion.

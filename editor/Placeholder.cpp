// Keeps the editor library non-empty until its units arrive.

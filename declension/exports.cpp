// Exported functions of the declension library.

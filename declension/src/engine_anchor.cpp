namespace deklin { int engineAnchor = 0; }

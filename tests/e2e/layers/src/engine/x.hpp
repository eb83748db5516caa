// (a folder the includes may name)

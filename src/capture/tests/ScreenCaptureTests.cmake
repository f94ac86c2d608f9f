# Tests of the screen side.

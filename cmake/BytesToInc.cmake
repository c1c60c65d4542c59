# Writes the bytes of file IN as a comma-separated list of hex literals into OUT (for an array initialiser).
file(READ ${IN} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE ${OUT} "${bytes}\n")

# cmake -DIN=file -DOUT=file -DFROM=text -DTO=text -P replace_in_file.cmake
# Writes OUT as IN with every FROM replaced by TO.
file(READ ${IN} text)
string(REPLACE "${FROM}" "${TO}" text "${text}")
file(WRITE ${OUT} "${text}")

# English texts of "printui.dll", loaded by language as Windows loads ".mui" files.
# The shell's title of a printer's preferences sheet.
string 15380 "Printing Preferences"

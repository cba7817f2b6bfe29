# The system printer user interface "printui.dll": language-neutral, its texts
# are in the ".mui" file of each language (en-US/printui.dll.mui).
string 1 "printui"

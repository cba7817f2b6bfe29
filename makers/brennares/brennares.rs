# Resource module brennares: the texts of the user interface by string id.
# Statements (see tools/brennarc/brc_main.cpp):
#   string ID "TEXT"      a string; placeholders %1s, %2d ... are numbered
#                         arguments of the message formatter
#   data TYPE ID FILE     a dialog, bitmap or icon from a file beside this one
#                         (or made by the build)

# Message shown when a colour profile cannot be used (%1s: its path).
string 1 "The colour profile %1s cannot be used for printing."
# The graphics module's file boxes. The job-copy folder cannot be made: OK
# prints without the copy, Cancel cancels the print.
string 2 "The folder for the saved job copy cannot be created.\n\nPress OK to print without saving a copy, or Cancel to cancel printing."
# The saved job copy cannot be written (OK retries, Cancel gives up the copy).
string 4 "The saved job copy cannot be written. Check the free space of its drive.\n\nPress OK to try again, or Cancel to stop saving."
# A work file of the print job cannot be written (%c: its drive letter; the
# only placeholder this text takes).
string 5 "The print job's work file cannot be written.\nCheck that drive %c has enough free space.\n\nPress OK to try again, or Cancel to cancel printing."
# Caption of these boxes (at most 31 characters).
string 6 "Printer Driver"
# Label of user-defined papers; the paper's number follows it.
string 16 "Custom"
# Language of the texts (a right-to-left language is "1037" or "1025").
string 17 "1033"
# Stronger bold for device fonts: 0 off. On, so that text the system asks to
# be made bold prints bold on later systems too.
string 18 "1"
# Caption of setting conflict messages.
string 265 "Printer Settings"
# Range messages of numeric settings (%1s minimum, %2s maximum).
string 300 "Enter a value from %1s to %2s."
string 301 "Enter a value from %1s to %2s."
# Stamp settings.
string 302 "Stamp"
string 305 " (per page)"
string 306 "(none)"
string 426 "None"
# A stamp cannot be added: the store holds its most stamps (also the message of
# a change refused because the stamp store is full).
string 427 "No more stamps can be saved. Delete a stamp you no longer need, then save the stamp again."
# Unit names of lengths: millimetres and inches.
string 460 "mm"
string 461 "in"
# Byte lists of the character checks of edit fields: hexadecimal byte values
# separated by commas; single-byte ranges are (low, high) pairs, double-byte
# ranges (low lead, low trail, high lead, high trail) groups. 9219 the digits
# 0-9 of numeric fields, 9233 their full-width forms in code page 932, 9236 the
# double-byte space. 9239 and 9240 are the sign characters and 9241 the decimal
# point themselves (their first byte is taken).
string 9219 "30,39"
string 9233 "82,4F,82,58"
string 9236 "81,40"
string 9239 "-"
string 9240 "+"
string 9241 "."
# Paper sizes: millimetres and inches (%1s width, %2s height).
string 703 "%1s x %2s mm"
string 704 " (%1d - %2d x %3d - %4d mm)"
string 9247 "%1s x %2s in"
# One line of a settings list: name and value.
string 706 "\n\t%1s : %2s"
# A user paper whose stored margins were reset: what follows its name and size,
# and the sign between its width and height.
string 729 "margins reset to"
string 736 " x "
# Range of a numeric setting (%1s setting, %2s minimum, %3s maximum).
string 700 "%1s must be from %2s to %3s."
# Constraint messages (%1s setting, %2s value, then the lines of settings:
# conflicts, and for questions the changes that follow).
string 701 "%1s cannot be set to %2s because of these settings:%3s"
string 705 "Setting %1s to %2s conflicts with these settings:%3s\n\nThese settings will be changed:%4s\n\nDo you want to continue?"
string 724 "%1s cannot be changed because of these settings:%2s"
string 725 "Changing %1s conflicts with these settings:%2s\n\nThese settings will be changed:%3s\n\nDo you want to continue?"
string 712 "These settings will be changed:%1s\n\nDo you want to continue?"
string 707 "%1s is set to %2s."
string 708 "%1s cannot be set to %2s."
string 709 "%1s cannot be set to %2s with the position %3s. These settings will be changed:%4s\n\nDo you want to continue?"
string 710 "%1s conflicts with these settings:%2s"
string 711 "These settings were changed:%1s"
string 713 "These settings conflict:%1s"
string 714 "These settings conflict:%1s\n\nDo you want to change them?"
# Item lists with a value; the poster boxes show them with OK only (the page
# is larger than the tiles, or a whole row and column of tiles stay empty).
string 715 "With %1s set to %2s the page does not fit the poster tiles. Check these settings:%3s"
string 716 "With %1s set to %2s a whole row and column of poster tiles stay empty. Check these settings:%3s"
string 4733 "%1s cannot be set to %2s with the settings in use."
# Title part of the printing-preferences window.
string 751 "Printing Preferences"
# Fax cover sheet texts: the urgency and reply marks (1770-1773), then the
# captions of the cover templates in their two variants (1774/1775 the title,
# then recipient, fax number, sender, telephone, fax, subject and message).
string 1770 "Urgent"
string 1771 "For review"
string 1772 "Please reply"
string 1773 "Please comment"
string 1774 "FAX"
string 1775 "FACSIMILE"
string 1776 "To:"
string 1777 "Recipient:"
string 1778 "Fax number:"
string 1779 "Fax no.:"
string 1780 "From:"
string 1781 "Sender:"
string 1782 "Telephone:"
string 1783 "Phone:"
string 1784 "Fax:"
string 1785 "Sender fax:"
string 1786 "Subject:"
string 1787 "Re:"
string 1788 "Message:"
string 1789 "Message"
# Built-in stamps: name, text and face name of each (row 0 is the template of
# a new stamp), the character set of their fonts and the default stamp font.
string 1790 "1"
string 1791 "New stamp"
string 1792 "Stamp"
string 1793 "Arial"
string 1794 "Confidential"
string 1795 "CONFIDENTIAL"
string 1796 "Arial"
string 1797 "Draft"
string 1798 "DRAFT"
string 1799 "Arial"
string 1800 "Copy"
string 1801 "COPY"
string 1802 "Arial"
string 1803 "Original"
string 1804 "ORIGINAL"
string 1805 "Arial"
string 1806 "Urgent"
string 1807 "URGENT"
string 1808 "Arial"
string 1809 "Final"
string 1810 "FINAL"
string 1811 "Arial"
string 1812 "Arial"
# Stamp font heights (rows 0-6, then the default font) and the escapement and
# orientation of each row in tenths of a degree.
string 5149 "72"
string 5150 "96"
string 5151 "72"
string 5152 "72"
string 5153 "72"
string 5154 "96"
string 5155 "96"
string 5156 "48"
string 5158 "0"
string 5159 "0"
string 5160 "450"
string 5161 "450"
string 5162 "0"
string 5163 "0"
string 5164 "0"
string 5165 "0"
string 5166 "0"
string 5167 "0"
string 5168 "450"
string 5169 "450"
string 5170 "450"
string 5171 "450"
string 5172 "0"
string 5173 "0"
# Default user name of the account settings.
string 5052 "Guest"
# Reading direction of message boxes (see string 17).
string 5146 "1033"
# Name of a user-defined paper with its size (%1s name, %2d width, %3d height in mm).
string 5174 "%1s (%2d x %3d mm)"

# The Shift-JIS glyph set of the device fonts (FD_GLYPHSET), made by the build
# from code page 932.
data 260 6 sjis_glyphset.bin
# Labels of the page engine: the suffix of a label (466) and of a push
# button's label that opens a dialog (477, also the ellipsis of fitted texts).
string 466 ":"
string 477 "..."
# Range text of a numeric edit (%1s minimum, %2s maximum, %3s unit name),
# appended to the label.
string 730 " (%1s - %2s %3s)"
# Model font names (731, 732) and the installed faces that stand for them
# (733, 734); 735 the face used when nothing else is found.
string 731 "Brenna Sans"
string 732 "Brenna Mono"
string 733 "DejaVu Sans"
string 734 "DejaVu Sans Mono"
string 735 "DejaVu Sans"
# The marker before a label's access key in a mnemonic string.
string 5188 "&"
# Summary line: between source and output paper, the zoom (%1d percent) and
# the text shown instead of a zoom.
string 9242 " -> "
string 9243 " (%1d%%)"
string 9244 " (no zoom)"
# Apply could not prepare the settings for storing; the sheet stays open.
string 9248 "The settings could not be saved. Check the printer and try again."
# Lists and combo boxes: the line of a list of settings that shows none (391,
# at most 256 characters) and the value shown for a setting that cannot be
# changed (5157, at most 20 characters).
string 391 "(No settings to show)"
string 5157 "(Not available)"
# Icons of list entries, made by the build from artwork.txt: constraint states
# (859 a conflict, 384 a question) and the two values of a toggle (252 off,
# 253 on).
data icon 859 icon_859.bin
data icon 384 icon_384.bin
data icon 252 icon_252.bin
data icon 253 icon_253.bin
# Warnings of edit fields whose text is refused (%1s the setting's name; the
# numbers are its limits in characters, a double-byte character counting two).
# 425: name, minimum, maximum, maximum, half the maximum.
string 425 "%1s must be %2d to %3d characters long and may hold only the characters allowed for it.\n\nUp to %4d single-byte or %5d double-byte characters can be entered."
# 445, 447 and 743: name, minimum, maximum.
string 445 "%1s holds a character it cannot take. Enter %2d to %3d characters."
string 447 "%1s cannot be only spaces. Enter %2d to %3d characters."
string 743 "%1s can hold only digits. Enter %2d to %3d digits."
# 737: name, maximum.
string 737 "%1s can be at most %2d characters long."
# 738: name, minimum (1 for the user text), maximum.
string 738 "%1s must be %2d to %3d characters long."
# Warning of a file chosen in a file dialog whose folder or name is too long
# (the limits in bytes, a double-byte character counting two): 1, the
# folder's limit twice, half the folder's limit, the name's limit.
string 448 "The folder must be %1d to %2d characters long: up to %3d single-byte or %4d double-byte characters. The file name can be at most %5d characters long.\n\nChoose a shorter folder or file name."
# A closing sheet's settings could not be saved (the sheet does not report OK).
string 9910 "The printing preferences could not be saved. Check that you may change this printer's settings and that the disk has room, then try again."

# Skeletons of every page's template: each tab and sub-dialog of the sheets
# opens with its caption and, for a sub-dialog, its OK, Cancel and Defaults
# buttons; the pages' own controls join them with their pages.
dialog 520
caption "Basic"
font 8 "MS Shell Dlg"
style WS_CHILD|WS_CAPTION|DS_CONTROL
size 0 0 252 218
control Static 1174 "Paper size:" 7 7 113 8 SS_LEFT
control ComboBox 1006 "" 7 17 113 80 CBS_DROPDOWNLIST|WS_VSCROLL|WS_TABSTOP
control Static 1175 "Output paper:" 7 33 113 8 SS_LEFT
control ComboBox 1008 "" 7 43 113 80 CBS_DROPDOWNLIST|WS_VSCROLL|WS_TABSTOP
control Static 1327 "Copies:" 7 61 32 8 SS_LEFT
control Edit 1011 "" 40 59 30 12 ES_AUTOHSCROLL|WS_TABSTOP|ES_NUMBER WS_EX_CLIENTEDGE
control msctls_updown32 1029 "" 70 59 10 12 UDS_ALIGNRIGHT|UDS_AUTOBUDDY|UDS_ARROWKEYS
control Button 3836 "Portrait" 7 75 55 10 BS_AUTORADIOBUTTON|WS_GROUP|WS_TABSTOP
control Button 3837 "Landscape" 64 75 56 10 BS_AUTORADIOBUTTON
control Button 1184 "Manual zoom" 7 89 62 10 BS_AUTOCHECKBOX|WS_TABSTOP
control Static 1177 "Zoom:" 70 91 22 8 SS_LEFT
control Edit 1010 "" 92 89 22 12 ES_AUTOHSCROLL|WS_TABSTOP|ES_NUMBER WS_EX_CLIENTEDGE
control Static 1185 "%" 115 91 6 8 SS_LEFT
control Static 1350 "Pages per sheet:" 7 105 113 8 SS_LEFT
control ComboBox 1351 "" 7 115 113 80 CBS_DROPDOWNLIST|CBS_OWNERDRAWFIXED|CBS_HASSTRINGS|WS_VSCROLL|WS_TABSTOP
control Static 1176 "Page order:" 7 131 113 8 SS_LEFT
control ComboBox 1007 "" 7 141 113 80 CBS_DROPDOWNLIST|CBS_OWNERDRAWFIXED|CBS_HASSTRINGS|WS_VSCROLL|WS_TABSTOP
control Button 3834 "Page frames" 7 157 113 10 BS_AUTOCHECKBOX|WS_TABSTOP
control Static 1179 "Two-sided printing:" 7 171 113 8 SS_LEFT
control ComboBox 1012 "" 7 181 113 80 CBS_DROPDOWNLIST|CBS_OWNERDRAWFIXED|CBS_HASSTRINGS|WS_VSCROLL|WS_TABSTOP
control Static 1616 "Colour mode:" 7 199 50 8 SS_LEFT
control ComboBox 1615 "" 60 197 60 80 CBS_DROPDOWNLIST|CBS_OWNERDRAWFIXED|CBS_HASSTRINGS|WS_VSCROLL|WS_TABSTOP
control Static 1105 "" 121 115 5 10 SS_LEFT
control Static 1761 "" 121 141 5 10 SS_LEFT
control Static 1762 "" 121 181 5 10 SS_LEFT
control Static 1187 "" 128 7 117 48 SS_LEFT WS_EX_STATICEDGE
control Static 1186 "" 128 57 117 14 SS_LEFT
control Static 3838 "" 128 73 117 16 SS_LEFT
control Static 1698 "Job type:" 128 92 117 8 SS_LEFT
control ComboBox 1699 "" 128 102 60 80 CBS_DROPDOWNLIST|WS_VSCROLL|WS_TABSTOP
control Button 3833 "Settings..." 190 101 55 14 BS_PUSHBUTTON|WS_TABSTOP
control Static 1716 "Favourites:" 128 118 117 8 SS_LEFT
control ComboBox 1013 "" 128 128 117 80 CBS_DROPDOWNLIST|WS_VSCROLL|WS_TABSTOP
control Button 1355 "Add..." 128 144 56 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1356 "Edit..." 189 144 56 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1352 "Layout..." 128 162 56 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1354 "Paper..." 189 162 56 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 3831 "Web page" 128 180 56 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1090 "Restore defaults" 189 180 56 14 BS_PUSHBUTTON|WS_TABSTOP
control Static 3835 "" 128 198 117 8 SS_LEFT
end
dialog 521
caption "Paper Source"
font 8 "MS Shell Dlg"
style WS_CHILD|WS_CAPTION|DS_CONTROL
size 0 0 252 218
control Static -1 "Paper Source" 7 7 238 10 SS_LEFT
end
dialog 505
caption "Graphics"
font 8 "MS Shell Dlg"
style WS_CHILD|WS_CAPTION|DS_CONTROL
size 0 0 252 218
control Static -1 "Graphics" 7 7 238 10 SS_LEFT
end
dialog 537
caption "Graphics"
font 8 "MS Shell Dlg"
style WS_CHILD|WS_CAPTION|DS_CONTROL
size 0 0 252 218
control Static -1 "Graphics" 7 7 238 10 SS_LEFT
end
dialog 504
caption "Advanced"
font 8 "MS Shell Dlg"
style WS_CHILD|WS_CAPTION|DS_CONTROL
size 0 0 252 218
control Static -1 "Advanced" 7 7 238 10 SS_LEFT
end
dialog 503
caption "Device Options"
font 8 "MS Shell Dlg"
style WS_CHILD|WS_CAPTION|DS_CONTROL
size 0 0 252 218
control Static -1 "Device Options" 7 7 238 10 SS_LEFT
end
dialog 524
caption "Stamp"
font 8 "MS Shell Dlg"
style WS_CHILD|WS_CAPTION|DS_CONTROL
size 0 0 252 218
control Static -1 "Stamp" 7 7 238 10 SS_LEFT
end
dialog 869
caption "TrueType Fonts"
font 8 "MS Shell Dlg"
style DS_MODALFRAME|WS_POPUP|WS_CAPTION|WS_SYSMENU
size 0 0 220 120
control Static -1 "TrueType Fonts" 7 7 206 10 SS_LEFT
control Button 1092 "OK" 53 100 50 14 BS_DEFPUSHBUTTON|WS_TABSTOP|WS_GROUP
control Button 1091 "Cancel" 108 100 50 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1090 "&Defaults" 163 100 50 14 BS_PUSHBUTTON|WS_TABSTOP
end
dialog 510
caption "About"
font 8 "MS Shell Dlg"
style DS_MODALFRAME|WS_POPUP|WS_CAPTION|WS_SYSMENU
size 0 0 220 120
control Static -1 "About" 7 7 206 10 SS_LEFT
control Button 1092 "OK" 53 100 50 14 BS_DEFPUSHBUTTON|WS_TABSTOP|WS_GROUP
control Button 1091 "Cancel" 108 100 50 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1090 "&Defaults" 163 100 50 14 BS_PUSHBUTTON|WS_TABSTOP
end
dialog 509
caption "Paper Source Options"
font 8 "MS Shell Dlg"
style DS_MODALFRAME|WS_POPUP|WS_CAPTION|WS_SYSMENU
size 0 0 220 120
control Static -1 "Paper Source Options" 7 7 206 10 SS_LEFT
control Button 1092 "OK" 53 100 50 14 BS_DEFPUSHBUTTON|WS_TABSTOP|WS_GROUP
control Button 1091 "Cancel" 108 100 50 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1090 "&Defaults" 163 100 50 14 BS_PUSHBUTTON|WS_TABSTOP
end
dialog 506
caption "Image Adjustment"
font 8 "MS Shell Dlg"
style DS_MODALFRAME|WS_POPUP|WS_CAPTION|WS_SYSMENU
size 0 0 220 120
control Static -1 "Image Adjustment" 7 7 206 10 SS_LEFT
control Button 1092 "OK" 53 100 50 14 BS_DEFPUSHBUTTON|WS_TABSTOP|WS_GROUP
control Button 1091 "Cancel" 108 100 50 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1090 "&Defaults" 163 100 50 14 BS_PUSHBUTTON|WS_TABSTOP
end
dialog 2590
caption "Custom Paper Size"
font 8 "MS Shell Dlg"
style DS_MODALFRAME|WS_POPUP|WS_CAPTION|WS_SYSMENU
size 0 0 220 120
control Static -1 "Custom Paper Size" 7 7 206 10 SS_LEFT
control Button 1092 "OK" 53 100 50 14 BS_DEFPUSHBUTTON|WS_TABSTOP|WS_GROUP
control Button 1091 "Cancel" 108 100 50 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1090 "&Defaults" 163 100 50 14 BS_PUSHBUTTON|WS_TABSTOP
end
dialog 529
caption "Layout"
font 8 "MS Shell Dlg"
style DS_MODALFRAME|WS_POPUP|WS_CAPTION|WS_SYSMENU
size 0 0 300 222
control Button 1513 "Normal" 7 7 60 10 BS_AUTORADIOBUTTON|WS_GROUP|WS_TABSTOP
control Button 1514 "Poster" 70 7 60 10 BS_AUTORADIOBUTTON
control Button 1515 "Booklet" 133 7 60 10 BS_AUTORADIOBUTTON
control Static 1519 "" 7 20 286 10 SS_LEFT
control Static 1475 "Poster tiles:" 7 35 60 8 SS_LEFT
control ComboBox 1476 "" 70 33 80 80 CBS_DROPDOWNLIST|CBS_OWNERDRAWFIXED|CBS_HASSTRINGS|WS_VSCROLL|WS_TABSTOP
control Button 1477 "Cut marks" 160 34 80 10 BS_AUTOCHECKBOX|WS_TABSTOP
control Static 1498 "Booklet" 7 50 286 8 SS_LEFT
control Button 1496 "Left binding" 7 61 70 10 BS_AUTORADIOBUTTON|WS_GROUP|WS_TABSTOP
control Button 1497 "Right binding" 80 61 70 10 BS_AUTORADIOBUTTON
control Static 1520 "Booklet sections:" 7 75 120 8 SS_LEFT
control Button 1507 "One booklet" 7 85 80 10 BS_AUTORADIOBUTTON|WS_GROUP|WS_TABSTOP
control Button 1517 "Device sections" 90 85 80 10 BS_AUTORADIOBUTTON
control Button 1518 "Sections of" 173 85 70 10 BS_AUTORADIOBUTTON
control Static 1500 "Sheets per section:" 7 101 72 8 SS_LEFT
control Edit 1501 "" 80 99 24 12 ES_AUTOHSCROLL|WS_TABSTOP|ES_NUMBER WS_EX_CLIENTEDGE
control msctls_updown32 1502 "" 104 99 10 12 UDS_ALIGNRIGHT|UDS_AUTOBUDDY|UDS_ARROWKEYS
control Static 1503 "sheets" 118 101 30 8 SS_LEFT
control Static 2980 "Side count:" 160 101 60 8 SS_LEFT
control Button 1521 "Side count" 7 115 140 10 BS_AUTOCHECKBOX|WS_TABSTOP
control Static 1777 "" 150 115 143 10 SS_LEFT
control Static 1765 "" 290 128 3 3 SS_LEFT
control Static 1504 "Gutter" 7 130 60 8 SS_LEFT
control Button 1505 "Gutter" 7 140 60 10 BS_AUTOCHECKBOX|WS_TABSTOP
control Button 1506 "Gutter shrinks the page" 70 140 110 10 BS_AUTOCHECKBOX|WS_TABSTOP
control Static 1511 "Gutter width:" 7 155 82 8 SS_LEFT
control Edit 1509 "" 90 153 30 12 ES_AUTOHSCROLL|WS_TABSTOP|ES_NUMBER WS_EX_CLIENTEDGE
control msctls_updown32 1510 "" 120 153 10 12 UDS_ALIGNRIGHT|UDS_AUTOBUDDY|UDS_ARROWKEYS
control Static 1533 "mm" 134 155 20 8 SS_LEFT
control Static 1751 "Unit:" 160 150 40 8 SS_LEFT
control Button 1752 "mm" 160 160 30 10 BS_AUTORADIOBUTTON|WS_GROUP|WS_TABSTOP
control Button 1753 "in" 195 160 30 10 BS_AUTORADIOBUTTON
control Static 2981 "Turn pages:" 7 172 60 8 SS_LEFT
control ComboBox 2982 "" 70 170 80 80 CBS_DROPDOWNLIST|WS_VSCROLL|WS_TABSTOP
control Static 2983 "Orientation:" 155 172 50 8 SS_LEFT
control ComboBox 2984 "" 208 170 85 80 CBS_DROPDOWNLIST|WS_VSCROLL|WS_TABSTOP
control Static 2985 "Layout switch:" 7 186 60 8 SS_LEFT
control ComboBox 2986 "" 70 184 80 80 CBS_DROPDOWNLIST|WS_VSCROLL|WS_TABSTOP
control Static 1534 "" 155 186 60 10 SS_LEFT
control Static 1531 "" 220 186 30 10 SS_LEFT
control Static 1508 "" 255 186 30 10 SS_LEFT
control Static 3838 "" 7 204 100 10 SS_LEFT
control Button 1092 "OK" 110 202 45 14 BS_DEFPUSHBUTTON|WS_TABSTOP|WS_GROUP
control Button 1091 "Cancel" 157 202 45 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1090 "&Defaults" 204 202 45 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1341 "Help" 251 202 45 14 BS_PUSHBUTTON|WS_TABSTOP
end
dialog 525
caption "Stamp"
font 8 "MS Shell Dlg"
style DS_MODALFRAME|WS_POPUP|WS_CAPTION|WS_SYSMENU
size 0 0 220 120
control Static -1 "Stamp" 7 7 206 10 SS_LEFT
control Button 1092 "OK" 53 100 50 14 BS_DEFPUSHBUTTON|WS_TABSTOP|WS_GROUP
control Button 1091 "Cancel" 108 100 50 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1090 "&Defaults" 163 100 50 14 BS_PUSHBUTTON|WS_TABSTOP
end
dialog 532
caption "Paper Source Options"
font 8 "MS Shell Dlg"
style DS_MODALFRAME|WS_POPUP|WS_CAPTION|WS_SYSMENU
size 0 0 220 120
control Static -1 "Paper Source Options" 7 7 206 10 SS_LEFT
control Button 1092 "OK" 53 100 50 14 BS_DEFPUSHBUTTON|WS_TABSTOP|WS_GROUP
control Button 1091 "Cancel" 108 100 50 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1090 "&Defaults" 163 100 50 14 BS_PUSHBUTTON|WS_TABSTOP
end
dialog 534
caption "Banner"
font 8 "MS Shell Dlg"
style DS_MODALFRAME|WS_POPUP|WS_CAPTION|WS_SYSMENU
size 0 0 220 120
control Static -1 "Banner" 7 7 206 10 SS_LEFT
control Button 1092 "OK" 53 100 50 14 BS_DEFPUSHBUTTON|WS_TABSTOP|WS_GROUP
control Button 1091 "Cancel" 108 100 50 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1090 "&Defaults" 163 100 50 14 BS_PUSHBUTTON|WS_TABSTOP
end
dialog 533
caption "Secure Print"
font 8 "MS Shell Dlg"
style DS_MODALFRAME|WS_POPUP|WS_CAPTION|WS_SYSMENU
size 0 0 220 130
control Static 1545 "User ID:" 7 9 62 8 SS_LEFT
control Edit 1549 "" 70 7 143 12 ES_AUTOHSCROLL|WS_TABSTOP WS_EX_CLIENTEDGE
control Static 1546 "Password:" 7 25 62 8 SS_LEFT
control Edit 1550 "" 70 23 143 12 ES_AUTOHSCROLL|WS_TABSTOP|ES_PASSWORD WS_EX_CLIENTEDGE
control Static 1547 "Job name:" 7 41 62 8 SS_LEFT
control ComboBox 1553 "" 70 39 143 80 CBS_DROPDOWNLIST|WS_VSCROLL|WS_TABSTOP
control Static 1548 "Document name:" 7 57 62 8 SS_LEFT
control Edit 1552 "" 70 55 143 12 ES_AUTOHSCROLL|WS_TABSTOP WS_EX_CLIENTEDGE
control Static 1554 "The job waits at the printer until it is released there." 7 88 206 18 SS_LEFT
control Button 1092 "OK" 7 110 48 14 BS_DEFPUSHBUTTON|WS_TABSTOP|WS_GROUP
control Button 1091 "Cancel" 60 110 48 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1090 "&Defaults" 113 110 48 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1341 "Help" 166 110 47 14 BS_PUSHBUTTON|WS_TABSTOP
end
dialog 536
caption "Header and Footer"
font 8 "MS Shell Dlg"
style DS_MODALFRAME|WS_POPUP|WS_CAPTION|WS_SYSMENU
size 0 0 220 120
control Static -1 "Header and Footer" 7 7 206 10 SS_LEFT
control Button 1092 "OK" 53 100 50 14 BS_DEFPUSHBUTTON|WS_TABSTOP|WS_GROUP
control Button 1091 "Cancel" 108 100 50 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1090 "&Defaults" 163 100 50 14 BS_PUSHBUTTON|WS_TABSTOP
end
dialog 512
caption "Colour Balance"
font 8 "MS Shell Dlg"
style DS_MODALFRAME|WS_POPUP|WS_CAPTION|WS_SYSMENU
size 0 0 220 120
control Static -1 "Colour Balance" 7 7 206 10 SS_LEFT
control Button 1092 "OK" 53 100 50 14 BS_DEFPUSHBUTTON|WS_TABSTOP|WS_GROUP
control Button 1091 "Cancel" 108 100 50 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1090 "&Defaults" 163 100 50 14 BS_PUSHBUTTON|WS_TABSTOP
end
dialog 507
caption "Colour Profiles"
font 8 "MS Shell Dlg"
style DS_MODALFRAME|WS_POPUP|WS_CAPTION|WS_SYSMENU
size 0 0 220 120
control Static -1 "Colour Profiles" 7 7 206 10 SS_LEFT
control Button 1092 "OK" 53 100 50 14 BS_DEFPUSHBUTTON|WS_TABSTOP|WS_GROUP
control Button 1091 "Cancel" 108 100 50 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1090 "&Defaults" 163 100 50 14 BS_PUSHBUTTON|WS_TABSTOP
end
dialog 2440
caption "Paper Margins"
font 8 "MS Shell Dlg"
style DS_MODALFRAME|WS_POPUP|WS_CAPTION|WS_SYSMENU
size 0 0 220 120
control Static -1 "Paper Margins" 7 7 206 10 SS_LEFT
control Button 1092 "OK" 53 100 50 14 BS_DEFPUSHBUTTON|WS_TABSTOP|WS_GROUP
control Button 1091 "Cancel" 108 100 50 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1090 "&Defaults" 163 100 50 14 BS_PUSHBUTTON|WS_TABSTOP
end
dialog 2770
caption "Paper Options"
font 8 "MS Shell Dlg"
style DS_MODALFRAME|WS_POPUP|WS_CAPTION|WS_SYSMENU
size 0 0 220 120
control Static -1 "Paper Options" 7 7 206 10 SS_LEFT
control Button 1092 "OK" 53 100 50 14 BS_DEFPUSHBUTTON|WS_TABSTOP|WS_GROUP
control Button 1091 "Cancel" 108 100 50 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1090 "&Defaults" 163 100 50 14 BS_PUSHBUTTON|WS_TABSTOP
end
dialog 929
caption "Add Favourite"
font 8 "MS Shell Dlg"
style DS_MODALFRAME|WS_POPUP|WS_CAPTION|WS_SYSMENU
size 0 0 220 120
control Static -1 "Add Favourite" 7 7 206 10 SS_LEFT
control Button 1092 "OK" 53 100 50 14 BS_DEFPUSHBUTTON|WS_TABSTOP|WS_GROUP
control Button 1091 "Cancel" 108 100 50 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1090 "&Defaults" 163 100 50 14 BS_PUSHBUTTON|WS_TABSTOP
end
dialog 930
caption "Edit Favourites"
font 8 "MS Shell Dlg"
style DS_MODALFRAME|WS_POPUP|WS_CAPTION|WS_SYSMENU
size 0 0 220 120
control Static -1 "Edit Favourites" 7 7 206 10 SS_LEFT
control Button 1092 "OK" 53 100 50 14 BS_DEFPUSHBUTTON|WS_TABSTOP|WS_GROUP
control Button 1091 "Cancel" 108 100 50 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1090 "&Defaults" 163 100 50 14 BS_PUSHBUTTON|WS_TABSTOP
end
dialog 867
caption "Page Numbers"
font 8 "MS Shell Dlg"
style DS_MODALFRAME|WS_POPUP|WS_CAPTION|WS_SYSMENU
size 0 0 220 120
control Static -1 "Page Numbers" 7 7 206 10 SS_LEFT
control Button 1092 "OK" 53 100 50 14 BS_DEFPUSHBUTTON|WS_TABSTOP|WS_GROUP
control Button 1091 "Cancel" 108 100 50 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1090 "&Defaults" 163 100 50 14 BS_PUSHBUTTON|WS_TABSTOP
end
dialog 934
caption "Page Number"
font 8 "MS Shell Dlg"
style DS_MODALFRAME|WS_POPUP|WS_CAPTION|WS_SYSMENU
size 0 0 220 120
control Static -1 "Page Number" 7 7 206 10 SS_LEFT
control Button 1092 "OK" 53 100 50 14 BS_DEFPUSHBUTTON|WS_TABSTOP|WS_GROUP
control Button 1091 "Cancel" 108 100 50 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1090 "&Defaults" 163 100 50 14 BS_PUSHBUTTON|WS_TABSTOP
end
dialog 3460
caption "Paper Source Options"
font 8 "MS Shell Dlg"
style DS_MODALFRAME|WS_POPUP|WS_CAPTION|WS_SYSMENU
size 0 0 220 120
control Static -1 "Paper Source Options" 7 7 206 10 SS_LEFT
control Button 1092 "OK" 53 100 50 14 BS_DEFPUSHBUTTON|WS_TABSTOP|WS_GROUP
control Button 1091 "Cancel" 108 100 50 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1090 "&Defaults" 163 100 50 14 BS_PUSHBUTTON|WS_TABSTOP
end
dialog 3340
caption "Sample Print"
font 8 "MS Shell Dlg"
style DS_MODALFRAME|WS_POPUP|WS_CAPTION|WS_SYSMENU
size 0 0 220 130
control Static 1545 "User ID:" 7 9 62 8 SS_LEFT
control Edit 1549 "" 70 7 143 12 ES_AUTOHSCROLL|WS_TABSTOP WS_EX_CLIENTEDGE
control Static 1547 "Job name:" 7 25 62 8 SS_LEFT
control ComboBox 1553 "" 70 23 143 80 CBS_DROPDOWNLIST|WS_VSCROLL|WS_TABSTOP
control Static 1548 "Document name:" 7 41 62 8 SS_LEFT
control Edit 1552 "" 70 39 143 12 ES_AUTOHSCROLL|WS_TABSTOP WS_EX_CLIENTEDGE
control Static 1554 "The job waits at the printer until it is released there." 7 88 206 18 SS_LEFT
control Button 1092 "OK" 7 110 48 14 BS_DEFPUSHBUTTON|WS_TABSTOP|WS_GROUP
control Button 1091 "Cancel" 60 110 48 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1090 "&Defaults" 113 110 48 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1341 "Help" 166 110 47 14 BS_PUSHBUTTON|WS_TABSTOP
end
dialog 3377
caption "Delayed Print"
font 8 "MS Shell Dlg"
style DS_MODALFRAME|WS_POPUP|WS_CAPTION|WS_SYSMENU
size 0 0 220 130
control Static 3370 "Hour:" 7 9 62 8 SS_LEFT
control Edit 3371 "" 70 7 24 12 ES_AUTOHSCROLL|WS_TABSTOP|ES_NUMBER WS_EX_CLIENTEDGE
control msctls_updown32 3372 "" 94 7 10 12 UDS_ALIGNRIGHT|UDS_AUTOBUDDY|UDS_ARROWKEYS
control Static 3373 "Minute:" 7 25 62 8 SS_LEFT
control Edit 3374 "" 70 23 24 12 ES_AUTOHSCROLL|WS_TABSTOP|ES_NUMBER WS_EX_CLIENTEDGE
control msctls_updown32 3375 "" 94 23 10 12 UDS_ALIGNRIGHT|UDS_AUTOBUDDY|UDS_ARROWKEYS
control Static 1547 "Job name:" 7 41 62 8 SS_LEFT
control ComboBox 1553 "" 70 39 143 80 CBS_DROPDOWNLIST|WS_VSCROLL|WS_TABSTOP
control Static 1548 "Document name:" 7 57 62 8 SS_LEFT
control Edit 1552 "" 70 55 143 12 ES_AUTOHSCROLL|WS_TABSTOP WS_EX_CLIENTEDGE
control Static 1554 "The job waits at the printer until it is released there." 7 88 206 18 SS_LEFT
control Button 1092 "OK" 7 110 48 14 BS_DEFPUSHBUTTON|WS_TABSTOP|WS_GROUP
control Button 1091 "Cancel" 60 110 48 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1090 "&Defaults" 113 110 48 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1341 "Help" 166 110 47 14 BS_PUSHBUTTON|WS_TABSTOP
end
dialog 3400
caption "Box Print"
font 8 "MS Shell Dlg"
style DS_MODALFRAME|WS_POPUP|WS_CAPTION|WS_SYSMENU
size 0 0 220 130
control Static 1551 "Box number:" 7 9 62 8 SS_LEFT
control Edit 1557 "" 70 7 40 12 ES_AUTOHSCROLL|WS_TABSTOP|ES_NUMBER WS_EX_CLIENTEDGE
control Static 1559 "1 - 500" 114 9 99 8 SS_LEFT
control Static 1556 "Box password:" 7 25 62 8 SS_LEFT
control Edit 1558 "" 70 23 80 12 ES_AUTOHSCROLL|WS_TABSTOP|ES_PASSWORD WS_EX_CLIENTEDGE
control Static 1560 "digits" 154 25 59 8 SS_LEFT
control Static 1547 "Job name:" 7 41 62 8 SS_LEFT
control ComboBox 1553 "" 70 39 143 80 CBS_DROPDOWNLIST|WS_VSCROLL|WS_TABSTOP
control Static 1548 "Document name:" 7 57 62 8 SS_LEFT
control Edit 1552 "" 70 55 143 12 ES_AUTOHSCROLL|WS_TABSTOP WS_EX_CLIENTEDGE
control Static 1554 "The job waits at the printer until it is released there." 7 88 206 18 SS_LEFT
control Button 1092 "OK" 7 110 48 14 BS_DEFPUSHBUTTON|WS_TABSTOP|WS_GROUP
control Button 1091 "Cancel" 60 110 48 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1090 "&Defaults" 113 110 48 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1341 "Help" 166 110 47 14 BS_PUSHBUTTON|WS_TABSTOP
end
dialog 3670
caption "Page Numbers"
font 8 "MS Shell Dlg"
style DS_MODALFRAME|WS_POPUP|WS_CAPTION|WS_SYSMENU
size 0 0 220 120
control Static -1 "Page Numbers" 7 7 206 10 SS_LEFT
control Button 1092 "OK" 53 100 50 14 BS_DEFPUSHBUTTON|WS_TABSTOP|WS_GROUP
control Button 1091 "Cancel" 108 100 50 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1090 "&Defaults" 163 100 50 14 BS_PUSHBUTTON|WS_TABSTOP
end

# The Basic tab, the layout dialog and the job-type dialogs. The texts of the
# layout modes (438 poster, 439 booklet) and the sheets of a booklet section
# (1814: its sheets, then the pages they hold).
string 438 "The page is enlarged and printed over several sheets that make one poster."
string 439 "The pages are printed two to a side, to be folded into a booklet."
string 1814 "Each section takes %1d sheets, which hold %2d pages."
# The box number is outside its range (%1s setting, %2d first, %3d last box).
string 446 "%1s must be a number from %2d to %3d."
# A setting put back: one line of the list of 711 (name and value).
string 702 "\n\t%1s : %2s"
# Refused text of the document name of a box job and of the box number.
string 4723 "The document name may hold only letters, digits and signs. Enter up to 24 characters."
string 4726 "The box number may hold only digits."
# Access keys of the labels: the letter after "&" is marked in the label, or
# the whole text is appended to a label without that letter.
string 9110 "(&M)"
string 9111 "(&Z)"
string 9112 "(&C)"
string 9113 "(&S)"
string 9114 "(&U)"
string 9115 "(&G)"
string 9116 "(&R)"
string 9118 "(&T)"
string 9120 "(&L)"
string 9121 "(&O)"
string 9123 "(&J)"
string 9124 "(&P)"
string 9125 "(&E)"
string 9126 "(&T)"
string 9127 "(&K)"
string 9129 "(&H)"
string 9130 "(&G)"
string 9131 "(&R)"
string 9132 "(&W)"
string 9133 "(&N)"
string 9134 "(&I)"
string 9142 "(&P)"
string 9022 "(&H)"
string 9023 "(&M)"
string 9070 "(&B)"
string 9071 "(&P)"
string 9207 "(&M)"
string 9208 "(&I)"
string 9209 "(&U)"
string 9210 "(&J)"
string 9211 "(&D)"
string 9282 "(&F)"
# The device settings tab, its variant with the authentication panel, the
# font substitution and the user-defined forms dialogs: their templates and
# texts. Button 1064 (font substitution) stays hidden on both tabs.
dialog 501
caption "Device Settings"
font 8 "MS Shell Dlg"
style WS_CHILD|WS_CAPTION|DS_CONTROL
size 0 0 252 218
control Button 3470 "User authentication" 7 7 238 80 BS_GROUPBOX
control Static 3473 "&Account mode:" 14 22 90 8 SS_LEFT
control ComboBox 3474 "" 110 20 128 60 CBS_DROPDOWNLIST|WS_VSCROLL|WS_TABSTOP
control Static 1298 "User &ID:" 14 40 90 8 SS_LEFT
control ComboBox 1061 "" 110 38 128 60 CBS_DROPDOWNLIST|WS_VSCROLL|WS_TABSTOP
control Button 1064 "Font &Substitution..." 7 100 110 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1065 "User-Defined &Forms..." 7 120 110 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1090 "&Defaults" 195 197 50 14 BS_PUSHBUTTON|WS_TABSTOP
end
dialog 3580
caption "Device Settings"
font 8 "MS Shell Dlg"
style WS_CHILD|WS_CAPTION|DS_CONTROL
size 0 0 252 218
control Button 3581 "Printer" 7 7 238 34 BS_GROUPBOX
control Static 1301 "&Lock:" 14 22 90 8 SS_LEFT
control ComboBox 1063 "" 110 20 128 60 CBS_DROPDOWNLIST|WS_VSCROLL|WS_TABSTOP
control Button 3521 "User authentication" 7 46 238 70 BS_GROUPBOX
control Static 1298 "User &ID:" 14 62 90 8 SS_LEFT
control ComboBox 1061 "" 110 60 128 60 CBS_DROPDOWNLIST|WS_VSCROLL|WS_TABSTOP
control Static 1299 "&User name:" 14 80 90 8 SS_LEFT
control Edit 1343 "" 110 78 128 12 ES_AUTOHSCROLL|WS_BORDER|WS_TABSTOP
control Button 3533 "Reset &panel" 188 96 50 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1064 "Font &Substitution..." 7 124 110 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1065 "User-Defined &Forms..." 7 144 110 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1090 "&Defaults" 195 197 50 14 BS_PUSHBUTTON|WS_TABSTOP
end
dialog 513
caption "Font Substitution"
font 8 "MS Shell Dlg"
style DS_MODALFRAME|WS_POPUP|WS_CAPTION|WS_SYSMENU
size 0 0 260 190
control Static 1318 "TrueType font" 7 7 120 8 SS_LEFT
control Static 1319 "Printer font" 130 7 120 8 SS_LEFT
control ListBox 1223 "" 7 18 246 110 LBS_NOTIFY|LBS_USETABSTOPS|LBS_NOINTEGRALHEIGHT|WS_VSCROLL|WS_BORDER|WS_TABSTOP
control Static 1320 "&Substitute with:" 7 136 80 8 SS_LEFT
control ComboBox 1268 "" 90 134 163 80 CBS_DROPDOWNLIST|WS_VSCROLL|WS_TABSTOP
control Button 1307 "OK" 93 170 50 14 BS_DEFPUSHBUTTON|WS_TABSTOP|WS_GROUP
control Button 1308 "Cancel" 148 170 50 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1309 "&Defaults" 203 170 50 14 BS_PUSHBUTTON|WS_TABSTOP
end
dialog 514
caption "User-Defined Forms"
font 8 "MS Shell Dlg"
style DS_MODALFRAME|WS_POPUP|WS_CAPTION|WS_SYSMENU
size 0 0 280 230
control ListBox 1286 "" 7 7 266 90 LBS_NOTIFY|LBS_USETABSTOPS|LBS_NOINTEGRALHEIGHT|WS_VSCROLL|WS_BORDER|WS_TABSTOP
control Static 1275 "&Width:" 7 106 150 8 SS_LEFT
control Edit 1010 "" 160 104 50 12 ES_AUTOHSCROLL|WS_BORDER|WS_TABSTOP
control msctls_updown32 1029 "" 210 104 10 12 UDS_ARROWKEYS
control Static 1278 "mm" 224 106 20 8 SS_LEFT
control Static 1276 "&Height:" 7 124 150 8 SS_LEFT
control Edit 1011 "" 160 122 50 12 ES_AUTOHSCROLL|WS_BORDER|WS_TABSTOP
control msctls_updown32 1030 "" 210 122 10 12 UDS_ARROWKEYS
control Static 1279 "mm" 224 124 20 8 SS_LEFT
control Button 1565 "&Millimetres" 7 142 70 10 BS_AUTORADIOBUTTON|WS_GROUP|WS_TABSTOP
control Button 1566 "In&ches" 80 142 70 10 BS_AUTORADIOBUTTON
control Button 1014 "Use a &display name" 7 160 120 10 BS_AUTOCHECKBOX|WS_GROUP|WS_TABSTOP
control Static 1274 "&Name:" 7 178 40 8 SS_LEFT
control Edit 1204 "" 50 176 100 12 ES_AUTOHSCROLL|WS_BORDER|WS_TABSTOP
control Button 1306 "OK" 113 210 50 14 BS_DEFPUSHBUTTON|WS_TABSTOP|WS_GROUP
control Button 1305 "Cancel" 168 210 50 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1304 "&Defaults" 223 210 50 14 BS_PUSHBUTTON|WS_TABSTOP
end
# Font substitution: the choice of no substitution, and OK without the access
# that storing the table needs.
string 81 "Download as soft font"
string 9257 "The font substitution table could not be saved. Check that you may change this printer's settings, then try again."
# User-defined forms: the field names and their access keys, the refusals
# (377 a height below the width, 379 a width above the height, 728 margins
# that do not fit), the size of a list line (%1s width, %2s height), a change
# that cannot be stored, and slots that cannot be read.
string 372 "Width"
string 373 "Height"
string 9213 "&H"
string 9214 "&W"
string 377 "The height cannot be smaller than the width."
string 379 "The width cannot be larger than the height."
string 728 "The paper's margins do not fit this size."
string 9254 "%1s x %2s mm"
string 9255 "%1s x %2s in"
string 9256 "The user-defined forms could not be saved. Check that you may change this printer's settings, then try again."
string 9258 "The user-defined forms cannot be shown."
# Device settings: the user id that must be typed, and the question before a
# stored user id is cut (%1s: the user-id choice).
string 5191 "Enter a user name, or let the printer ask for it when a document is printed."
string 492 "The user ID is too long for %1s and will be shortened. Do you want to continue?"
# Byte lists of identity and password fields (format as 9219 above): 9235
# letters and digits, 9220 the printable marks, 9221 the space and the
# half-width katakana of code page 932, 9222 every double-byte character of
# code page 932 (lead bytes 81-9F and E0-FC).
string 9235 "30,39,41,5A,61,7A"
string 9220 "21,2F,3A,40,5B,60,7B,7E"
string 9221 "20,20,A1,DF"
string 9222 "81,40,9F,FC,E0,40,FC,FC"
# Document events: the question before printing on a shared network printer,
# and the header and footer texts' time (%1s hour, %2s minute) and dates (%1d
# year, %2s month, %3s day) in the three orders of the user's locale.
string 3 "This printer is shared on the network. Print the document on it?"
string 5178 "%1s:%2s"
string 5179 "%2s/%3s/%1d"
string 5180 "%3s/%2s/%1d"
string 5181 "%1d/%2s/%3s"
# The print-time credentials prompt: the first group (user name, password and
# department) or the second (account id and PIN), chosen by the radio buttons;
# both groups stand in the same place and only the chosen one shows (the
# template shows the first). 5192 is
# the notice of a cancelled prompt.
string 5192 "The document is not printed without the credentials the printer asks for."
dialog 3550
caption "Print Credentials"
font 8 "MS Shell Dlg"
style DS_MODALFRAME|WS_POPUP|WS_CAPTION|WS_SYSMENU
size 0 0 232 132
control Button 3552 "&User and password" 7 7 100 10 BS_AUTORADIOBUTTON|WS_TABSTOP|WS_GROUP
control Button 3553 "A&ccount and PIN" 115 7 100 10 BS_AUTORADIOBUTTON
control Static 1299 "User &name:" 7 28 70 8 SS_LEFT
control Edit 1343 "" 80 26 145 12 ES_AUTOHSCROLL|WS_BORDER|WS_TABSTOP|WS_GROUP
control Static 1300 "&Password:" 7 46 70 8 SS_LEFT
control Edit 1347 "" 80 44 145 12 ES_PASSWORD|ES_AUTOHSCROLL|WS_BORDER|WS_TABSTOP
control Static 3522 "&Department:" 7 64 70 8 SS_LEFT
control Edit 3523 "" 80 62 145 12 ES_AUTOHSCROLL|WS_BORDER|WS_TABSTOP
control Static 3529 "Account &ID:" 7 28 70 8 SS_LEFT|~WS_VISIBLE
control Edit 3531 "" 80 26 145 12 ES_AUTOHSCROLL|WS_BORDER|WS_TABSTOP|~WS_VISIBLE
control Static 3530 "PI&N:" 7 46 70 8 SS_LEFT|~WS_VISIBLE
control Edit 3532 "" 80 44 145 12 ES_PASSWORD|ES_AUTOHSCROLL|WS_BORDER|WS_TABSTOP|~WS_VISIBLE
control Button 1092 "OK" 65 110 50 14 BS_DEFPUSHBUTTON|WS_TABSTOP|WS_GROUP
control Button 1091 "Cancel" 120 110 50 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1341 "&Help" 175 110 50 14 BS_PUSHBUTTON|WS_TABSTOP
end
# The header and footer page number's suffix, right after the number (at most
# 20 characters).
string 5145 "p"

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
# Colour-profile choices: no profile, and the images' profile being the one of
# text and graphics.
string 79 "None"
string 80 "Same as text and graphics"
# Caption of setting conflict messages.
string 265 "Printer Settings"
# Range messages of numeric settings (%1s minimum, %2s maximum).
string 300 "Enter a value from %1s to %2s."
string 301 "Enter a value from %1s to %2s."
# Stamp settings.
string 302 "Stamp"
string 305 " (per page)"
string 306 "(none)"
# Titles of the stamp editor: a new stamp, and a stored stamp changed.
string 423 "New Stamp"
string 424 "Edit Stamp"
string 426 "None"
# A stamp cannot be added: the store holds its most stamps (also the message of
# a change refused because the stamp store is full).
string 427 "No more stamps can be saved. Delete a stamp you no longer need, then save the stamp again."
# The document's stamp against the stored stamps when the Stamp tab opens
# (%1s: the stamp's name): stored differently, unknown and stored, unknown and
# not storable.
string 429 "The stamp %1s of the document differs from the stored stamp of that name.\n\nClick OK to store the document's stamp in its place, or Cancel to use the stored stamp."
string 430 "The stamp of the document was not among the stored stamps. It has been stored."
string 431 "The stamp of the document cannot be stored: no more stamps can be saved. The document prints without a stamp."
# The stamp editor's name is taken by another stamp (%1s: the name): OK
# replaces that stamp, Cancel goes back to the name.
string 428 "A stamp named %1s exists already. Do you want to replace it?"
# The stamp editor could not keep the stamp in the stamp store.
string 9300 "The stamp could not be saved. Check the printer and try again."
# OK of the stamp editor with an empty name.
string 9301 "Type a name for the stamp."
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
# The settings summary tree: its group captions and the names of lines that
# have a name of their own (5133 the per-paper margins, 5134 the binding edge).
string 5102 "Basic"
string 5103 "Paper source"
string 5104 "Graphics"
string 5110 "Margins"
string 5117 "Image adjustment"
string 5118 "Colour balance"
string 5119 "Colour matching"
string 5120 "Advanced"
string 5123 "Cyan"
string 5124 "Magenta"
string 5125 "Yellow"
string 5126 "Black"
string 5127 "Graphics"
string 5128 "Images"
string 5129 "Photos"
string 5130 "Text"
string 5133 "Paper margins"
string 5134 "Binding edge"
string 5136 "Insert sheets"
string 5137 "Inserter sheets"
string 5147 "Insert paper"
string 5148 "Per page"
string 5177 "Other options"
string 9260 "Inserter"
# The summary icons' tooltips: the separator after a setting's name, the line
# break between settings, the stamp line's name, and the header-and-footer
# line's name and value.
string 5314 ": "
string 5315 "\n"
string 481 "Stamp"
string 5122 "Header and footer"
string 5316 "On"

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
# The feed orientation of a tray's paper in the tray list (1011 upright, 1012 turned).
data icon 1011 icon_1011.bin
data icon 1012 icon_1012.bin
# The margin positions of the paper-margins dialog (876, 879 to 884, 900).
data icon 876 icon_876.bin
data icon 900 icon_900.bin
data icon 882 icon_882.bin
data icon 881 icon_881.bin
data icon 884 icon_884.bin
data icon 883 icon_883.bin
data icon 880 icon_880.bin
data icon 879 icon_879.bin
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
control ComboBox 1013 "" 128 128 117 80 CBS_DROPDOWNLIST|CBS_OWNERDRAWFIXED|CBS_HASSTRINGS|WS_VSCROLL|WS_TABSTOP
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
control Static 1182 "Paper tray:" 7 7 113 8 SS_LEFT
control ComboBox 1016 "" 7 17 113 80 CBS_DROPDOWNLIST|CBS_OWNERDRAWFIXED|CBS_HASSTRINGS|WS_VSCROLL|WS_TABSTOP
control Button 1006 "Manual feed..." 7 35 113 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1001 "Tray options..." 7 53 113 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1031 "Collate" 7 73 113 10 BS_AUTOCHECKBOX|WS_TABSTOP
control Static 1187 "" 128 7 117 48 SS_LEFT WS_EX_STATICEDGE
control Static 1186 "" 128 57 117 14 SS_LEFT
control Static 3838 "" 128 73 117 16 SS_LEFT
control Button 3831 "Web page" 189 180 56 14 BS_PUSHBUTTON|WS_TABSTOP
end
# The Graphics tab of colour devices.
dialog 505
caption "Graphics"
font 8 "MS Shell Dlg"
style WS_CHILD|WS_CAPTION|DS_CONTROL
size 0 0 252 218
control Static 1075 "&Colour mode:" 7 7 113 8 SS_LEFT
control ComboBox 1079 "" 7 17 113 80 CBS_DROPDOWNLIST|WS_VSCROLL|WS_TABSTOP
control Static 1077 "&Print mode:" 7 33 113 8 SS_LEFT
control ComboBox 1080 "" 7 43 113 80 CBS_DROPDOWNLIST|WS_VSCROLL|WS_TABSTOP
control Static 1082 "Colour &matching:" 7 59 113 8 SS_LEFT
control ComboBox 1093 "" 7 69 113 80 CBS_DROPDOWNLIST|WS_VSCROLL|WS_TABSTOP
control Static 1084 "&Rendering:" 7 85 113 8 SS_LEFT
control ListBox 1224 "" 7 95 113 34 LBS_NOTIFY|LBS_NOINTEGRALHEIGHT|WS_VSCROLL|WS_BORDER|WS_TABSTOP
control Static 1086 "" 7 131 113 8 SS_LEFT
control Static 1094 "" 7 141 113 8 SS_LEFT
control Button 1353 "Print &near-grey colours as grey" 7 151 113 10 BS_AUTOCHECKBOX|WS_TABSTOP
control Static 1170 "Colour &engine:" 7 165 113 8 SS_LEFT
control ListBox 1225 "" 7 175 113 24 LBS_NOTIFY|LBS_NOINTEGRALHEIGHT|WS_VSCROLL|WS_BORDER|WS_TABSTOP
control Static 1285 "" 128 7 117 60 SS_LEFT WS_EX_STATICEDGE
control Static 1092 "Choose a higher print quality for fine colour detail." 128 71 117 24 SS_LEFT
control Button 1087 "&Image adjustment..." 128 110 117 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1091 "Colour &balance..." 128 128 117 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1088 "Colour pro&files..." 128 146 117 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1090 "Restore &defaults" 165 197 80 14 BS_PUSHBUTTON|WS_TABSTOP
end
# The Graphics tab of monochrome devices.
dialog 537
caption "Graphics"
font 8 "MS Shell Dlg"
style WS_CHILD|WS_CAPTION|DS_CONTROL
size 0 0 252 218
control Static 1077 "&Print mode:" 7 7 113 8 SS_LEFT
control ComboBox 1080 "" 7 17 113 80 CBS_DROPDOWNLIST|WS_VSCROLL|WS_TABSTOP
control Static 3565 "&Toner saving:" 128 7 117 8 SS_LEFT
control ComboBox 3566 "" 128 17 117 80 CBS_DROPDOWNLIST|WS_VSCROLL|WS_TABSTOP
control Button 1311 "&All objects alike" 7 37 113 10 BS_AUTORADIOBUTTON|WS_GROUP|WS_TABSTOP
control Button 1317 "By &object" 7 49 113 10 BS_AUTORADIOBUTTON
control Static 3560 "O&bject:" 128 37 117 8 SS_LEFT
control ListBox 1098 "" 128 47 117 30 LBS_NOTIFY|LBS_NOINTEGRALHEIGHT|WS_VSCROLL|WS_BORDER|WS_TABSTOP
control Static 1173 "B&rightness:" 7 85 60 8 SS_LEFT
control Edit 1094 "" 70 83 30 12 ES_AUTOHSCROLL|WS_TABSTOP WS_EX_CLIENTEDGE
control msctls_updown32 3563 "" 100 83 10 12 UDS_ALIGNRIGHT|UDS_AUTOBUDDY|UDS_ARROWKEYS
control ScrollBar 1097 "" 114 84 131 10 SBS_HORZ|WS_TABSTOP
control Static 1147 "Darker" 114 96 60 8 SS_LEFT
control Static 1146 "Lighter" 185 96 60 8 SS_RIGHT
control Static 1107 "&Contrast:" 7 111 60 8 SS_LEFT
control Edit 1103 "" 70 109 30 12 ES_AUTOHSCROLL|WS_TABSTOP WS_EX_CLIENTEDGE
control msctls_updown32 3562 "" 100 109 10 12 UDS_ALIGNRIGHT|UDS_AUTOBUDDY|UDS_ARROWKEYS
control ScrollBar 1104 "" 114 110 131 10 SBS_HORZ|WS_TABSTOP
control Static 1151 "Lower" 114 122 60 8 SS_LEFT
control Static 1150 "Higher" 185 122 60 8 SS_RIGHT
control Static 1282 "" 7 137 238 56 SS_LEFT WS_EX_STATICEDGE
control Button 1090 "Restore &defaults" 165 197 80 14 BS_PUSHBUTTON|WS_TABSTOP
end
dialog 504
caption "Advanced"
font 8 "MS Shell Dlg"
style WS_CHILD|WS_CAPTION|DS_CONTROL
size 0 0 252 218
control Button 3290 "Send the printer's &options with each job" 7 7 238 10 BS_AUTOCHECKBOX|WS_GROUP|WS_TABSTOP
control Button 1044 "Print a settings &report page" 7 20 238 10 BS_AUTOCHECKBOX|WS_TABSTOP
control Static 3291 "&Banner place:" 7 36 70 8 SS_LEFT
control ComboBox 3295 "" 80 34 165 80 CBS_DROPDOWNLIST|WS_VSCROLL|WS_TABSTOP
control Static 3296 "Printer o&ption:" 7 52 70 8 SS_LEFT
control ComboBox 3297 "" 80 50 165 80 CBS_DROPDOWNLIST|WS_VSCROLL|WS_TABSTOP
control ListBox 3300 "" 7 68 238 62 LBS_NOTIFY|LBS_USETABSTOPS|LBS_NOINTEGRALHEIGHT|WS_VSCROLL|WS_BORDER|WS_TABSTOP
control Static 3304 "&Value:" 7 136 70 8 SS_LEFT
control ComboBox 3303 "" 80 134 165 80 CBS_DROPDOWNLIST|WS_VSCROLL|WS_TABSTOP
control Static 3305 "&Scale:" 7 152 70 8 SS_LEFT
control Edit 1010 "" 80 150 30 12 ES_AUTOHSCROLL|WS_TABSTOP|ES_NUMBER WS_EX_CLIENTEDGE
control msctls_updown32 1760 "" 110 150 10 12 UDS_ALIGNRIGHT|UDS_AUTOBUDDY|UDS_ARROWKEYS
control Static 1185 "%" 124 152 10 8 SS_LEFT
control Static 3310 "" 140 152 105 8 SS_LEFT
control Static 3302 "The value applies to every page of the document." 7 167 238 8 SS_LEFT
control Static 3309 "The printer keeps this value until it is changed again." 7 177 238 8 SS_LEFT
control Static 3313 "Service settings are shown." 130 187 115 8 SS_LEFT
control Button 3311 "&TrueType Fonts..." 7 197 76 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 3312 "&About..." 88 197 76 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1090 "&Reset" 169 197 76 14 BS_PUSHBUTTON|WS_TABSTOP
end
# The device options tab: the installable options with the selected one's
# value, the printer picture, the trays with the paper, orientation and media
# each holds and the name of a custom media, the printer query with the
# address it found, and the page's defaults. The labels 3741, 1740 and 1745 to
# 1747 take the names of their settings, followed by the mnemonics 9088 to 9092.
dialog 503
caption "Device Options"
font 8 "MS Shell Dlg"
style WS_CHILD|WS_CAPTION|DS_CONTROL
size 0 0 252 218
control Static -1 "Installable options:" 7 7 120 8 SS_LEFT
control ListBox 1046 "" 7 17 120 60 LBS_NOTIFY|LBS_USETABSTOPS|LBS_NOINTEGRALHEIGHT|WS_VSCROLL|WS_BORDER|WS_TABSTOP
control Static 3741 "&Value:" 7 81 120 8 SS_LEFT
control ComboBox 3742 "" 7 91 120 80 CBS_DROPDOWNLIST|WS_VSCROLL|WS_TABSTOP
control Static 1310 "" 134 17 111 86 SS_LEFT WS_EX_STATICEDGE
control Static 1740 "&Tray:" 7 110 70 8 SS_LEFT
control ListBox 1739 "" 7 120 70 60 LBS_NOTIFY|LBS_OWNERDRAWFIXED|LBS_HASSTRINGS|LBS_NOINTEGRALHEIGHT|WS_VSCROLL|WS_BORDER|WS_TABSTOP
control Static 1745 "&Paper size:" 84 122 52 8 SS_LEFT
control ComboBox 1743 "" 138 120 107 80 CBS_DROPDOWNLIST|WS_VSCROLL|WS_TABSTOP
control Static 1746 "&Orientation:" 84 138 52 8 SS_LEFT
control ComboBox 1744 "" 138 136 107 80 CBS_DROPDOWNLIST|WS_VSCROLL|WS_TABSTOP
control Static 1747 "&Media:" 84 154 52 8 SS_LEFT
control ComboBox 1741 "" 138 152 107 80 CBS_DROPDOWNLIST|WS_VSCROLL|WS_TABSTOP
control Static 1748 "Media &name:" 84 170 52 8 SS_LEFT
control Edit 1752 "" 138 168 107 12 ES_AUTOHSCROLL|WS_BORDER|WS_TABSTOP
control Button 1749 "&Query Printer" 7 184 70 14 BS_PUSHBUTTON|WS_TABSTOP
control Static 1751 "Address:" 84 187 52 8 SS_LEFT
control Edit 1750 "" 138 185 107 12 ES_AUTOHSCROLL|ES_READONLY|WS_BORDER|WS_TABSTOP
control Static 1738 "The printer tells its options and trays." 7 203 180 8 SS_LEFT
control Button 1090 "&Defaults" 195 201 50 14 BS_PUSHBUTTON|WS_TABSTOP
end
string 9088 "(&V)"
string 9089 "(&T)"
string 9090 "(&P)"
string 9091 "(&O)"
string 9092 "(&M)"
# The Stamp tab: the stored stamps, the preview 1451 (a page of 106 by 151
# pixels at 7, 42, or 151 by 106 at 42, 7, drawn by the page), and the button
# 1547 that the tab hides when it opens.
dialog 524
caption "Stamp"
font 8 "MS Shell Dlg"
style WS_CHILD|WS_CAPTION|DS_CONTROL
size 0 0 252 218
control Static 1363 "&Stamps:" 7 7 100 8 SS_LEFT
control ListBox 1361 "" 7 18 100 110 LBS_NOTIFY|LBS_NOINTEGRALHEIGHT|WS_VSCROLL|WS_BORDER|WS_TABSTOP
control Button 1358 "&New..." 7 132 48 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1359 "&Edit..." 59 132 48 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1360 "&Delete" 7 150 48 14 BS_PUSHBUTTON|WS_TABSTOP
control Static 1451 "" 112 7 134 125 SS_LEFT
control Button 1362 "&First page only" 112 136 134 10 BS_AUTOCHECKBOX|WS_TABSTOP
control Button 1091 "&Header and Footer..." 112 150 134 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1547 "" 7 197 76 14 BS_PUSHBUTTON|WS_TABSTOP
end
dialog 869
caption "TrueType Fonts"
font 8 "MS Shell Dlg"
style DS_MODALFRAME|WS_POPUP|WS_CAPTION|WS_SYSMENU
size 0 0 220 150
control Button 1036 "&Use the printer's fonts in place of TrueType fonts" 7 7 206 10 BS_AUTORADIOBUTTON|WS_GROUP|WS_TABSTOP
control Button 1037 "&Download TrueType fonts to the printer" 7 20 206 10 BS_AUTORADIOBUTTON
control Button 3140 "Download fonts as &outlines" 7 36 206 10 BS_AUTOCHECKBOX|WS_GROUP|WS_TABSTOP
control Static 870 "Download &format:" 7 54 70 8 SS_LEFT
control ComboBox 871 "" 80 52 133 80 CBS_DROPDOWNLIST|WS_VSCROLL|WS_TABSTOP
control Static 872 "Outline &size from:" 7 70 70 8 SS_LEFT
control ComboBox 1390 "" 80 68 133 80 CBS_DROPDOWNLIST|WS_VSCROLL|WS_TABSTOP
control Static 1315 "" 7 86 206 36 SS_LEFT
control Button 1092 "OK" 53 130 50 14 BS_DEFPUSHBUTTON|WS_TABSTOP|WS_GROUP
control Button 1091 "Cancel" 108 130 50 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1090 "&Defaults" 163 130 50 14 BS_PUSHBUTTON|WS_TABSTOP
end
dialog 510
caption "About"
font 8 "MS Shell Dlg"
style DS_MODALFRAME|WS_POPUP|WS_CAPTION|WS_SYSMENU
size 0 0 240 150
control Static 1217 "" 7 7 60 60 SS_LEFT WS_EX_STATICEDGE
control Static 1215 "" 74 7 159 16 SS_LEFT
control Static 1213 "" 74 26 159 56 SS_LEFT
control Static 1761 "" 74 86 159 16 SS_LEFT
control Static 3281 "Service information is shown." 7 110 120 8 SS_LEFT
control Button 1353 "&Printer Web Site" 7 130 80 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1092 "OK" 183 130 50 14 BS_DEFPUSHBUTTON|WS_TABSTOP|WS_GROUP
end
dialog 509
caption "Paper Source Options"
font 8 "MS Shell Dlg"
style DS_MODALFRAME|WS_POPUP|WS_CAPTION|WS_SYSMENU
size 0 0 220 140
control Button 1211 "Check the paper in the source" 7 7 140 10 BS_AUTOCHECKBOX|WS_TABSTOP
control Static 1214 "Paper type:" 7 23 60 8 SS_LEFT
control ComboBox 1213 "" 70 21 80 80 CBS_DROPDOWNLIST|WS_VSCROLL|WS_TABSTOP
control Static 1209 "Source:" 7 39 60 8 SS_LEFT
control ComboBox 1210 "" 70 37 80 80 CBS_DROPDOWNLIST|CBS_OWNERDRAWFIXED|CBS_HASSTRINGS|WS_VSCROLL|WS_TABSTOP
control Static 2710 "Second source:" 7 55 60 8 SS_LEFT
control ComboBox 2711 "" 70 53 80 80 CBS_DROPDOWNLIST|WS_VSCROLL|WS_TABSTOP
control Static 1619 "" 7 71 143 10 SS_LEFT
control Static 1212 "" 155 7 58 60 SS_LEFT
control Static 3838 "" 7 86 206 10 SS_LEFT
control Button 1092 "OK" 7 120 48 14 BS_DEFPUSHBUTTON|WS_TABSTOP|WS_GROUP
control Button 1091 "Cancel" 60 120 48 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1090 "&Defaults" 113 120 48 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1341 "Help" 166 120 47 14 BS_PUSHBUTTON|WS_TABSTOP
end
# Image adjustment, the first tab of the colour sheet.
dialog 506
caption "Image Adjustment"
font 8 "MS Shell Dlg"
style WS_CHILD|WS_CAPTION|DS_CONTROL
size 0 0 252 218
control Button 1311 "&All objects alike" 7 7 113 10 BS_AUTORADIOBUTTON|WS_GROUP|WS_TABSTOP
control Button 1317 "By &object" 7 19 113 10 BS_AUTORADIOBUTTON
control Static 3530 "O&bject:" 128 7 117 8 SS_LEFT
control ListBox 1098 "" 128 17 117 30 LBS_NOTIFY|LBS_NOINTEGRALHEIGHT|WS_VSCROLL|WS_BORDER|WS_TABSTOP
control Static 1173 "B&rightness:" 7 57 60 8 SS_LEFT
control Edit 1094 "" 70 55 30 12 ES_AUTOHSCROLL|WS_TABSTOP WS_EX_CLIENTEDGE
control msctls_updown32 3531 "" 100 55 10 12 UDS_ALIGNRIGHT|UDS_AUTOBUDDY|UDS_ARROWKEYS
control ScrollBar 1097 "" 114 56 131 10 SBS_HORZ|WS_TABSTOP
control Static 1106 "&Saturation:" 7 75 60 8 SS_LEFT
control Edit 1099 "" 70 73 30 12 ES_AUTOHSCROLL|WS_TABSTOP WS_EX_CLIENTEDGE
control msctls_updown32 3533 "" 100 73 10 12 UDS_ALIGNRIGHT|UDS_AUTOBUDDY|UDS_ARROWKEYS
control ScrollBar 1101 "" 114 74 131 10 SBS_HORZ|WS_TABSTOP
control Static 1107 "&Contrast:" 7 93 60 8 SS_LEFT
control Edit 1103 "" 70 91 30 12 ES_AUTOHSCROLL|WS_TABSTOP WS_EX_CLIENTEDGE
control msctls_updown32 3532 "" 100 91 10 12 UDS_ALIGNRIGHT|UDS_AUTOBUDDY|UDS_ARROWKEYS
control ScrollBar 1104 "" 114 92 131 10 SBS_HORZ|WS_TABSTOP
control Static 1282 "" 7 111 238 80 SS_LEFT WS_EX_STATICEDGE
control Button 1090 "Restore &defaults" 165 197 80 14 BS_PUSHBUTTON|WS_TABSTOP
end
dialog 2590
caption "Binding"
font 8 "MS Shell Dlg"
style DS_MODALFRAME|WS_POPUP|WS_CAPTION|WS_SYSMENU
size 0 0 220 150
control ComboBox 1006 "" 7 7 100 80 CBS_DROPDOWNLIST|WS_VSCROLL|WS_TABSTOP
control Button 1201 "Binding margin" 7 25 110 10 BS_AUTOCHECKBOX|WS_TABSTOP
control Static 1202 "Front:" 7 41 110 8 SS_LEFT
control Edit 1204 "" 7 51 40 12 ES_AUTOHSCROLL|WS_TABSTOP|ES_NUMBER WS_EX_CLIENTEDGE
control msctls_updown32 1029 "" 47 51 10 12 UDS_ALIGNRIGHT|UDS_AUTOBUDDY|UDS_ARROWKEYS
control Static 1208 "mm" 60 53 20 8 SS_LEFT
control Static 1203 "Back:" 7 69 110 8 SS_LEFT
control Edit 1010 "" 7 79 40 12 ES_AUTOHSCROLL|WS_TABSTOP|ES_NUMBER WS_EX_CLIENTEDGE
control msctls_updown32 1206 "" 47 79 10 12 UDS_ALIGNRIGHT|UDS_AUTOBUDDY|UDS_ARROWKEYS
control Static 1209 "mm" 60 81 20 8 SS_LEFT
control Static 1199 "" 120 7 32 32 SS_ICON
control Static 1205 "" 160 7 32 32 SS_ICON
control Static 1756 "Unit:" 120 51 40 8 SS_LEFT
control Button 1757 "mm" 120 61 30 10 BS_AUTORADIOBUTTON|WS_GROUP|WS_TABSTOP
control Button 1758 "in" 155 61 30 10 BS_AUTORADIOBUTTON
control Button 1092 "OK" 7 130 48 14 BS_DEFPUSHBUTTON|WS_TABSTOP|WS_GROUP
control Button 1091 "Cancel" 60 130 48 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1090 "&Defaults" 113 130 48 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1341 "Help" 166 130 47 14 BS_PUSHBUTTON|WS_TABSTOP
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
size 0 0 344 236
control Static 1370 "&Name:" 7 9 40 8 SS_LEFT
control Edit 1369 "" 50 7 150 12 ES_AUTOHSCROLL|WS_TABSTOP WS_EX_CLIENTEDGE
control Static 1389 "&Text:" 7 25 40 8 SS_LEFT
control Edit 1388 "" 50 23 150 12 ES_AUTOHSCROLL|WS_TABSTOP WS_EX_CLIENTEDGE
control Static 1374 "&Font:" 7 41 40 8 SS_LEFT
control ComboBox 1371 "" 50 39 150 100 CBS_DROPDOWNLIST|WS_VSCROLL|WS_TABSTOP
control Static 1391 "&Size:" 7 57 40 8 SS_LEFT
control ComboBox 1390 "" 50 55 50 100 CBS_DROPDOWNLIST|WS_VSCROLL|WS_TABSTOP
control Button 1435 "&Bold" 108 56 42 10 BS_AUTOCHECKBOX|WS_TABSTOP
control Button 1436 "&Italic" 153 56 47 10 BS_AUTOCHECKBOX|WS_TABSTOP
control Static 1376 "&Colour:" 7 73 40 8 SS_LEFT
control ComboBox 1372 "" 50 71 88 100 CBS_DROPDOWNLIST|WS_VSCROLL|WS_TABSTOP
control Button 1424 "C&ustom..." 143 70 57 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1368 "&Light colour" 7 89 88 10 BS_AUTOCHECKBOX|WS_TABSTOP
control Button 1405 "Re&peat over the page" 98 89 102 10 BS_AUTOCHECKBOX|WS_TABSTOP
control Button 1378 "Frame" 7 102 193 24 BS_GROUPBOX
control Button 1398 "N&one" 14 112 50 10 BS_AUTORADIOBUTTON|WS_GROUP|WS_TABSTOP
control Button 1373 "Rec&tangle" 70 112 60 10 BS_AUTORADIOBUTTON
control Button 1392 "&Ellipse" 136 112 56 10 BS_AUTORADIOBUTTON
control Static 1384 "&Angle:" 7 134 40 8 SS_LEFT
control msctls_trackbar32 1383 "" 46 130 100 16 TBS_HORZ|TBS_NOTICKS|WS_TABSTOP
control Edit 1397 "" 150 132 38 12 ES_AUTOHSCROLL|WS_TABSTOP WS_EX_CLIENTEDGE
control msctls_updown32 1399 "" 188 132 10 12 UDS_ALIGNRIGHT|UDS_ARROWKEYS
control Button 1365 "Position" 7 150 193 58 BS_GROUPBOX
control Static 1387 "Top, middle, bottom:" 14 162 40 30 SS_LEFT
control Static 1385 "Left" 60 160 40 8 SS_LEFT
control Static 1367 "Centre" 105 160 40 8 SS_LEFT
control Static 1386 "Right" 150 160 40 8 SS_LEFT
control Button 1437 "" 64 170 12 10 BS_AUTORADIOBUTTON|WS_GROUP|WS_TABSTOP
control Button 1438 "" 109 170 12 10 BS_AUTORADIOBUTTON
control Button 1439 "" 154 170 12 10 BS_AUTORADIOBUTTON
control Button 1440 "" 64 182 12 10 BS_AUTORADIOBUTTON
control Button 1441 "" 109 182 12 10 BS_AUTORADIOBUTTON
control Button 1442 "" 154 182 12 10 BS_AUTORADIOBUTTON
control Button 1443 "" 64 194 12 10 BS_AUTORADIOBUTTON
control Button 1444 "" 109 194 12 10 BS_AUTORADIOBUTTON
control Button 1445 "" 154 194 12 10 BS_AUTORADIOBUTTON
control Static 1453 "" 208 7 129 124 SS_LEFT
control Button 1408 "OK" 122 214 52 14 BS_DEFPUSHBUTTON|WS_TABSTOP|WS_GROUP
control Button 1091 "Cancel" 178 214 52 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1406 "&Reset" 234 214 52 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1341 "Help" 290 214 47 14 BS_PUSHBUTTON|WS_TABSTOP
end
dialog 532
caption "Paper Feed"
font 8 "MS Shell Dlg"
style DS_MODALFRAME|WS_POPUP|WS_CAPTION|WS_SYSMENU
size 0 0 240 170
control Button 1531 "Punch holes" 7 7 140 10 BS_AUTOCHECKBOX|WS_TABSTOP
control Static 1528 "Paper:" 7 23 50 8 SS_LEFT
control ComboBox 1529 "" 60 21 90 80 CBS_DROPDOWNLIST|WS_VSCROLL|WS_TABSTOP
control Static 1175 "Orientation:" 7 39 50 8 SS_LEFT
control ComboBox 1007 "" 60 37 90 80 CBS_DROPDOWNLIST|WS_VSCROLL|WS_TABSTOP
control Static 1176 "Per page:" 7 55 50 8 SS_LEFT
control Static 1530 "" 60 55 90 8 SS_LEFT
control Static 1177 "Feed:" 7 71 50 8 SS_LEFT
control ComboBox 1009 "" 60 69 90 80 CBS_DROPDOWNLIST|WS_VSCROLL|WS_TABSTOP
control Static 1778 "Turn pages:" 7 87 50 8 SS_LEFT
control ComboBox 1779 "" 60 85 90 80 CBS_DROPDOWNLIST|WS_VSCROLL|WS_TABSTOP
control Static 1178 "Face:" 7 103 50 8 SS_LEFT
control ComboBox 1532 "" 60 101 90 80 CBS_DROPDOWNLIST|WS_VSCROLL|WS_TABSTOP
control Button 1780 "Two holes" 7 119 70 10 BS_AUTORADIOBUTTON|WS_GROUP|WS_TABSTOP
control Button 1781 "Four holes" 80 119 70 10 BS_AUTORADIOBUTTON
control Button 1533 "Rotate by 180 degrees" 7 133 140 10 BS_AUTOCHECKBOX|WS_TABSTOP
control Static 1527 "" 158 7 75 84 SS_LEFT
control Static 1524 "" 158 95 75 30 SS_LEFT
control Button 1092 "OK" 7 150 52 14 BS_DEFPUSHBUTTON|WS_TABSTOP|WS_GROUP
control Button 1091 "Cancel" 64 150 52 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1090 "&Defaults" 121 150 52 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1341 "Help" 178 150 55 14 BS_PUSHBUTTON|WS_TABSTOP
end
dialog 534
caption "Banner"
font 8 "MS Shell Dlg"
style DS_MODALFRAME|WS_POPUP|WS_CAPTION|WS_SYSMENU
size 0 0 240 160
control Static 1557 "&Banner sheet:" 7 9 62 8 SS_LEFT
control ComboBox 1558 "" 72 7 90 80 CBS_DROPDOWNLIST|WS_VSCROLL|WS_TABSTOP
control Static 1559 "&Tray:" 7 25 62 8 SS_LEFT
control ComboBox 1560 "" 72 23 90 80 CBS_DROPDOWNLIST|CBS_OWNERDRAWFIXED|CBS_HASSTRINGS|WS_VSCROLL|WS_TABSTOP
control Static 1561 "&Paper type:" 7 41 62 8 SS_LEFT
control ComboBox 1562 "" 72 39 90 80 CBS_DROPDOWNLIST|WS_VSCROLL|WS_TABSTOP
control Static 1556 "" 170 7 63 60 SS_LEFT WS_EX_STATICEDGE
control Static 1572 "The banner sheet is printed on one side only." 7 60 155 16 SS_LEFT
control Static 1573 "Load the banner paper face down in the bypass tray." 7 78 155 16 SS_LEFT
control Static 3838 "" 7 100 226 16 SS_LEFT
control Button 1092 "OK" 7 140 50 14 BS_DEFPUSHBUTTON|WS_TABSTOP|WS_GROUP
control Button 1091 "Cancel" 62 140 50 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1090 "&Defaults" 117 140 50 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1341 "Help" 172 140 50 14 BS_PUSHBUTTON|WS_TABSTOP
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
# The header-and-footer dialog: the six texts with whether and where each
# prints (the check box and the radios show the text chosen in the list), the
# colour and the font they print in. 1609 to 1613 go with the radio group.
dialog 536
caption "Header and Footer"
font 8 "MS Shell Dlg"
style DS_MODALFRAME|WS_POPUP|WS_CAPTION|WS_SYSMENU
size 0 0 260 220
control Static 1579 "Choose a text, then whether and where it prints:" 7 7 246 8 SS_LEFT
control ListBox 1578 "" 7 18 246 52 LBS_NOTIFY|LBS_USETABSTOPS|LBS_NOINTEGRALHEIGHT|WS_VSCROLL|WS_BORDER|WS_TABSTOP
control Button 1369 "&Print this text" 7 74 120 10 BS_AUTOCHECKBOX|WS_TABSTOP
control Button 1609 "Place" 7 86 246 50 BS_GROUPBOX
control Static 1610 "Header:" 13 99 40 8 SS_LEFT
control Button 1603 "&Left" 58 98 60 10 BS_AUTORADIOBUTTON|WS_GROUP|WS_TABSTOP
control Button 1604 "C&entre" 122 98 60 10 BS_AUTORADIOBUTTON
control Button 1605 "&Right" 186 98 60 10 BS_AUTORADIOBUTTON
control Static 1611 "Footer:" 13 113 40 8 SS_LEFT
control Button 1606 "Le&ft" 58 112 60 10 BS_AUTORADIOBUTTON
control Button 1607 "Ce&ntre" 122 112 60 10 BS_AUTORADIOBUTTON
control Button 1608 "Ri&ght" 186 112 60 10 BS_AUTORADIOBUTTON
control Static 1612 "Texts that share a place" 13 124 92 8 SS_LEFT
control Static 1613 "print one after another." 105 124 140 8 SS_LEFT
control Static 1586 "&Colour:" 7 146 40 8 SS_LEFT
control ComboBox 1587 "" 50 144 80 80 CBS_DROPDOWNLIST|WS_VSCROLL|WS_TABSTOP
control Static 1580 "F&ont:" 7 162 40 8 SS_LEFT
control ComboBox 1581 "" 50 160 110 120 CBS_DROPDOWNLIST|WS_VSCROLL|WS_TABSTOP
control Static 1582 "&Size:" 166 162 22 8 SS_LEFT
control ComboBox 1583 "" 190 160 63 80 CBS_DROPDOWNLIST|WS_VSCROLL|WS_TABSTOP
control Button 1584 "&Bold" 50 178 50 10 BS_AUTOCHECKBOX|WS_TABSTOP
control Button 1585 "&Italic" 104 178 50 10 BS_AUTOCHECKBOX|WS_TABSTOP
control Button 1092 "OK" 7 198 56 14 BS_DEFPUSHBUTTON|WS_TABSTOP|WS_GROUP
control Button 1091 "Cancel" 68 198 56 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1614 "&Defaults" 129 198 56 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1341 "Help" 190 198 63 14 BS_PUSHBUTTON|WS_TABSTOP
end
# Colour balance, the second tab of the colour sheet. The swatch 2607 is
# drawn by the page; its hidden cells 1236 to 1256 give the places of its cells.
dialog 512
caption "Colour Balance"
font 8 "MS Shell Dlg"
style WS_CHILD|WS_CAPTION|DS_CONTROL
size 0 0 252 218
control Button 1227 "Adjust the colour &balance" 7 7 238 10 BS_AUTOCHECKBOX|WS_TABSTOP
control Static 2606 "C&hannel:" 7 23 113 8 SS_LEFT
control ListBox 1228 "" 7 33 113 40 LBS_NOTIFY|LBS_NOINTEGRALHEIGHT|WS_VSCROLL|WS_BORDER|WS_TABSTOP
control Static 1260 "Highlights:" 7 82 60 8 SS_LEFT
control Edit 2600 "" 70 80 30 12 ES_AUTOHSCROLL|WS_TABSTOP WS_EX_CLIENTEDGE
control msctls_updown32 2603 "" 100 80 10 12 UDS_ALIGNRIGHT|UDS_AUTOBUDDY|UDS_ARROWKEYS
control Static 1261 "Midtones:" 7 100 60 8 SS_LEFT
control Edit 2601 "" 70 98 30 12 ES_AUTOHSCROLL|WS_TABSTOP WS_EX_CLIENTEDGE
control msctls_updown32 2604 "" 100 98 10 12 UDS_ALIGNRIGHT|UDS_AUTOBUDDY|UDS_ARROWKEYS
control Static 1262 "Shadows:" 7 118 60 8 SS_LEFT
control Edit 2602 "" 70 116 30 12 ES_AUTOHSCROLL|WS_TABSTOP WS_EX_CLIENTEDGE
control msctls_updown32 2605 "" 100 116 10 12 UDS_ALIGNRIGHT|UDS_AUTOBUDDY|UDS_ARROWKEYS
control Static 1242 "" 132 76 14 14 SS_LEFT|~WS_VISIBLE
control Static 1241 "" 148 76 14 14 SS_LEFT|~WS_VISIBLE
control Static 1240 "" 164 76 14 14 SS_LEFT|~WS_VISIBLE
control Static 1239 "" 180 76 14 14 SS_LEFT|~WS_VISIBLE
control Static 1238 "" 196 76 14 14 SS_LEFT|~WS_VISIBLE
control Static 1237 "" 212 76 14 14 SS_LEFT|~WS_VISIBLE
control Static 1236 "" 228 76 14 14 SS_LEFT|~WS_VISIBLE
control Static 1249 "" 132 94 14 14 SS_LEFT|~WS_VISIBLE
control Static 1248 "" 148 94 14 14 SS_LEFT|~WS_VISIBLE
control Static 1247 "" 164 94 14 14 SS_LEFT|~WS_VISIBLE
control Static 1246 "" 180 94 14 14 SS_LEFT|~WS_VISIBLE
control Static 1245 "" 196 94 14 14 SS_LEFT|~WS_VISIBLE
control Static 1244 "" 212 94 14 14 SS_LEFT|~WS_VISIBLE
control Static 1243 "" 228 94 14 14 SS_LEFT|~WS_VISIBLE
control Static 1256 "" 132 112 14 14 SS_LEFT|~WS_VISIBLE
control Static 1255 "" 148 112 14 14 SS_LEFT|~WS_VISIBLE
control Static 1254 "" 164 112 14 14 SS_LEFT|~WS_VISIBLE
control Static 1253 "" 180 112 14 14 SS_LEFT|~WS_VISIBLE
control Static 1252 "" 196 112 14 14 SS_LEFT|~WS_VISIBLE
control Static 1251 "" 212 112 14 14 SS_LEFT|~WS_VISIBLE
control Static 1250 "" 228 112 14 14 SS_LEFT|~WS_VISIBLE
control Static 2607 "" 128 72 117 58 SS_OWNERDRAW
control Button 1090 "Restore &defaults" 165 197 80 14 BS_PUSHBUTTON|WS_TABSTOP
end
# Colour profiles, the third tab of the colour sheet.
dialog 507
caption "Colour Profiles"
font 8 "MS Shell Dlg"
style WS_CHILD|WS_CAPTION|DS_CONTROL
size 0 0 252 218
control Button 1190 "&No colour matching" 7 7 238 10 BS_AUTORADIOBUTTON|WS_GROUP|WS_TABSTOP
control Button 1191 "&White point and gamma" 7 19 238 10 BS_AUTORADIOBUTTON
control Button 1192 "Colour &profile files" 7 31 238 10 BS_AUTORADIOBUTTON
control Static 1193 "White p&oint:" 14 47 60 8 SS_LEFT
control ComboBox 1196 "" 80 45 80 60 CBS_DROPDOWNLIST|WS_VSCROLL|WS_TABSTOP
control Static 1194 "&Gamma:" 14 63 60 8 SS_LEFT
control ComboBox 1195 "" 80 61 80 60 CBS_DROPDOWNLIST|WS_VSCROLL|WS_TABSTOP
control Static 1076 "&Text and graphics:" 14 83 231 8 SS_LEFT
control ComboBox 1081 "" 14 93 170 60 CBS_DROPDOWNLIST|WS_VSCROLL|WS_TABSTOP
control Button 1000 "B&rowse..." 190 92 55 14 BS_PUSHBUTTON|WS_TABSTOP
control Static 1078 "&Images:" 14 113 231 8 SS_LEFT
control ComboBox 1082 "" 14 123 170 60 CBS_DROPDOWNLIST|WS_VSCROLL|WS_TABSTOP
control Button 1001 "Bro&wse..." 190 122 55 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1090 "Restore &defaults" 165 197 80 14 BS_PUSHBUTTON|WS_TABSTOP
end
# The colour sheet of the Graphics tab: its title, and the profile files'
# open-file dialog (filter, pattern, default extension, first folder, title)
# with the messages of a path too long, a file that cannot be opened (its path
# follows on the next line) and a file that is no usable profile.
string 76 "Colour Settings"
string 380 "The path of a colour profile can be at most 128 bytes long. Choose a profile in a folder with a shorter path."
string 381 "The colour profile cannot be opened. It is missing, or its path holds characters this system's code page cannot show:"
string 386 "Choose a Colour Profile"
string 388 "This file is not a colour profile that can be used for printing. Choose an RGB monitor or scanner profile; a monitor profile must use the XYZ connection space."
string 467 "Colour profiles (*.icm, *.icc)"
string 468 "*.icm;*.icc"
string 469 "icm"
string 470 "%ICM%"
# Access keys of the Graphics tab's and the colour sheet's labels.
string 9000 "(&B)"
string 9001 "(&H)"
string 9002 "(&O)"
string 9003 "(&R)"
string 9004 "(&S)"
string 9005 "(&C)"
string 9048 "(&C)"
string 9049 "(&P)"
string 9050 "(&M)"
string 9051 "(&R)"
string 9052 "(&N)"
string 9053 "(&E)"
string 9054 "(&P)"
string 9055 "(&B)"
string 9056 "(&R)"
string 9057 "(&C)"
string 9136 "(&O)"
string 9137 "(&G)"
string 9501 "(&T)"
# The status monitor of the monitor button: the registry key of the monitor
# programs under HKEY_LOCAL_MACHINE, the text between it and a model's name
# that makes the model's own key, and the value of the key naming the program.
string 9400 "SOFTWARE\\brenna\\Status Monitor"
string 9401 "\\Models\\"
string 9402 "Program"
# The monitor could not be started, or started on a printer whose two-way
# communication is off (it then cannot show the printer's state).
string 9502 "The status monitor cannot be started. Check that it is installed for this printer model."
string 9504 "The status monitor was started, but two-way communication is off for this printer, so it cannot show the printer's state. Turn on two-way support on the printer's Ports tab."
dialog 2440
caption "Paper Margins"
font 8 "MS Shell Dlg"
style DS_MODALFRAME|WS_POPUP|WS_CAPTION|WS_SYSMENU
size 0 0 280 176
control Button 1658 "&Use margins for each paper" 7 7 200 10 BS_AUTOCHECKBOX|WS_TABSTOP
control Static 1660 "&Paper:" 7 22 90 8 SS_LEFT
control ListBox 1361 "" 7 32 90 110 LBS_NOTIFY|WS_VSCROLL|WS_BORDER|WS_TABSTOP
control Static 1665 "Left:" 124 24 150 8 SS_LEFT
control Static 1661 "" 104 32 16 16 SS_ICON
control Edit 1666 "" 124 34 36 12 ES_AUTOHSCROLL|WS_TABSTOP WS_EX_CLIENTEDGE
control msctls_updown32 1667 "" 160 34 10 12 UDS_ALIGNRIGHT|UDS_AUTOBUDDY|UDS_ARROWKEYS
control Static 1668 "mm" 174 36 20 8 SS_LEFT
control Static 1675 "Right:" 124 52 150 8 SS_LEFT
control Static 1662 "" 104 60 16 16 SS_ICON
control Edit 1676 "" 124 62 36 12 ES_AUTOHSCROLL|WS_TABSTOP WS_EX_CLIENTEDGE
control msctls_updown32 1677 "" 160 62 10 12 UDS_ALIGNRIGHT|UDS_AUTOBUDDY|UDS_ARROWKEYS
control Static 1678 "mm" 174 64 20 8 SS_LEFT
control Static 1680 "Top:" 124 80 150 8 SS_LEFT
control Static 1663 "" 104 88 16 16 SS_ICON
control Edit 1681 "" 124 90 36 12 ES_AUTOHSCROLL|WS_TABSTOP WS_EX_CLIENTEDGE
control msctls_updown32 1682 "" 160 90 10 12 UDS_ALIGNRIGHT|UDS_AUTOBUDDY|UDS_ARROWKEYS
control Static 1683 "mm" 174 92 20 8 SS_LEFT
control Static 1685 "Bottom:" 124 108 150 8 SS_LEFT
control Static 1664 "" 104 116 16 16 SS_ICON
control Edit 1686 "" 124 118 36 12 ES_AUTOHSCROLL|WS_TABSTOP WS_EX_CLIENTEDGE
control msctls_updown32 1687 "" 160 118 10 12 UDS_ALIGNRIGHT|UDS_AUTOBUDDY|UDS_ARROWKEYS
control Static 1688 "mm" 174 120 20 8 SS_LEFT
control Button 1674 "mm" 7 144 40 10 BS_AUTORADIOBUTTON|WS_GROUP|WS_TABSTOP
control Button 1690 "in" 50 144 40 10 BS_AUTORADIOBUTTON
control Button 1092 "OK" 7 156 60 14 BS_DEFPUSHBUTTON|WS_TABSTOP|WS_GROUP
control Button 1091 "Cancel" 72 156 60 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1090 "&Defaults" 137 156 60 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1341 "Help" 213 156 60 14 BS_PUSHBUTTON|WS_TABSTOP
end
dialog 2770
caption "Paper Options"
font 8 "MS Shell Dlg"
style DS_MODALFRAME|WS_POPUP|WS_CAPTION|WS_SYSMENU
size 0 0 220 170
control Static 1647 "Insert position:" 7 9 60 8 SS_LEFT
control ComboBox 1648 "" 70 7 80 80 CBS_DROPDOWNLIST|WS_VSCROLL|WS_TABSTOP
control Static 1645 "" 155 7 32 32 SS_ICON
control Static 1646 "" 188 7 32 32 SS_ICON
control Static 1651 "Front" 155 41 32 8 SS_LEFT
control Static 1653 "Back" 188 41 32 8 SS_LEFT
control Button 2787 "No image shift" 7 25 100 10 BS_AUTORADIOBUTTON|WS_GROUP|WS_TABSTOP
control Button 2786 "Image shift" 7 37 100 10 BS_AUTORADIOBUTTON
control Static 2781 "Unit:" 7 53 40 8 SS_LEFT
control Button 2782 "mm" 50 53 30 10 BS_AUTORADIOBUTTON|WS_GROUP|WS_TABSTOP
control Button 2785 "in" 85 53 30 10 BS_AUTORADIOBUTTON
control Static 2771 "Across:" 7 69 40 8 SS_LEFT
control Static 2773 "" 50 69 163 8 SS_LEFT
control Edit 2774 "" 50 79 40 12 ES_AUTOHSCROLL|WS_TABSTOP WS_EX_CLIENTEDGE
control msctls_updown32 2775 "" 90 79 10 12 UDS_ALIGNRIGHT|UDS_AUTOBUDDY|UDS_ARROWKEYS
control Static 2776 "mm" 103 81 20 8 SS_LEFT
control Static 2772 "Down:" 7 97 40 8 SS_LEFT
control Static 2777 "" 50 97 163 8 SS_LEFT
control Edit 2778 "" 50 107 40 12 ES_AUTOHSCROLL|WS_TABSTOP WS_EX_CLIENTEDGE
control msctls_updown32 2779 "" 90 107 10 12 UDS_ALIGNRIGHT|UDS_AUTOBUDDY|UDS_ARROWKEYS
control Static 2780 "mm" 103 109 20 8 SS_LEFT
control Static 2784 "" 130 109 80 8 SS_LEFT
control Button 1092 "OK" 7 150 48 14 BS_DEFPUSHBUTTON|WS_TABSTOP|WS_GROUP
control Button 1091 "Cancel" 60 150 48 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1090 "&Defaults" 113 150 48 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1341 "Help" 166 150 47 14 BS_PUSHBUTTON|WS_TABSTOP
end
dialog 929
caption "Add Favourite"
font 8 "MS Shell Dlg"
style DS_MODALFRAME|WS_POPUP|WS_CAPTION|WS_SYSMENU
size 0 0 220 120
control Static 1700 "&Name:" 7 7 60 8 SS_LEFT
control ComboBox 1698 "" 7 18 206 80 CBS_DROPDOWN|CBS_AUTOHSCROLL|WS_VSCROLL|WS_TABSTOP
control Static 1701 "&Comment:" 7 36 60 8 SS_LEFT
control Edit 1702 "" 7 47 206 44 ES_MULTILINE|ES_AUTOVSCROLL|ES_WANTRETURN|WS_VSCROLL|WS_TABSTOP WS_EX_CLIENTEDGE
control Button 1092 "OK" 108 100 50 14 BS_DEFPUSHBUTTON|WS_TABSTOP|WS_GROUP
control Button 1091 "Cancel" 163 100 50 14 BS_PUSHBUTTON|WS_TABSTOP
end
dialog 930
caption "Edit Favourites"
font 8 "MS Shell Dlg"
style DS_MODALFRAME|WS_POPUP|WS_CAPTION|WS_SYSMENU
size 0 0 330 200
control Static -1 "&Favourites:" 7 7 120 8 SS_LEFT
control ListBox 1707 "" 7 18 120 120 LBS_NOTIFY|LBS_OWNERDRAWFIXED|LBS_HASSTRINGS|WS_VSCROLL|WS_BORDER|WS_TABSTOP
control Button 1710 "Move &Up" 7 142 58 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1709 "Move &Down" 69 142 58 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1708 "De&lete" 7 160 58 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1715 "&Import..." 69 160 58 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1716 "E&xport..." 7 178 58 14 BS_PUSHBUTTON|WS_TABSTOP
control Static 1704 "&Name:" 135 7 60 8 SS_LEFT
control Edit 1705 "" 135 18 188 12 ES_AUTOHSCROLL|WS_TABSTOP WS_EX_CLIENTEDGE
control Static 1703 "&Comment:" 135 34 60 8 SS_LEFT
control Edit 1702 "" 135 45 188 30 ES_MULTILINE|ES_AUTOVSCROLL|ES_WANTRETURN|WS_VSCROLL|WS_TABSTOP WS_EX_CLIENTEDGE
control SysTreeView32 1759 "" 135 80 188 92 WS_BORDER|WS_TABSTOP
control Button 1092 "OK" 218 178 50 14 BS_DEFPUSHBUTTON|WS_TABSTOP|WS_GROUP
control Button 1091 "Cancel" 273 178 50 14 BS_PUSHBUTTON|WS_TABSTOP
end
dialog 867
caption "Page Numbers"
font 8 "MS Shell Dlg"
style DS_MODALFRAME|WS_POPUP|WS_CAPTION|WS_SYSMENU
size 0 0 300 212
control Button 1620 "Front cover" 7 7 120 10 BS_AUTOCHECKBOX|WS_TABSTOP
control Static 1625 "Tray:" 140 8 50 8 SS_LEFT
control ComboBox 1628 "" 192 6 101 80 CBS_DROPDOWNLIST|WS_VSCROLL|WS_TABSTOP
control Button 1621 "Back cover" 7 23 120 10 BS_AUTOCHECKBOX|WS_TABSTOP
control Static 1626 "Tray:" 140 24 50 8 SS_LEFT
control ComboBox 1629 "" 192 22 101 80 CBS_DROPDOWNLIST|WS_VSCROLL|WS_TABSTOP
control Button 1622 "Inserted sheets" 7 39 120 10 BS_AUTOCHECKBOX|WS_TABSTOP
control Static 1627 "Tray:" 140 40 50 8 SS_LEFT
control ComboBox 1630 "" 192 38 101 80 CBS_DROPDOWNLIST|WS_VSCROLL|WS_TABSTOP
control Static 1631 "Pages:" 7 57 60 8 SS_LEFT
control Edit 1632 "" 70 55 223 12 ES_AUTOHSCROLL|WS_TABSTOP WS_EX_CLIENTEDGE
control Static 1643 "Page numbers separated by commas, at most 20." 7 70 286 8 SS_LEFT
control Static 1623 "Sheets from the manual tray" 7 84 140 8 SS_LEFT
control Static 1633 "Paper:" 7 98 60 8 SS_LEFT
control ComboBox 1634 "" 70 96 80 80 CBS_DROPDOWNLIST|WS_VSCROLL|WS_TABSTOP
control Static 1635 "Paper type:" 155 98 50 8 SS_LEFT
control ComboBox 1636 "" 208 96 85 80 CBS_DROPDOWNLIST|WS_VSCROLL|WS_TABSTOP
control Static 1637 "Orientation:" 7 114 60 8 SS_LEFT
control ComboBox 1638 "" 70 112 80 80 CBS_DROPDOWNLIST|WS_VSCROLL|WS_TABSTOP
control Static 1569 "" 155 110 16 16 SS_ICON
control Static 1624 "Sheets from the inserter" 7 132 140 8 SS_LEFT
control Static 1639 "Paper:" 7 146 60 8 SS_LEFT
control ComboBox 1640 "" 70 144 80 80 CBS_DROPDOWNLIST|WS_VSCROLL|WS_TABSTOP
control Static 1645 "Printing:" 155 146 50 8 SS_LEFT
control ComboBox 1646 "" 208 144 85 80 CBS_DROPDOWNLIST|WS_VSCROLL|WS_TABSTOP
control Static 1641 "Orientation:" 7 162 60 8 SS_LEFT
control ComboBox 1642 "" 70 160 80 80 CBS_DROPDOWNLIST|WS_VSCROLL|WS_TABSTOP
control Static 1570 "" 155 158 16 16 SS_ICON
control Button 1092 "OK" 7 192 66 14 BS_DEFPUSHBUTTON|WS_TABSTOP|WS_GROUP
control Button 1091 "Cancel" 80 192 66 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1090 "&Defaults" 153 192 66 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1341 "Help" 227 192 66 14 BS_PUSHBUTTON|WS_TABSTOP
end
dialog 934
caption "Page Number"
font 8 "MS Shell Dlg"
style DS_MODALFRAME|WS_POPUP|WS_CAPTION|WS_SYSMENU
size 0 0 260 130
control Static 1767 "Position:" 7 9 60 8 SS_LEFT
control ComboBox 1768 "" 70 7 100 80 CBS_DROPDOWNLIST|WS_VSCROLL|WS_TABSTOP
control Static 1771 "" 7 24 163 8 SS_LEFT
control Static 1772 "" 7 40 163 8 SS_LEFT
control Button 1773 "" 7 52 163 10 BS_AUTORADIOBUTTON|WS_GROUP|WS_TABSTOP
control Button 1774 "" 7 66 163 10 BS_AUTORADIOBUTTON
control Static 1770 "" 7 82 3 3 SS_LEFT
control Static 1766 "" 180 7 73 73 SS_LEFT
control Button 1092 "OK" 7 110 58 14 BS_DEFPUSHBUTTON|WS_TABSTOP|WS_GROUP
control Button 1091 "Cancel" 69 110 58 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1090 "&Defaults" 131 110 58 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1341 "Help" 195 110 58 14 BS_PUSHBUTTON|WS_TABSTOP
end
dialog 3460
caption "Manual Feed"
font 8 "MS Shell Dlg"
style DS_MODALFRAME|WS_POPUP|WS_CAPTION|WS_SYSMENU
size 0 0 220 100
control Static 3462 "Second source:" 7 9 60 8 SS_LEFT
control ComboBox 3461 "" 70 7 90 80 CBS_DROPDOWNLIST|WS_VSCROLL|WS_TABSTOP
control Static 3464 "Feed edge:" 7 27 60 8 SS_LEFT
control ComboBox 3463 "" 70 25 90 80 CBS_DROPDOWNLIST|WS_VSCROLL|WS_TABSTOP
control Static 3465 "" 170 7 32 32 SS_ICON
control Button 1092 "OK" 7 80 48 14 BS_DEFPUSHBUTTON|WS_TABSTOP|WS_GROUP
control Button 1091 "Cancel" 60 80 48 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1090 "&Defaults" 113 80 48 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1341 "Help" 166 80 47 14 BS_PUSHBUTTON|WS_TABSTOP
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
size 0 0 300 136
control Button 1620 "Front cover" 7 7 120 10 BS_AUTOCHECKBOX|WS_TABSTOP
control Static 1625 "Tray:" 140 8 50 8 SS_LEFT
control ComboBox 1628 "" 192 6 101 80 CBS_DROPDOWNLIST|CBS_OWNERDRAWFIXED|CBS_HASSTRINGS|WS_VSCROLL|WS_TABSTOP
control Button 3671 "Covers from the inserter" 7 21 160 10 BS_AUTOCHECKBOX|WS_TABSTOP
control Button 1621 "Back cover" 7 37 120 10 BS_AUTOCHECKBOX|WS_TABSTOP
control Static 1626 "Tray:" 140 38 50 8 SS_LEFT
control ComboBox 1629 "" 192 36 101 80 CBS_DROPDOWNLIST|CBS_OWNERDRAWFIXED|CBS_HASSTRINGS|WS_VSCROLL|WS_TABSTOP
control Button 1622 "Inserted sheets" 7 53 120 10 BS_AUTOCHECKBOX|WS_TABSTOP
control Static 1627 "Tray:" 140 54 50 8 SS_LEFT
control ComboBox 1630 "" 192 52 101 80 CBS_DROPDOWNLIST|CBS_OWNERDRAWFIXED|CBS_HASSTRINGS|WS_VSCROLL|WS_TABSTOP
control Static 1631 "Pages:" 7 71 60 8 SS_LEFT
control Edit 1632 "" 70 69 223 12 ES_AUTOHSCROLL|WS_TABSTOP WS_EX_CLIENTEDGE
control Static 1643 "Page numbers separated by commas, at most 20." 7 84 286 8 SS_LEFT
control Static 1624 "Sheets from the inserter" 7 98 140 8 SS_LEFT
control Static 1645 "Printing:" 155 100 50 8 SS_LEFT
control ComboBox 1646 "" 208 98 85 80 CBS_DROPDOWNLIST|WS_VSCROLL|WS_TABSTOP
control Button 1092 "OK" 7 116 66 14 BS_DEFPUSHBUTTON|WS_TABSTOP|WS_GROUP
control Button 1091 "Cancel" 80 116 66 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1090 "&Defaults" 153 116 66 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1341 "Help" 227 116 66 14 BS_PUSHBUTTON|WS_TABSTOP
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
# Favourites: the field labels, the title prefix of their messages, the prefix
# of a box entry whose settings were changed since it was chosen, and the
# messages of the add and edit dialogs and of applying and importing.
string 4712 "Favourite name"
string 4713 "Comment"
string 4714 "Favourites: "
string 4715 "(changed) "
string 4716 "The favourite could not be imported from %1s."
string 4717 "A favourite named \"%1s\" exists already. Choose another name."
string 4718 "%1sApplying \"%2s\" changed these settings:%3s\n\nStore the changed settings in \"%4s\"?"
string 4719 "%1sApplying \"%2s\" changed these settings:%3s"
string 4720 "%1sImporting \"%2s\" changed these settings:%3s"
# A failed export: the file (%1s) is left as it was.
string 4721 "The favourite could not be exported to %1s."
# The list of favourites is full (%1d: the most favourites), deleting one.
string 482 "No more favourites can be added: the list holds %1d, the most it can hold."
string 484 "Delete the selected favourite?"
# Characters a comment may hold besides those of a name: line breaks.
string 9231 "0A,0A,0D,0D"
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
string 9038 "(&U)"
string 9039 "(&P)"
string 9040 "(&L)"
string 9041 "(&T)"
string 9042 "(&R)"
string 9043 "(&B)"
string 9009 "(&F)"
string 9010 "(&T)"
string 9011 "(&B)"
string 9012 "(&R)"
string 9013 "(&I)"
string 9014 "(&A)"
string 9015 "(&P)"
string 9016 "(&S)"
string 9017 "(&Y)"
string 9018 "(&O)"
string 9019 "(&E)"
string 9020 "(&N)"
string 9021 "(&G)"
string 9045 "(&P)"
string 9259 "(&C)"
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
string 9261 "The font substitution table could not be saved. Check that you may change this printer's settings, then try again."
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
# The paper-margins dialog: a margin the paper has no room for, and a store
# that could not be written.
string 727 "The paper has no room for these margins."
string 9263 "The paper margins could not be stored. Check that you may change this printer's settings, then try again."
# The page-number list: a bad number or character, the same number twice, more
# than twenty numbers; the words after each radio button's option on page 38.
string 4730 "Type page numbers from 1 to 9999, separated by commas."
string 4731 "Each page number may be given only once."
string 4732 "At most 20 page numbers can be given."
# The comma between page numbers, as a byte range of the list edit.
string 9283 "2C,2C"
string 9215 " to the edge"
string 9216 " to the centre"
string 9217 " reading up"
string 9218 " reading down"
string 9254 "%1s x %2s mm"
string 9255 "%1s x %2s in"
string 9256 "The user-defined forms could not be saved. Check that you may change this printer's settings, then try again."
string 9262 "The user-defined forms cannot be shown."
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
# The paper-source tab's offer of the manual feed (%1s the tray setting's name,
# %2s and %3s the option's text), asked before its dialog opens.
string 5189 "%1s is not set to %2s.\n\nChoose %3s now?"
# The feed direction of the paper-feed dialog: 442 the usual way, 441 turned;
# 749 and 748 the same for models fed face up.
string 441 "Feed the paper with its short edge first."
string 442 "Feed the paper with its long edge first."
string 748 "Feed the paper face up, short edge first."
string 749 "Feed the paper face up, long edge first."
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

# The pictures of the picture controls, made by brennaart from artwork.txt:
# the preview tile (374), the colour sample (373), 529 and 530, the
# colour-mode pictures, the fixed bitmaps of controls 1105, 1761 and 1762 (ids
# the same as the controls'), and the layers of the layout and feed previews.
data bitmap 373 bitmap_373.bin
data bitmap 374 bitmap_374.bin
data bitmap 529 bitmap_529.bin
data bitmap 530 bitmap_530.bin
data bitmap 895 bitmap_895.bin
data bitmap 896 bitmap_896.bin
data bitmap 897 bitmap_897.bin
data bitmap 898 bitmap_898.bin
data bitmap 899 bitmap_899.bin
data bitmap 900 bitmap_900.bin
data bitmap 901 bitmap_901.bin
data bitmap 902 bitmap_902.bin
data bitmap 903 bitmap_903.bin
data bitmap 904 bitmap_904.bin
data bitmap 905 bitmap_905.bin
data bitmap 906 bitmap_906.bin
data bitmap 907 bitmap_907.bin
data bitmap 908 bitmap_908.bin
data bitmap 909 bitmap_909.bin
data bitmap 910 bitmap_910.bin
data bitmap 911 bitmap_911.bin
data bitmap 912 bitmap_912.bin
data bitmap 913 bitmap_913.bin
data bitmap 914 bitmap_914.bin
data bitmap 915 bitmap_915.bin
data bitmap 916 bitmap_916.bin
data bitmap 917 bitmap_917.bin
data bitmap 918 bitmap_918.bin
data bitmap 919 bitmap_919.bin
data bitmap 920 bitmap_920.bin
data bitmap 921 bitmap_921.bin
data bitmap 922 bitmap_922.bin
data bitmap 923 bitmap_923.bin
data bitmap 924 bitmap_924.bin
data bitmap 925 bitmap_925.bin
data bitmap 926 bitmap_926.bin
data bitmap 927 bitmap_927.bin
data bitmap 928 bitmap_928.bin
data bitmap 929 bitmap_929.bin
data bitmap 930 bitmap_930.bin
data bitmap 931 bitmap_931.bin
data bitmap 932 bitmap_932.bin
data bitmap 933 bitmap_933.bin
data bitmap 934 bitmap_934.bin
data bitmap 935 bitmap_935.bin
data bitmap 936 bitmap_936.bin
data bitmap 937 bitmap_937.bin
data bitmap 938 bitmap_938.bin
data bitmap 939 bitmap_939.bin
data bitmap 940 bitmap_940.bin
data bitmap 941 bitmap_941.bin
data bitmap 942 bitmap_942.bin
data bitmap 943 bitmap_943.bin
data bitmap 944 bitmap_944.bin
data bitmap 945 bitmap_945.bin
data bitmap 946 bitmap_946.bin
data bitmap 947 bitmap_947.bin
data bitmap 948 bitmap_948.bin
data bitmap 1013 bitmap_1013.bin
data bitmap 1014 bitmap_1014.bin
data bitmap 1015 bitmap_1015.bin
data bitmap 1105 bitmap_1105.bin
data bitmap 1761 bitmap_1761.bin
data bitmap 1762 bitmap_1762.bin
data bitmap 7000 bitmap_7000.bin
data bitmap 7001 bitmap_7001.bin
data bitmap 7002 bitmap_7002.bin
data bitmap 7003 bitmap_7003.bin
data bitmap 7004 bitmap_7004.bin
data bitmap 7005 bitmap_7005.bin
data bitmap 7006 bitmap_7006.bin
data bitmap 7007 bitmap_7007.bin
data bitmap 7008 bitmap_7008.bin
data bitmap 7009 bitmap_7009.bin
data bitmap 7010 bitmap_7010.bin
data bitmap 7011 bitmap_7011.bin
data bitmap 7012 bitmap_7012.bin
data bitmap 7013 bitmap_7013.bin
data bitmap 7014 bitmap_7014.bin
data bitmap 7015 bitmap_7015.bin
data bitmap 7016 bitmap_7016.bin
data bitmap 7017 bitmap_7017.bin
data bitmap 7018 bitmap_7018.bin
data bitmap 7019 bitmap_7019.bin
data bitmap 7020 bitmap_7020.bin
data bitmap 7021 bitmap_7021.bin
data bitmap 7022 bitmap_7022.bin
data bitmap 7023 bitmap_7023.bin
data bitmap 7024 bitmap_7024.bin
data bitmap 7025 bitmap_7025.bin
data bitmap 7026 bitmap_7026.bin
data bitmap 7027 bitmap_7027.bin
data bitmap 7028 bitmap_7028.bin
data bitmap 7029 bitmap_7029.bin
data bitmap 7030 bitmap_7030.bin
data bitmap 7031 bitmap_7031.bin
data bitmap 7032 bitmap_7032.bin
data bitmap 7033 bitmap_7033.bin
data bitmap 7034 bitmap_7034.bin
data bitmap 7035 bitmap_7035.bin
data bitmap 7036 bitmap_7036.bin
data bitmap 7037 bitmap_7037.bin
data bitmap 7038 bitmap_7038.bin
data bitmap 7039 bitmap_7039.bin
data bitmap 7040 bitmap_7040.bin
data bitmap 7041 bitmap_7041.bin
data bitmap 7042 bitmap_7042.bin
data bitmap 7043 bitmap_7043.bin
data bitmap 7044 bitmap_7044.bin
data bitmap 7045 bitmap_7045.bin
data bitmap 7046 bitmap_7046.bin
data bitmap 7047 bitmap_7047.bin
data bitmap 7048 bitmap_7048.bin
data bitmap 7049 bitmap_7049.bin
data bitmap 7050 bitmap_7050.bin
data bitmap 7051 bitmap_7051.bin
data bitmap 7052 bitmap_7052.bin
data bitmap 7053 bitmap_7053.bin
data bitmap 7054 bitmap_7054.bin
data bitmap 7055 bitmap_7055.bin
data bitmap 7056 bitmap_7056.bin
data bitmap 7057 bitmap_7057.bin
data bitmap 7058 bitmap_7058.bin
data bitmap 7059 bitmap_7059.bin
data bitmap 7060 bitmap_7060.bin
data bitmap 7061 bitmap_7061.bin
data bitmap 7062 bitmap_7062.bin
data bitmap 7063 bitmap_7063.bin
data bitmap 7064 bitmap_7064.bin
data bitmap 7065 bitmap_7065.bin
data bitmap 7066 bitmap_7066.bin
data bitmap 7067 bitmap_7067.bin
data bitmap 7068 bitmap_7068.bin
data bitmap 7069 bitmap_7069.bin
data bitmap 7070 bitmap_7070.bin
data bitmap 7071 bitmap_7071.bin
data bitmap 7072 bitmap_7072.bin
data bitmap 7073 bitmap_7073.bin
data bitmap 7074 bitmap_7074.bin
data bitmap 7075 bitmap_7075.bin
data bitmap 7076 bitmap_7076.bin
data bitmap 7077 bitmap_7077.bin
data bitmap 7078 bitmap_7078.bin
data bitmap 7079 bitmap_7079.bin
data bitmap 7080 bitmap_7080.bin
data bitmap 7081 bitmap_7081.bin
data bitmap 7082 bitmap_7082.bin
data bitmap 7083 bitmap_7083.bin
data bitmap 7084 bitmap_7084.bin
data bitmap 7085 bitmap_7085.bin
data bitmap 7086 bitmap_7086.bin
data bitmap 7087 bitmap_7087.bin
data bitmap 7088 bitmap_7088.bin
data bitmap 7089 bitmap_7089.bin
data bitmap 7090 bitmap_7090.bin
data bitmap 7091 bitmap_7091.bin
data bitmap 7092 bitmap_7092.bin
data bitmap 7093 bitmap_7093.bin
data bitmap 7094 bitmap_7094.bin
data bitmap 7095 bitmap_7095.bin
data bitmap 7096 bitmap_7096.bin
data bitmap 7097 bitmap_7097.bin
data bitmap 7098 bitmap_7098.bin
data bitmap 7099 bitmap_7099.bin
data bitmap 7100 bitmap_7100.bin
data bitmap 7101 bitmap_7101.bin
data bitmap 7102 bitmap_7102.bin
data bitmap 7103 bitmap_7103.bin
data bitmap 7104 bitmap_7104.bin
data bitmap 7105 bitmap_7105.bin
data bitmap 7106 bitmap_7106.bin
data bitmap 7107 bitmap_7107.bin
data bitmap 7108 bitmap_7108.bin
data bitmap 7109 bitmap_7109.bin
data bitmap 7110 bitmap_7110.bin
data bitmap 7111 bitmap_7111.bin
data bitmap 7112 bitmap_7112.bin
data bitmap 7113 bitmap_7113.bin
data bitmap 7114 bitmap_7114.bin
data bitmap 7115 bitmap_7115.bin
data bitmap 7116 bitmap_7116.bin
data bitmap 7117 bitmap_7117.bin
data bitmap 7118 bitmap_7118.bin
data bitmap 7119 bitmap_7119.bin
data bitmap 7120 bitmap_7120.bin
data bitmap 7121 bitmap_7121.bin
data bitmap 7122 bitmap_7122.bin
data bitmap 7123 bitmap_7123.bin
data bitmap 7124 bitmap_7124.bin
data bitmap 7125 bitmap_7125.bin
data bitmap 7126 bitmap_7126.bin
data bitmap 7127 bitmap_7127.bin
data bitmap 7128 bitmap_7128.bin
data bitmap 7129 bitmap_7129.bin
data bitmap 7130 bitmap_7130.bin
data bitmap 7131 bitmap_7131.bin
data bitmap 7132 bitmap_7132.bin
data bitmap 7133 bitmap_7133.bin
data bitmap 7134 bitmap_7134.bin
data bitmap 7135 bitmap_7135.bin
data bitmap 7136 bitmap_7136.bin
data bitmap 7137 bitmap_7137.bin
data bitmap 7138 bitmap_7138.bin
data bitmap 7139 bitmap_7139.bin
data bitmap 7140 bitmap_7140.bin
data bitmap 7141 bitmap_7141.bin
data bitmap 7142 bitmap_7142.bin
data bitmap 7143 bitmap_7143.bin
data bitmap 7144 bitmap_7144.bin
data bitmap 7145 bitmap_7145.bin
data bitmap 7146 bitmap_7146.bin
data bitmap 7147 bitmap_7147.bin
data bitmap 7148 bitmap_7148.bin
data bitmap 7149 bitmap_7149.bin
data bitmap 7150 bitmap_7150.bin
data bitmap 7151 bitmap_7151.bin
data bitmap 7152 bitmap_7152.bin
data bitmap 7153 bitmap_7153.bin
data bitmap 7154 bitmap_7154.bin
data bitmap 7155 bitmap_7155.bin
data bitmap 7156 bitmap_7156.bin
data bitmap 7157 bitmap_7157.bin
data bitmap 7158 bitmap_7158.bin
data bitmap 7159 bitmap_7159.bin
data bitmap 7160 bitmap_7160.bin
data bitmap 7161 bitmap_7161.bin
data bitmap 7162 bitmap_7162.bin
data bitmap 7163 bitmap_7163.bin
data bitmap 7164 bitmap_7164.bin
data bitmap 7165 bitmap_7165.bin
data bitmap 7166 bitmap_7166.bin
data bitmap 7167 bitmap_7167.bin
data bitmap 7168 bitmap_7168.bin
data bitmap 7169 bitmap_7169.bin
data bitmap 7170 bitmap_7170.bin
data bitmap 7171 bitmap_7171.bin
data bitmap 7172 bitmap_7172.bin
data bitmap 7173 bitmap_7173.bin
data bitmap 7174 bitmap_7174.bin
data bitmap 7175 bitmap_7175.bin
data bitmap 7176 bitmap_7176.bin
data bitmap 7177 bitmap_7177.bin
data bitmap 7178 bitmap_7178.bin
data bitmap 7179 bitmap_7179.bin
data bitmap 7180 bitmap_7180.bin
data bitmap 7181 bitmap_7181.bin
data bitmap 7182 bitmap_7182.bin
data bitmap 7183 bitmap_7183.bin
data bitmap 7184 bitmap_7184.bin
data bitmap 7185 bitmap_7185.bin
data bitmap 7186 bitmap_7186.bin
data bitmap 7187 bitmap_7187.bin
data bitmap 7188 bitmap_7188.bin
data bitmap 7189 bitmap_7189.bin
data bitmap 7190 bitmap_7190.bin
data bitmap 7191 bitmap_7191.bin
data bitmap 7192 bitmap_7192.bin
data bitmap 7193 bitmap_7193.bin
data bitmap 7194 bitmap_7194.bin
data bitmap 7195 bitmap_7195.bin
data bitmap 7196 bitmap_7196.bin
data bitmap 7197 bitmap_7197.bin
data bitmap 7198 bitmap_7198.bin
data bitmap 7199 bitmap_7199.bin
data bitmap 7200 bitmap_7200.bin
data bitmap 7201 bitmap_7201.bin
data bitmap 7202 bitmap_7202.bin
data bitmap 7203 bitmap_7203.bin
data bitmap 7204 bitmap_7204.bin
data bitmap 7205 bitmap_7205.bin
data bitmap 7206 bitmap_7206.bin
data bitmap 7207 bitmap_7207.bin
data bitmap 7208 bitmap_7208.bin
data bitmap 7209 bitmap_7209.bin
data bitmap 7210 bitmap_7210.bin
data bitmap 7211 bitmap_7211.bin
data bitmap 7212 bitmap_7212.bin
data bitmap 7213 bitmap_7213.bin
data bitmap 7214 bitmap_7214.bin
data bitmap 7215 bitmap_7215.bin
data bitmap 7216 bitmap_7216.bin
data bitmap 7217 bitmap_7217.bin
data bitmap 7218 bitmap_7218.bin
data bitmap 7219 bitmap_7219.bin
data bitmap 7220 bitmap_7220.bin
data bitmap 7221 bitmap_7221.bin
data bitmap 7222 bitmap_7222.bin
data bitmap 7223 bitmap_7223.bin
data bitmap 7224 bitmap_7224.bin
data bitmap 7225 bitmap_7225.bin
data bitmap 7226 bitmap_7226.bin
data bitmap 7227 bitmap_7227.bin
data bitmap 7228 bitmap_7228.bin
data bitmap 7229 bitmap_7229.bin
data bitmap 7230 bitmap_7230.bin
data bitmap 7231 bitmap_7231.bin
data bitmap 7232 bitmap_7232.bin
data bitmap 7233 bitmap_7233.bin
data bitmap 7234 bitmap_7234.bin
data bitmap 7235 bitmap_7235.bin
data bitmap 7236 bitmap_7236.bin
data bitmap 7237 bitmap_7237.bin
data bitmap 7238 bitmap_7238.bin
data bitmap 7239 bitmap_7239.bin
data bitmap 7240 bitmap_7240.bin
data bitmap 7241 bitmap_7241.bin
data bitmap 7242 bitmap_7242.bin
data bitmap 7243 bitmap_7243.bin
data bitmap 7244 bitmap_7244.bin
data bitmap 7245 bitmap_7245.bin
data bitmap 7246 bitmap_7246.bin
data bitmap 7247 bitmap_7247.bin
data bitmap 7248 bitmap_7248.bin
data bitmap 7249 bitmap_7249.bin
data bitmap 7250 bitmap_7250.bin
data bitmap 7251 bitmap_7251.bin
data bitmap 7252 bitmap_7252.bin
data bitmap 7253 bitmap_7253.bin
data bitmap 7254 bitmap_7254.bin
data bitmap 7255 bitmap_7255.bin
data bitmap 7256 bitmap_7256.bin
data bitmap 7257 bitmap_7257.bin
data bitmap 7258 bitmap_7258.bin
data bitmap 7259 bitmap_7259.bin
data bitmap 7260 bitmap_7260.bin
data bitmap 7261 bitmap_7261.bin
data bitmap 7262 bitmap_7262.bin
data bitmap 7263 bitmap_7263.bin
data bitmap 7264 bitmap_7264.bin
data bitmap 7265 bitmap_7265.bin
data bitmap 7266 bitmap_7266.bin
data bitmap 7267 bitmap_7267.bin
data bitmap 7268 bitmap_7268.bin
data bitmap 7269 bitmap_7269.bin
data bitmap 7270 bitmap_7270.bin
data bitmap 7271 bitmap_7271.bin
data bitmap 7272 bitmap_7272.bin
data bitmap 7273 bitmap_7273.bin
data bitmap 7274 bitmap_7274.bin
data bitmap 7275 bitmap_7275.bin
data bitmap 7276 bitmap_7276.bin
data bitmap 7277 bitmap_7277.bin
data bitmap 7278 bitmap_7278.bin
data bitmap 7279 bitmap_7279.bin
data bitmap 7280 bitmap_7280.bin
data bitmap 7281 bitmap_7281.bin
data bitmap 7282 bitmap_7282.bin
data bitmap 7283 bitmap_7283.bin
data bitmap 7284 bitmap_7284.bin
data bitmap 7285 bitmap_7285.bin
data bitmap 7286 bitmap_7286.bin
data bitmap 7287 bitmap_7287.bin
data bitmap 7288 bitmap_7288.bin
data bitmap 7289 bitmap_7289.bin
data bitmap 7290 bitmap_7290.bin
data bitmap 7291 bitmap_7291.bin
data bitmap 7292 bitmap_7292.bin
data bitmap 7293 bitmap_7293.bin
data bitmap 7294 bitmap_7294.bin
data bitmap 7295 bitmap_7295.bin
data bitmap 7296 bitmap_7296.bin
data bitmap 7297 bitmap_7297.bin
data bitmap 7298 bitmap_7298.bin
data bitmap 7299 bitmap_7299.bin
data bitmap 7300 bitmap_7300.bin
data bitmap 7301 bitmap_7301.bin
data bitmap 7302 bitmap_7302.bin
data bitmap 7303 bitmap_7303.bin
data bitmap 7304 bitmap_7304.bin
data bitmap 7305 bitmap_7305.bin
data bitmap 7306 bitmap_7306.bin
data bitmap 7307 bitmap_7307.bin
data bitmap 7308 bitmap_7308.bin
data bitmap 7309 bitmap_7309.bin
data bitmap 7310 bitmap_7310.bin
data bitmap 7311 bitmap_7311.bin
data bitmap 7312 bitmap_7312.bin
data bitmap 7313 bitmap_7313.bin
data bitmap 7314 bitmap_7314.bin
data bitmap 7315 bitmap_7315.bin
data bitmap 7316 bitmap_7316.bin
data bitmap 7317 bitmap_7317.bin
data bitmap 7318 bitmap_7318.bin
data bitmap 7319 bitmap_7319.bin
data bitmap 7320 bitmap_7320.bin
data bitmap 7321 bitmap_7321.bin
data bitmap 7322 bitmap_7322.bin
data bitmap 7323 bitmap_7323.bin
data bitmap 7324 bitmap_7324.bin
data bitmap 7325 bitmap_7325.bin
data bitmap 7326 bitmap_7326.bin
data bitmap 7327 bitmap_7327.bin
data bitmap 7328 bitmap_7328.bin
data bitmap 7329 bitmap_7329.bin
data bitmap 7330 bitmap_7330.bin
data bitmap 7331 bitmap_7331.bin
data bitmap 7332 bitmap_7332.bin
data bitmap 7333 bitmap_7333.bin
data bitmap 7334 bitmap_7334.bin
data bitmap 7335 bitmap_7335.bin
data bitmap 7336 bitmap_7336.bin
data bitmap 7337 bitmap_7337.bin
data bitmap 7338 bitmap_7338.bin
data bitmap 7339 bitmap_7339.bin
data bitmap 7340 bitmap_7340.bin
data bitmap 7341 bitmap_7341.bin
data bitmap 7342 bitmap_7342.bin
data bitmap 7343 bitmap_7343.bin
data bitmap 7344 bitmap_7344.bin
data bitmap 7345 bitmap_7345.bin
data bitmap 7346 bitmap_7346.bin
data bitmap 7347 bitmap_7347.bin
data bitmap 7348 bitmap_7348.bin
data bitmap 7349 bitmap_7349.bin
data bitmap 7350 bitmap_7350.bin
data bitmap 7351 bitmap_7351.bin
data bitmap 7352 bitmap_7352.bin
data bitmap 7353 bitmap_7353.bin
data bitmap 7354 bitmap_7354.bin
data bitmap 7355 bitmap_7355.bin
data bitmap 7356 bitmap_7356.bin
data bitmap 7357 bitmap_7357.bin
data bitmap 7358 bitmap_7358.bin
data bitmap 7359 bitmap_7359.bin
data bitmap 7360 bitmap_7360.bin
data bitmap 7361 bitmap_7361.bin
data bitmap 7362 bitmap_7362.bin
data bitmap 7363 bitmap_7363.bin
data bitmap 7364 bitmap_7364.bin
data bitmap 7365 bitmap_7365.bin
data bitmap 7366 bitmap_7366.bin
data bitmap 7367 bitmap_7367.bin
data bitmap 7368 bitmap_7368.bin
data bitmap 7369 bitmap_7369.bin
data bitmap 7370 bitmap_7370.bin
data bitmap 7371 bitmap_7371.bin
data bitmap 7372 bitmap_7372.bin
data bitmap 7373 bitmap_7373.bin
data bitmap 7374 bitmap_7374.bin
data bitmap 7375 bitmap_7375.bin
data bitmap 7376 bitmap_7376.bin
data bitmap 7377 bitmap_7377.bin
data bitmap 7378 bitmap_7378.bin
data bitmap 7379 bitmap_7379.bin
data bitmap 7380 bitmap_7380.bin
data bitmap 7381 bitmap_7381.bin
data bitmap 7382 bitmap_7382.bin
data bitmap 7383 bitmap_7383.bin
data bitmap 7384 bitmap_7384.bin
data bitmap 7385 bitmap_7385.bin
data bitmap 7386 bitmap_7386.bin
data bitmap 7387 bitmap_7387.bin
data bitmap 7388 bitmap_7388.bin
data bitmap 7389 bitmap_7389.bin
data bitmap 7390 bitmap_7390.bin
data bitmap 7391 bitmap_7391.bin
data bitmap 7392 bitmap_7392.bin
data bitmap 7393 bitmap_7393.bin
data bitmap 7394 bitmap_7394.bin
data bitmap 7395 bitmap_7395.bin
data bitmap 7396 bitmap_7396.bin
data bitmap 7397 bitmap_7397.bin
data bitmap 7398 bitmap_7398.bin
data bitmap 7399 bitmap_7399.bin
data bitmap 7400 bitmap_7400.bin
data bitmap 7401 bitmap_7401.bin
data bitmap 7402 bitmap_7402.bin
data bitmap 7403 bitmap_7403.bin
data bitmap 7404 bitmap_7404.bin
data bitmap 7405 bitmap_7405.bin
data bitmap 7406 bitmap_7406.bin
data bitmap 7407 bitmap_7407.bin
data bitmap 7408 bitmap_7408.bin
data bitmap 7409 bitmap_7409.bin
data bitmap 7410 bitmap_7410.bin
data bitmap 7411 bitmap_7411.bin
data bitmap 7412 bitmap_7412.bin
data bitmap 7413 bitmap_7413.bin
data bitmap 7414 bitmap_7414.bin
data bitmap 7415 bitmap_7415.bin
data bitmap 7416 bitmap_7416.bin
data bitmap 7417 bitmap_7417.bin
data bitmap 7418 bitmap_7418.bin
data bitmap 7419 bitmap_7419.bin
data bitmap 7420 bitmap_7420.bin
data bitmap 7421 bitmap_7421.bin
data bitmap 7422 bitmap_7422.bin
data bitmap 7423 bitmap_7423.bin
data bitmap 7424 bitmap_7424.bin
data bitmap 7425 bitmap_7425.bin
data bitmap 7426 bitmap_7426.bin
data bitmap 7427 bitmap_7427.bin
data bitmap 7428 bitmap_7428.bin
data bitmap 7429 bitmap_7429.bin
data bitmap 7430 bitmap_7430.bin
data bitmap 7431 bitmap_7431.bin
data bitmap 7432 bitmap_7432.bin
data bitmap 7433 bitmap_7433.bin
data bitmap 7434 bitmap_7434.bin
data bitmap 7435 bitmap_7435.bin
data bitmap 7436 bitmap_7436.bin
data bitmap 7437 bitmap_7437.bin
data bitmap 7438 bitmap_7438.bin
data bitmap 7439 bitmap_7439.bin
data bitmap 7440 bitmap_7440.bin
data bitmap 7441 bitmap_7441.bin
data bitmap 7442 bitmap_7442.bin
data bitmap 7443 bitmap_7443.bin
data bitmap 7444 bitmap_7444.bin
data bitmap 7445 bitmap_7445.bin
data bitmap 7446 bitmap_7446.bin
data bitmap 7447 bitmap_7447.bin
data bitmap 7448 bitmap_7448.bin
data bitmap 7449 bitmap_7449.bin
data bitmap 7450 bitmap_7450.bin
data bitmap 7451 bitmap_7451.bin
data bitmap 7452 bitmap_7452.bin
data bitmap 7453 bitmap_7453.bin
data bitmap 7454 bitmap_7454.bin
data bitmap 7455 bitmap_7455.bin
data bitmap 7456 bitmap_7456.bin
data bitmap 7457 bitmap_7457.bin
data bitmap 7458 bitmap_7458.bin
data bitmap 7459 bitmap_7459.bin
data bitmap 7460 bitmap_7460.bin
data bitmap 7461 bitmap_7461.bin
data bitmap 7462 bitmap_7462.bin
data bitmap 7463 bitmap_7463.bin
data bitmap 7464 bitmap_7464.bin
data bitmap 7465 bitmap_7465.bin
data bitmap 7466 bitmap_7466.bin
data bitmap 7467 bitmap_7467.bin
data bitmap 7468 bitmap_7468.bin
data bitmap 7469 bitmap_7469.bin
data bitmap 7470 bitmap_7470.bin
data bitmap 7471 bitmap_7471.bin
data bitmap 7472 bitmap_7472.bin
data bitmap 7473 bitmap_7473.bin
data bitmap 7474 bitmap_7474.bin
data bitmap 7475 bitmap_7475.bin
data bitmap 7476 bitmap_7476.bin
data bitmap 7477 bitmap_7477.bin
data bitmap 7478 bitmap_7478.bin
data bitmap 7479 bitmap_7479.bin
data bitmap 7480 bitmap_7480.bin
data bitmap 7481 bitmap_7481.bin
data bitmap 7482 bitmap_7482.bin
data bitmap 7483 bitmap_7483.bin
data bitmap 7484 bitmap_7484.bin
data bitmap 7485 bitmap_7485.bin
data bitmap 7486 bitmap_7486.bin
data bitmap 7487 bitmap_7487.bin
data bitmap 7488 bitmap_7488.bin
data bitmap 7489 bitmap_7489.bin
data bitmap 7490 bitmap_7490.bin
data bitmap 7491 bitmap_7491.bin
data bitmap 7492 bitmap_7492.bin
data bitmap 7493 bitmap_7493.bin
data bitmap 7494 bitmap_7494.bin
data bitmap 7495 bitmap_7495.bin
data bitmap 7496 bitmap_7496.bin
data bitmap 7497 bitmap_7497.bin
data bitmap 7498 bitmap_7498.bin
data bitmap 7499 bitmap_7499.bin
data bitmap 7500 bitmap_7500.bin
data bitmap 7501 bitmap_7501.bin
data bitmap 7502 bitmap_7502.bin
data bitmap 7503 bitmap_7503.bin
data bitmap 7504 bitmap_7504.bin
data bitmap 7505 bitmap_7505.bin
data bitmap 7506 bitmap_7506.bin
data bitmap 7507 bitmap_7507.bin
data bitmap 7508 bitmap_7508.bin
data bitmap 7509 bitmap_7509.bin
data bitmap 7510 bitmap_7510.bin
data bitmap 7511 bitmap_7511.bin
data bitmap 7512 bitmap_7512.bin
data bitmap 7513 bitmap_7513.bin
data bitmap 7514 bitmap_7514.bin
data bitmap 7515 bitmap_7515.bin
data bitmap 7516 bitmap_7516.bin
data bitmap 7517 bitmap_7517.bin
data bitmap 7518 bitmap_7518.bin
data bitmap 7519 bitmap_7519.bin
data bitmap 7520 bitmap_7520.bin
data bitmap 7521 bitmap_7521.bin
data bitmap 7522 bitmap_7522.bin
data bitmap 7523 bitmap_7523.bin
data bitmap 7524 bitmap_7524.bin
data bitmap 7525 bitmap_7525.bin
data bitmap 7526 bitmap_7526.bin
data bitmap 7527 bitmap_7527.bin
data bitmap 7528 bitmap_7528.bin
data bitmap 7529 bitmap_7529.bin
data bitmap 7530 bitmap_7530.bin
data bitmap 7531 bitmap_7531.bin
data bitmap 7532 bitmap_7532.bin
data bitmap 7533 bitmap_7533.bin
data bitmap 7534 bitmap_7534.bin
data bitmap 7535 bitmap_7535.bin
data bitmap 7536 bitmap_7536.bin
data bitmap 7537 bitmap_7537.bin
data bitmap 7538 bitmap_7538.bin
data bitmap 7539 bitmap_7539.bin
data bitmap 7540 bitmap_7540.bin
data bitmap 7541 bitmap_7541.bin
data bitmap 7542 bitmap_7542.bin
data bitmap 7543 bitmap_7543.bin
data bitmap 7544 bitmap_7544.bin
data bitmap 7545 bitmap_7545.bin
data bitmap 7546 bitmap_7546.bin
data bitmap 7547 bitmap_7547.bin
data bitmap 7548 bitmap_7548.bin
data bitmap 7549 bitmap_7549.bin
data bitmap 7550 bitmap_7550.bin
data bitmap 7551 bitmap_7551.bin
data bitmap 7552 bitmap_7552.bin
data bitmap 7553 bitmap_7553.bin
data bitmap 7554 bitmap_7554.bin
data bitmap 7555 bitmap_7555.bin
data bitmap 7556 bitmap_7556.bin
data bitmap 7557 bitmap_7557.bin
data bitmap 7558 bitmap_7558.bin
data bitmap 7559 bitmap_7559.bin
data bitmap 7560 bitmap_7560.bin
data bitmap 7561 bitmap_7561.bin
data bitmap 7562 bitmap_7562.bin
data bitmap 7563 bitmap_7563.bin
data bitmap 7564 bitmap_7564.bin
data bitmap 7565 bitmap_7565.bin
data bitmap 7566 bitmap_7566.bin
data bitmap 7567 bitmap_7567.bin
data bitmap 7568 bitmap_7568.bin
data bitmap 7569 bitmap_7569.bin
data bitmap 7570 bitmap_7570.bin
data bitmap 7571 bitmap_7571.bin
data bitmap 7572 bitmap_7572.bin
data bitmap 7573 bitmap_7573.bin
data bitmap 7574 bitmap_7574.bin
data bitmap 7575 bitmap_7575.bin
data bitmap 7576 bitmap_7576.bin
data bitmap 7577 bitmap_7577.bin
data bitmap 7578 bitmap_7578.bin
data bitmap 7579 bitmap_7579.bin
data bitmap 7580 bitmap_7580.bin
data bitmap 7581 bitmap_7581.bin
data bitmap 7582 bitmap_7582.bin
data bitmap 7583 bitmap_7583.bin
data bitmap 7584 bitmap_7584.bin
data bitmap 7585 bitmap_7585.bin
data bitmap 7586 bitmap_7586.bin
data bitmap 7587 bitmap_7587.bin
data bitmap 7588 bitmap_7588.bin
data bitmap 7589 bitmap_7589.bin
data bitmap 7590 bitmap_7590.bin
data bitmap 7591 bitmap_7591.bin
data bitmap 7592 bitmap_7592.bin
data bitmap 7593 bitmap_7593.bin
data bitmap 7594 bitmap_7594.bin
data bitmap 7595 bitmap_7595.bin
data bitmap 7596 bitmap_7596.bin
data bitmap 7597 bitmap_7597.bin
data bitmap 7598 bitmap_7598.bin
data bitmap 7599 bitmap_7599.bin
data bitmap 7600 bitmap_7600.bin
data bitmap 7601 bitmap_7601.bin
data bitmap 7602 bitmap_7602.bin
data bitmap 7603 bitmap_7603.bin
data bitmap 7604 bitmap_7604.bin
data bitmap 7605 bitmap_7605.bin
data bitmap 7606 bitmap_7606.bin
data bitmap 7607 bitmap_7607.bin
data bitmap 7608 bitmap_7608.bin
data bitmap 7609 bitmap_7609.bin
data bitmap 7610 bitmap_7610.bin
data bitmap 7611 bitmap_7611.bin
data bitmap 7612 bitmap_7612.bin
data bitmap 7613 bitmap_7613.bin
data bitmap 7614 bitmap_7614.bin
data bitmap 7615 bitmap_7615.bin
data bitmap 7616 bitmap_7616.bin
data bitmap 7617 bitmap_7617.bin
data bitmap 7618 bitmap_7618.bin
data bitmap 7619 bitmap_7619.bin
data bitmap 7620 bitmap_7620.bin
data bitmap 7621 bitmap_7621.bin
data bitmap 7622 bitmap_7622.bin
data bitmap 7623 bitmap_7623.bin
data bitmap 7624 bitmap_7624.bin
data bitmap 7625 bitmap_7625.bin
data bitmap 7626 bitmap_7626.bin
data bitmap 7627 bitmap_7627.bin
data bitmap 7628 bitmap_7628.bin
data bitmap 7629 bitmap_7629.bin
data bitmap 7630 bitmap_7630.bin
data bitmap 7631 bitmap_7631.bin
data bitmap 7632 bitmap_7632.bin
data bitmap 7633 bitmap_7633.bin
data bitmap 7634 bitmap_7634.bin
data bitmap 7635 bitmap_7635.bin
data bitmap 7636 bitmap_7636.bin
data bitmap 7637 bitmap_7637.bin
data bitmap 7638 bitmap_7638.bin
data bitmap 7639 bitmap_7639.bin
data bitmap 7640 bitmap_7640.bin
data bitmap 7641 bitmap_7641.bin
data bitmap 7642 bitmap_7642.bin
data bitmap 7643 bitmap_7643.bin
data bitmap 7644 bitmap_7644.bin
data bitmap 7645 bitmap_7645.bin
data bitmap 7646 bitmap_7646.bin
data bitmap 7647 bitmap_7647.bin
data bitmap 7648 bitmap_7648.bin
data bitmap 7649 bitmap_7649.bin
data bitmap 7650 bitmap_7650.bin
data bitmap 7651 bitmap_7651.bin
data bitmap 7652 bitmap_7652.bin
data bitmap 7653 bitmap_7653.bin
data bitmap 7654 bitmap_7654.bin
data bitmap 7655 bitmap_7655.bin
data bitmap 7656 bitmap_7656.bin
data bitmap 7657 bitmap_7657.bin
data bitmap 7658 bitmap_7658.bin
data bitmap 7659 bitmap_7659.bin
data bitmap 7660 bitmap_7660.bin
data bitmap 7661 bitmap_7661.bin
data bitmap 7662 bitmap_7662.bin
data bitmap 7663 bitmap_7663.bin
data bitmap 7664 bitmap_7664.bin
data bitmap 7665 bitmap_7665.bin
data bitmap 7666 bitmap_7666.bin
data bitmap 7667 bitmap_7667.bin
data bitmap 7668 bitmap_7668.bin
data bitmap 7669 bitmap_7669.bin
data bitmap 7670 bitmap_7670.bin
data bitmap 7671 bitmap_7671.bin
data bitmap 7672 bitmap_7672.bin
data bitmap 7673 bitmap_7673.bin
data bitmap 7674 bitmap_7674.bin
data bitmap 7675 bitmap_7675.bin
data bitmap 7676 bitmap_7676.bin
data bitmap 7677 bitmap_7677.bin
data bitmap 7678 bitmap_7678.bin
data bitmap 7679 bitmap_7679.bin
data bitmap 7680 bitmap_7680.bin
data bitmap 7681 bitmap_7681.bin
data bitmap 7682 bitmap_7682.bin
data bitmap 7683 bitmap_7683.bin
data bitmap 7684 bitmap_7684.bin
data bitmap 7685 bitmap_7685.bin
data bitmap 7686 bitmap_7686.bin
data bitmap 7687 bitmap_7687.bin
data bitmap 7688 bitmap_7688.bin
data bitmap 7689 bitmap_7689.bin
data bitmap 7690 bitmap_7690.bin
data bitmap 7691 bitmap_7691.bin
data bitmap 7692 bitmap_7692.bin
data bitmap 7693 bitmap_7693.bin
data bitmap 7694 bitmap_7694.bin
data bitmap 7695 bitmap_7695.bin
data bitmap 7696 bitmap_7696.bin
data bitmap 7697 bitmap_7697.bin
data bitmap 7698 bitmap_7698.bin
data bitmap 7699 bitmap_7699.bin
data bitmap 7700 bitmap_7700.bin
data bitmap 7701 bitmap_7701.bin
data bitmap 7702 bitmap_7702.bin
data bitmap 7703 bitmap_7703.bin
data bitmap 7704 bitmap_7704.bin
data bitmap 7705 bitmap_7705.bin
data bitmap 7706 bitmap_7706.bin
data bitmap 7707 bitmap_7707.bin
data bitmap 7708 bitmap_7708.bin
data bitmap 7709 bitmap_7709.bin
data bitmap 7710 bitmap_7710.bin
data bitmap 7711 bitmap_7711.bin
data bitmap 7712 bitmap_7712.bin
data bitmap 7713 bitmap_7713.bin
data bitmap 7714 bitmap_7714.bin
data bitmap 7715 bitmap_7715.bin
data bitmap 7716 bitmap_7716.bin
data bitmap 7717 bitmap_7717.bin
data bitmap 7718 bitmap_7718.bin
data bitmap 7719 bitmap_7719.bin
data bitmap 7720 bitmap_7720.bin
data bitmap 7721 bitmap_7721.bin
data bitmap 7722 bitmap_7722.bin
data bitmap 7723 bitmap_7723.bin
data bitmap 7724 bitmap_7724.bin
data bitmap 7725 bitmap_7725.bin
data bitmap 7726 bitmap_7726.bin
data bitmap 7727 bitmap_7727.bin
data bitmap 7728 bitmap_7728.bin
data bitmap 7729 bitmap_7729.bin
data bitmap 7730 bitmap_7730.bin
data bitmap 7731 bitmap_7731.bin
data bitmap 7732 bitmap_7732.bin
data bitmap 7733 bitmap_7733.bin
data bitmap 7734 bitmap_7734.bin
data bitmap 7735 bitmap_7735.bin
data bitmap 7736 bitmap_7736.bin
data bitmap 7737 bitmap_7737.bin
data bitmap 7738 bitmap_7738.bin
data bitmap 7739 bitmap_7739.bin
data bitmap 7740 bitmap_7740.bin
data bitmap 7741 bitmap_7741.bin
data bitmap 7742 bitmap_7742.bin
data bitmap 7743 bitmap_7743.bin
data bitmap 7744 bitmap_7744.bin
data bitmap 7745 bitmap_7745.bin
data bitmap 7746 bitmap_7746.bin
data bitmap 7747 bitmap_7747.bin
data bitmap 7748 bitmap_7748.bin
data bitmap 7749 bitmap_7749.bin
# Icons of the option pictures and the position icons.
data icon 2354 icon_2354.bin
data icon 2355 icon_2355.bin
data icon 2356 icon_2356.bin
data icon 2357 icon_2357.bin
data icon 2358 icon_2358.bin
data icon 2359 icon_2359.bin
data icon 2360 icon_2360.bin
data icon 2361 icon_2361.bin
data icon 2362 icon_2362.bin
data icon 2363 icon_2363.bin
data icon 2364 icon_2364.bin
data icon 2365 icon_2365.bin
data icon 2366 icon_2366.bin
data icon 2367 icon_2367.bin
data icon 2368 icon_2368.bin
data icon 2369 icon_2369.bin
data icon 2370 icon_2370.bin
data icon 2371 icon_2371.bin
data icon 2372 icon_2372.bin
data icon 2373 icon_2373.bin
data icon 2374 icon_2374.bin
data icon 2375 icon_2375.bin
data icon 2376 icon_2376.bin
data icon 2377 icon_2377.bin
data icon 2378 icon_2378.bin
data icon 2379 icon_2379.bin
data icon 2380 icon_2380.bin
data icon 2381 icon_2381.bin
data icon 2382 icon_2382.bin
data icon 2383 icon_2383.bin
data icon 2384 icon_2384.bin
data icon 2385 icon_2385.bin
data icon 2386 icon_2386.bin
data icon 2387 icon_2387.bin
data icon 2388 icon_2388.bin
data icon 2389 icon_2389.bin
data icon 2390 icon_2390.bin
data icon 2391 icon_2391.bin
data icon 2392 icon_2392.bin
data icon 2393 icon_2393.bin
data icon 2394 icon_2394.bin
data icon 2395 icon_2395.bin
data icon 2396 icon_2396.bin
data icon 2397 icon_2397.bin
data icon 2398 icon_2398.bin
data icon 2399 icon_2399.bin
data icon 2400 icon_2400.bin
data icon 2401 icon_2401.bin
data icon 2402 icon_2402.bin
data icon 2403 icon_2403.bin
data icon 2404 icon_2404.bin
data icon 2405 icon_2405.bin
data icon 2406 icon_2406.bin
data icon 2407 icon_2407.bin
data icon 2408 icon_2408.bin
data icon 2409 icon_2409.bin
data icon 2410 icon_2410.bin
data icon 2411 icon_2411.bin
data icon 2412 icon_2412.bin
data icon 2413 icon_2413.bin
data icon 2414 icon_2414.bin
data icon 2415 icon_2415.bin
data icon 2416 icon_2416.bin
data icon 2417 icon_2417.bin
data icon 2418 icon_2418.bin
data icon 2419 icon_2419.bin
data icon 2420 icon_2420.bin
data icon 2421 icon_2421.bin
data icon 2422 icon_2422.bin
data icon 2423 icon_2423.bin
data icon 2424 icon_2424.bin
data icon 358 icon_358.bin
data icon 359 icon_359.bin
data icon 360 icon_360.bin
data icon 361 icon_361.bin
data icon 362 icon_362.bin
data icon 363 icon_363.bin
data icon 364 icon_364.bin
data icon 365 icon_365.bin
data icon 366 icon_366.bin
data icon 367 icon_367.bin
data icon 368 icon_368.bin
data icon 369 icon_369.bin
data icon 370 icon_370.bin
data icon 371 icon_371.bin
data icon 372 icon_372.bin
data icon 996 icon_996.bin
data icon 997 icon_997.bin
data icon 998 icon_998.bin
data icon 999 icon_999.bin
data icon 1000 icon_1000.bin
# The insert-position icons of the paper-options dialog.
data icon 875 icon_875.bin
data icon 885 icon_885.bin
data icon 886 icon_886.bin
data icon 887 icon_887.bin
data icon 888 icon_888.bin
data icon 889 icon_889.bin
data icon 890 icon_890.bin
data icon 891 icon_891.bin
data icon 892 icon_892.bin
data icon 893 icon_893.bin
data icon 894 icon_894.bin
data icon 895 icon_895.bin
data icon 896 icon_896.bin
data icon 897 icon_897.bin
data icon 898 icon_898.bin
data icon 1001 icon_1001.bin
data icon 1002 icon_1002.bin
data icon 1003 icon_1003.bin
data icon 1004 icon_1004.bin
data icon 1005 icon_1005.bin
data icon 801 icon_801.bin
data icon 802 icon_802.bin
data icon 803 icon_803.bin
data icon 804 icon_804.bin
data icon 805 icon_805.bin
data icon 806 icon_806.bin
data icon 807 icon_807.bin
data icon 808 icon_808.bin

# The Advanced tab and its dialogs: the value combo's label when the selected
# feature cannot be shown, the driver's version (%1d.%2d.%3d.%4d, then the
# model file's format version %5d), the About text row, the hidden button's
# warning (%1s and %3s are settings' texts, %2s and %4s the two below), the
# About body's line under the version, the About fonts' faces and point sizes,
# and the TrueType-font dialog's two-part note.
string 392 "This setting is not available:"
string 490 "Version %1d.%2d.%3d.%4d (model data %5d)"
string 491 "Thank you for choosing a Brenna printer."
string 739 "%1s needs %2s when %3s is on. %4s"
string 740 "Enter it, or clear the check box."
string 741 "The entry is missing."
string 742 "an entry"
string 1815 "Copyright Brenna Printing Systems. All rights reserved."
string 5182 "Arial"
string 5183 "16"
string 5185 "Arial"
string 5186 "9"
string 9257 "TrueType fonts replaced by printer fonts print faster; downloaded fonts look the same as on the screen."
string 9258 "Outlines are downloaded for sizes from the chosen size upward; smaller text is sent as pictures."

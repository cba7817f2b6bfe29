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
control Static -1 "Basic" 7 7 238 10 SS_LEFT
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
dialog 501
caption "Device Settings"
font 8 "MS Shell Dlg"
style WS_CHILD|WS_CAPTION|DS_CONTROL
size 0 0 252 218
control Static -1 "Device Settings" 7 7 238 10 SS_LEFT
end
dialog 3580
caption "Device Settings"
font 8 "MS Shell Dlg"
style WS_CHILD|WS_CAPTION|DS_CONTROL
size 0 0 252 218
control Static -1 "Device Settings" 7 7 238 10 SS_LEFT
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
size 0 0 220 120
control Static -1 "Layout" 7 7 206 10 SS_LEFT
control Button 1092 "OK" 53 100 50 14 BS_DEFPUSHBUTTON|WS_TABSTOP|WS_GROUP
control Button 1091 "Cancel" 108 100 50 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1090 "&Defaults" 163 100 50 14 BS_PUSHBUTTON|WS_TABSTOP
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
size 0 0 220 120
control Static -1 "Secure Print" 7 7 206 10 SS_LEFT
control Button 1092 "OK" 53 100 50 14 BS_DEFPUSHBUTTON|WS_TABSTOP|WS_GROUP
control Button 1091 "Cancel" 108 100 50 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1090 "&Defaults" 163 100 50 14 BS_PUSHBUTTON|WS_TABSTOP
end
dialog 513
caption "Font Substitution"
font 8 "MS Shell Dlg"
style DS_MODALFRAME|WS_POPUP|WS_CAPTION|WS_SYSMENU
size 0 0 220 120
control Static -1 "Font Substitution" 7 7 206 10 SS_LEFT
control Button 1092 "OK" 53 100 50 14 BS_DEFPUSHBUTTON|WS_TABSTOP|WS_GROUP
control Button 1091 "Cancel" 108 100 50 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1090 "&Defaults" 163 100 50 14 BS_PUSHBUTTON|WS_TABSTOP
end
dialog 514
caption "User-Defined Forms"
font 8 "MS Shell Dlg"
style DS_MODALFRAME|WS_POPUP|WS_CAPTION|WS_SYSMENU
size 0 0 220 120
control Static -1 "User-Defined Forms" 7 7 206 10 SS_LEFT
control Button 1092 "OK" 53 100 50 14 BS_DEFPUSHBUTTON|WS_TABSTOP|WS_GROUP
control Button 1091 "Cancel" 108 100 50 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1090 "&Defaults" 163 100 50 14 BS_PUSHBUTTON|WS_TABSTOP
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
size 0 0 220 120
control Static -1 "Sample Print" 7 7 206 10 SS_LEFT
control Button 1092 "OK" 53 100 50 14 BS_DEFPUSHBUTTON|WS_TABSTOP|WS_GROUP
control Button 1091 "Cancel" 108 100 50 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1090 "&Defaults" 163 100 50 14 BS_PUSHBUTTON|WS_TABSTOP
end
dialog 3377
caption "Delayed Print"
font 8 "MS Shell Dlg"
style DS_MODALFRAME|WS_POPUP|WS_CAPTION|WS_SYSMENU
size 0 0 220 120
control Static -1 "Delayed Print" 7 7 206 10 SS_LEFT
control Button 1092 "OK" 53 100 50 14 BS_DEFPUSHBUTTON|WS_TABSTOP|WS_GROUP
control Button 1091 "Cancel" 108 100 50 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1090 "&Defaults" 163 100 50 14 BS_PUSHBUTTON|WS_TABSTOP
end
dialog 3400
caption "Box Print"
font 8 "MS Shell Dlg"
style DS_MODALFRAME|WS_POPUP|WS_CAPTION|WS_SYSMENU
size 0 0 220 120
control Static -1 "Box Print" 7 7 206 10 SS_LEFT
control Button 1092 "OK" 53 100 50 14 BS_DEFPUSHBUTTON|WS_TABSTOP|WS_GROUP
control Button 1091 "Cancel" 108 100 50 14 BS_PUSHBUTTON|WS_TABSTOP
control Button 1090 "&Defaults" 163 100 50 14 BS_PUSHBUTTON|WS_TABSTOP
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
# The header and footer page number's suffix, right after the number (at most
# 20 characters).
string 5145 "p"

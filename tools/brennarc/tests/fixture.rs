# A dialog of every built-in control kind, as the user-interface tests and
# "brenna ui show" read it.
string 1 "Fixture"
dialog 100
caption "Every control"
font 8 "MS Shell Dlg"
style DS_MODALFRAME|WS_POPUP|WS_CAPTION|WS_SYSMENU
size 0 0 240 180
control Static 1013 "&Name:" 7 7 60 8 SS_LEFT
control Edit 1001 "" 70 7 100 12 ES_AUTOHSCROLL|WS_BORDER|WS_TABSTOP|WS_GROUP
control Edit 1002 "" 70 22 100 12 ES_PASSWORD|WS_BORDER|WS_TABSTOP
control Button 1003 "Check" 7 40 80 10 BS_AUTOCHECKBOX|WS_TABSTOP
control Button 1004 "A" 7 55 60 10 BS_AUTORADIOBUTTON|WS_GROUP|WS_TABSTOP
control Button 1005 "B" 7 65 60 10 BS_AUTORADIOBUTTON
control ListBox 1007 "" 100 40 60 40 LBS_NOTIFY|WS_BORDER|WS_TABSTOP|WS_GROUP
control ComboBox 1008 "" 170 40 60 60 CBS_DROPDOWNLIST|WS_TABSTOP
control Edit 1010 "" 7 95 30 12 ES_NUMBER|WS_BORDER|WS_TABSTOP
control msctls_updown32 1009 "" 37 95 10 12 UDS_SETBUDDYINT|UDS_AUTOBUDDY|UDS_ALIGNRIGHT
control msctls_trackbar32 1011 "" 60 95 100 15 TBS_HORZ|WS_TABSTOP
control ScrollBar 1014 "" 170 95 60 10 SBS_HORZ
control Static 1015 #300 200 7 21 20 SS_ICON
control Button 1 "OK" 130 160 50 14 BS_DEFPUSHBUTTON|WS_TABSTOP|WS_GROUP
control Button 2 "Cancel" 185 160 50 14 BS_PUSHBUTTON|WS_TABSTOP
end
# A second page for the sheet case: frames, lines, owner-drawn and disabled
# controls, a multiline edit, a drop-down combo box and a vertical scroll bar.
dialog 101
caption "More controls"
font 8 "MS Shell Dlg"
style DS_MODALFRAME|WS_POPUP|WS_CAPTION|WS_SYSMENU
size 0 0 240 180
control Button 1101 "Group" 7 7 110 60 BS_GROUPBOX
control Button 1102 "Three states" 14 20 90 10 BS_AUTO3STATE|WS_TABSTOP
control Button 1103 "Disabled" 14 34 90 10 BS_AUTOCHECKBOX|WS_DISABLED
control Button 1104 "Owner" 14 48 50 14 BS_OWNERDRAW|WS_TABSTOP
control Static 1105 "" 125 7 50 20 SS_ETCHEDFRAME
control Static 1106 "" 180 7 50 20 SS_BLACKFRAME
control Static 1107 "" 125 32 105 2 SS_ETCHEDHORZ
control Edit 1108 "" 125 40 105 30 ES_MULTILINE|ES_WANTRETURN|WS_BORDER|WS_TABSTOP
control ComboBox 1109 "" 7 75 110 60 CBS_DROPDOWN|WS_TABSTOP
control Static 1110 "Centred text" 125 75 105 10 SS_CENTER
control Edit 1111 "Read only" 125 90 105 12 ES_READONLY|WS_BORDER
control ScrollBar 1112 "" 220 110 10 50 SBS_VERT
control ListBox 1113 "" 7 95 110 40 LBS_OWNERDRAWFIXED|LBS_HASSTRINGS|WS_BORDER|WS_VSCROLL
control Button 1114 "Disabled" 125 110 50 14 BS_PUSHBUTTON|WS_DISABLED
end

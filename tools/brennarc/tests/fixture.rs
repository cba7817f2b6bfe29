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

#!/bin/bash
# brenna favourites export writes a user's favourite through the edit dialog's
# export button and import reads it on a second printer of the model: the
# same favourite shows there. A preset, a number not listed, a file the
# dialog refuses and a missing file fail with one line.
# Usage: favourites_export_import.sh BUILD_DIR BRENNA MODELS_DIR SOURCE_DIR
source "$(dirname "$0")/common.bash"
fresh_root
succeeds "$brenna" printer add --name Office --model "$models/brk2040.ddd"
succeeds "$brenna" printer add --name Annex --model "$models/brk2040.ddd"

# A favourite added as a user adds it: A5, named and commented.
printf 'select 1006 A5\nclick 1355\ndialog 929\ntype 1698 Small\ntab\ntype 1702 Half sheets\ntab\nclick 1092\n' \
    > add.txt
succeeds "$brenna" ui prefs --printer Office --script add.txt --ok
# Number 2 stays the last-used entry: the new favourite is 3.
succeeds "$brenna" favourites export --printer Office 3 --out "$dir/small.ini"
has out.txt "favourite 3 exported to $dir/small.ini"
succeeds "$brenna" favourites import --printer Annex "$dir/small.ini"
has out.txt "favourite imported from $dir/small.ini"

succeeds "$brenna" favourites show --printer Office 3
sed 's/device "[^"]*"//' out.txt > mine.txt
succeeds "$brenna" favourites show --printer Annex 3
has out.txt " 3  Small"
has out.txt "Half sheets"
sed 's/device "[^"]*"//' out.txt > theirs.txt
cmp -s mine.txt theirs.txt || die "the imported favourite differs: $(diff mine.txt theirs.txt)"

fails 1 "brenna: favourites export: favourite 1 is a preset: only the user's own favourites are exported." \
    "$brenna" favourites export --printer Office 1 --out "$dir/x.ini"
fails 1 "brenna: favourites export: the list has no favourite 9." \
    "$brenna" favourites export --printer Office 9 --out "$dir/x.ini"
printf '[Header]\r\nModel Name=Brenna BR-K2040\r\n' > bad.ini
fails 1 "brenna: favourites import: the favourite could not be imported from bad.ini." \
    "$brenna" favourites import --printer Annex bad.ini
fails 1 "brenna: favourites import: none.ini cannot be read." \
    "$brenna" favourites import --printer Annex none.ini

# Both dialogs can be seen by their page names.
succeeds "$brenna" ui show --printer Office --page favourites-edit --out "$dir/edit.png"
has out.txt "page 36 of the document sheet of Office shown from its tab basic through its button 1356"
succeeds "$brenna" ui show --printer Office --page favourites-add --out "$dir/add.png"
has out.txt "page 35 of the document sheet of Office shown from its tab basic through its button 1355"

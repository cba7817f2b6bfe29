menu 3 "File"

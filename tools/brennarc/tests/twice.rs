string 1 "a"
string 1 "b"

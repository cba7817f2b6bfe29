string 2 "bad \q escape"

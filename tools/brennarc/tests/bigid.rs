string 70000 "too big"

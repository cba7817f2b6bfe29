string 4 "no closing quote

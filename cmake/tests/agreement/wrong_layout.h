// A record size other than Windows'.
static_assert(sizeof(SYSTEMTIME) == 18);

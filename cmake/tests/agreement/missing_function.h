// A function Windows does not have.
BOOL WINAPI GlobalTidy(HGLOBAL mem);

// A function-pointer type of another result than Windows gives it.
typedef int (*FARPROC)();

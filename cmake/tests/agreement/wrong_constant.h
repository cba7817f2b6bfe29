// A constant of another value than Windows gives it.
#define MAX_PATH 256

// A pointer type to a type of another size than Windows gives it.
typedef int16_t LONG, *PLONG;

// A type of another signedness than Windows gives it.
typedef uint16_t SHORT, *PSHORT;

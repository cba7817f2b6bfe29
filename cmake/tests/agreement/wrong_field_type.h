// A record field of another size than Windows gives it.
typedef struct tagPOINT {
    SHORT x;
    LONG y;
} POINT, *PPOINT;

// A record that lacks Windows' last field.
typedef struct tagRGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
} RGBQUAD;

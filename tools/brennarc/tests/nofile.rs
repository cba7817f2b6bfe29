data bitmap 5 missing.bmp

dialog 100
caption "x"

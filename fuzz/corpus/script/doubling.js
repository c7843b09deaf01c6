s = "ab"; while (1) s = s + s

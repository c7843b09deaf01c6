09 0x 1e $ "unterminated

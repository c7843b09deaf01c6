function P(v) { this.v = v } p = new P(4); x = p.v + eval("1+2") + Math.max(3, 8) + "abc".length; y = new Date(0).getUTCDay()

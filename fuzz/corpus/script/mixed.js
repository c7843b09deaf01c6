for (;;) { if (a) b; else { c = new d.e(f, g[h]).i; } }
x = -y++ + !z;

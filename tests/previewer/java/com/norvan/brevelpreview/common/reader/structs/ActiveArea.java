package com.norvan.brevelpreview.common.reader.structs;

/** One link rectangle of a page: the internal target or the URL. */
public class ActiveArea {
    public long x;
    public long y;
    public long width;
    public long height;
    public long pos;
    public String url;

    public ActiveArea() {}

    @Override
    public String toString() {
        return x + "," + y + "," + width + "," + height + " pos " + pos + " url " + url;
    }
}

import com.brevelpreview.norvan.system.drawing.Rectangle;
import com.norvan.brevelpreview.common.reader.BookViewManager_VLX;
import com.norvan.brevelpreview.common.reader.structs.ActiveArea;
import java.awt.image.BufferedImage;
import java.io.File;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.file.Files;
import javax.imageio.ImageIO;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Objects;

/**
 * Scripted calls of the previewer's native methods, one result line per
 * call: "ok CALL = RESULT" or "FAIL CALL = RESULT, expected EXPECTED".
 * Usage: Harness LIBRARY SCENARIO [ARGS]; exits 1 when a line failed.
 *   hostile            calls before initialisation and with hostile values
 *   fixture BOOK DIR   taps, links, rectangles, stepping and pages of the
 *                      fixture book tests/data/previewer/taps.fix
 *   pages BOOK DIR N   draws the first N pages at 600 x 800 as DIR/page-K.bmp
 *   pages-of-books DIR N BOOK...  the first N pages of each book against
 *                      bookview render's PNGs of them (see pagesOfBooks)
 *   book BOOK          opens a version-8 book: its format and title
 *   regions BOOK DIR   taps, areas, images, table strips and togglable steps
 *                      of the team's version-8 book with magnification regions
 */
public class Harness {
    private static int failures = 0;

    private static void check(String call, Object got, Object expected) {
        boolean same = Objects.deepEquals(got, expected);
        if (!same) failures++;
        System.out.println((same ? "ok " : "FAIL ") + call + " = " + got
                + (same ? "" : ", expected " + expected));
    }

    private static String rect(Rectangle r) {
        return r == null ? null : r.toString();
    }

    private static void defaults(String when) {
        check(when + " getReaderFormat", BookViewManager_VLX.nativeVLXGetReaderFormat(), -1);
        check(when + " getCurrentPageType", BookViewManager_VLX.nativeVLXGetCurrentPageType(), 0);
        check(when + " getBookTitle", BookViewManager_VLX.nativeAndroidGetBookTitle(), null);
        check(when + " getMaxLocation", BookViewManager_VLX.nativeAndroidGetMaxLocation(), -1);
        check(when + " getCurStartPosition", BookViewManager_VLX.nativeAndroidGetCurStartPosition(), -1);
        check(when + " mouseUp", BookViewManager_VLX.nativeAndroidMouseUp(-1, Integer.MAX_VALUE, true), -1);
        check(when + " getActiveAreas", BookViewManager_VLX.nativeAndroidGetActiveAreas(), null);
        check(when + " getImageData", BookViewManager_VLX.nativeAndroidGetImageData(), null);
        check(when + " wordIteratorIsNull", BookViewManager_VLX.nativeAndroidWordIteratorIsNull(), true);
        check(when + " wordIteratorGetItem", BookViewManager_VLX.nativeAndroidWordIteratorGetItem(), null);
        check(when + " nextImage", BookViewManager_VLX.nativeAndroidGetNextImagePosition(Integer.MIN_VALUE), -1);
        check(when + " highlightCount", BookViewManager_VLX.nativeAndroidGetHighLightRectanglesCount(Integer.MIN_VALUE, Integer.MAX_VALUE), 0);
        check(when + " isNextPagePossible", BookViewManager_VLX.nativeAndroidIsNextPagePossible(), false);
        check(when + " isNextTogglablePossible", BookViewManager_VLX.nativeAndroidIsNextTogglablePossible(), false);
        check(when + " openBook null", BookViewManager_VLX.nativeAndroidOpenBook(null), false);
        check(when + " loadFont past array", BookViewManager_VLX.nativeVLXLoadCustomFontFromByteArray(new byte[4], 1 << 30, "No Such Face 7f3a"), false);
        check(when + " loadFont null array", BookViewManager_VLX.nativeVLXLoadCustomFontFromByteArray(null, -5, "No Such Face 7f3a"), false);
        check(when + " loadFont null path", BookViewManager_VLX.nativeVLXLoadCustomFont(null, "No Such Face 7f3a"), false);
        check(when + " setDefaultFont unknown", BookViewManager_VLX.nativeVLXSetDefaultFont("No Such Face 7f3a"), false);
        check(when + " drawPage null", BookViewManager_VLX.nativeDrawPageInAndroid(null), 1);
        for (int index : new int[] {-1, 0, Integer.MAX_VALUE}) {
            Rectangle h = BookViewManager_VLX.nativeAndroidGetHighLightRectangle(index);
            Rectangle t = BookViewManager_VLX.nativeAndroidGetTableMoveRect(index);
            check(when + " highlight " + index, rect(h), when.equals("before-init") ? null : "0,0,0,0");
            check(when + " tableMove " + index, rect(t), when.equals("before-init") ? null : "0,0,0,0");
        }
        for (int v : new int[] {-1, Integer.MIN_VALUE, Integer.MAX_VALUE}) {
            BookViewManager_VLX.nativeAndroidSetSize(v, v);
            BookViewManager_VLX.nativeAndroidSetMargins(v, v);
            BookViewManager_VLX.nativeAndroidSetFontSize(v);
            BookViewManager_VLX.nativeVLXSetColumnCount(v);
            BookViewManager_VLX.nativeAndroidSetLinkColor(v, v, v);
            BookViewManager_VLX.nativeAndroidGotoPosition(v);
            BookViewManager_VLX.nativeAndroidGotoLocation(v);
            BookViewManager_VLX.nativeAndroidWordIteratorGotoPosition(v);
            BookViewManager_VLX.nativeAndroidNextPage();
            BookViewManager_VLX.nativeAndroidPreviousPage();
            BookViewManager_VLX.nativeAndroidCloseBook();
        }
    }

    private static void hostile() {
        defaults("before-init");
        BookViewManager_VLX.nativeVLXInit(null, null);
        BookViewManager_VLX.nativeVLXInit("/no/such/font.ttf", "No Such Face 7f3a");
        defaults("after-init");
    }

    private static int le32(byte[] b, int at) {
        return ByteBuffer.wrap(b, at, 4).order(ByteOrder.LITTLE_ENDIAN).getInt();
    }

    private static void checkBmp(String call, File file) throws Exception {
        byte[] b = Files.readAllBytes(file.toPath());
        check(call + " size", b.length, 1920054);
        check(call + " height", le32(b, 22), -800);
        check(call + " bits", (int) ByteBuffer.wrap(b, 28, 2).order(ByteOrder.LITTLE_ENDIAN).getShort(), 32);
    }

    private static void open(String book) {
        BookViewManager_VLX.nativeVLXInit(null, null);
        check("openBook", BookViewManager_VLX.nativeAndroidOpenBook(book), true);
        BookViewManager_VLX.nativeAndroidSetSize(600, 800);
    }

    private static void fixture(String book, String dir) throws Exception {
        open(book);
        File page = new File(dir, "fixture-1.bmp");
        check("drawPage", BookViewManager_VLX.nativeDrawPageInAndroid(page.getPath()), 1);
        checkBmp("drawPage", page);
        ArrayList<?> areas = BookViewManager_VLX.nativeAndroidGetActiveAreas();
        check("getActiveAreas count", areas == null ? -1 : areas.size(), 4);
        if (areas != null && areas.size() == 4) {
            check("area 0", areas.get(0).toString(), "10,10,30,12 pos 150 url null");
            check("area 1", areas.get(1).toString(), "10,30,20,12 pos 150 url null");
            check("area 2", areas.get(2).toString(), "50,10,30,12 pos -1 url http://a.test/x;y $(id)");
        }
        check("mouseUp internal toggle", BookViewManager_VLX.nativeAndroidMouseUp(15, 15, true), 0);
        check("start after toggle tap", BookViewManager_VLX.nativeAndroidGetCurStartPosition(), 0);
        check("mouseUp web", BookViewManager_VLX.nativeAndroidMouseUp(55, 15, false), 0);
        check("mouseUp file", BookViewManager_VLX.nativeAndroidMouseUp(95, 15, false), 0);
        String log = System.getenv("OPENER_LOG");
        check("opener log", log == null ? null : new String(Files.readAllBytes(new File(log).toPath()), "UTF-8"),
                "1\nhttp://a.test/x;y $(id)\n");
        check("mouseUp image", BookViewManager_VLX.nativeAndroidMouseUp(20, 70, false), 1);
        check("mouseUp nothing", BookViewManager_VLX.nativeAndroidMouseUp(500, 500, false), -1);
        check("getImageData after nothing", BookViewManager_VLX.nativeAndroidGetImageData(), null);
        check("highlightCount", BookViewManager_VLX.nativeAndroidGetHighLightRectanglesCount(10, 24), 3);
        check("highlight past count", rect(BookViewManager_VLX.nativeAndroidGetHighLightRectangle(5)), "0,0,0,0");
        check("highlight kept", BookViewManager_VLX.nativeAndroidGetHighLightRectanglesCount(1, 1), 3);
        check("highlight last", rect(BookViewManager_VLX.nativeAndroidGetHighLightRectangle(2)), "90,10,30,12");
        check("highlight drained", BookViewManager_VLX.nativeAndroidGetHighLightRectanglesCount(1, 1), 0);
        File none = new File(dir, "never.bmp");
        check("drawPage null", BookViewManager_VLX.nativeDrawPageInAndroid(null), 1);
        check("null path wrote nothing", none.exists(), false);
        check("mouseUp internal", BookViewManager_VLX.nativeAndroidMouseUp(15, 15, false), 0);
        check("start after link", BookViewManager_VLX.nativeAndroidGetCurStartPosition(), 100);
        // Togglable panels on pages 1 and 2.
        check("mouseUp panel", BookViewManager_VLX.nativeAndroidMouseUp(20, 120, true), 2);
        BookViewManager_VLX.nativeDrawPageInAndroid(page.getPath());
        check("step forward", BookViewManager_VLX.nativeAndroidIsNextTogglablePossible(), true);
        check("step past page", BookViewManager_VLX.nativeAndroidIsNextTogglablePossible(), false);
        BookViewManager_VLX.nativeAndroidNextPage();
        BookViewManager_VLX.nativeDrawPageInAndroid(page.getPath());
        check("on page turn", BookViewManager_VLX.nativeAndroidIsTogglableOnPageTurn(), true);
        check("last panel stays", BookViewManager_VLX.nativeAndroidIsNextTogglablePossible(), true);
        check("getActiveAreas no links", BookViewManager_VLX.nativeAndroidGetActiveAreas(), null);
        check("mouseUp nothing ends mode", BookViewManager_VLX.nativeAndroidMouseUp(500, 500, true), 3);
        BookViewManager_VLX.nativeAndroidCloseBook();
        defaults("after-close");
    }

    private static void pages(String book, String dir, int count) throws Exception {
        open(book);
        for (int k = 1; k <= count; ++k) {
            File page = new File(dir, "page-" + k + ".bmp");
            check("drawPage " + k, BookViewManager_VLX.nativeDrawPageInAndroid(page.getPath()), 1);
            check("page " + k + " written", page.length(), 1920054L);
            BookViewManager_VLX.nativeAndroidNextPage();
        }
    }

    // The reader window's margins around the text area of a reflowable page.
    private static final int MARGIN_X = 37, MARGIN_Y = 17;

    private static int rgbAt(byte[] bmp, int x, int y) {
        int at = 54 + (y * 600 + x) * 4;
        return (bmp[at + 2] & 0xFF) << 16 | (bmp[at + 1] & 0xFF) << 8 | (bmp[at] & 0xFF);
    }

    private static boolean inMargin(int x, int y) {
        return x < MARGIN_X || x >= 600 - MARGIN_X || y < MARGIN_Y || y >= 800 - MARGIN_Y;
    }

    private static boolean dark(int rgb) {
        return ((rgb >> 16 & 0xFF) + (rgb >> 8 & 0xFF) + (rgb & 0xFF)) < 3 * 96;
    }

    // Pixels that differ between the page file and bookview render's PNG of
    // the same page (alpha dropped), or -1 when there is no such PNG.
    private static long differingPixels(byte[] bmp, File png) throws Exception {
        if (!png.exists()) return -1;
        BufferedImage image = ImageIO.read(png);
        if (image == null || image.getWidth() != 600 || image.getHeight() != 800) return -1;
        long differ = 0;
        for (int y = 0; y < 800; ++y)
            for (int x = 0; x < 600; ++x)
                if ((image.getRGB(x, y) & 0xFFFFFF) != rgbAt(bmp, x, y)) differ++;
        return differ;
    }

    // Draws the first N pages of each book at 600 x 800, turning between, as
    // DIR/NAME-page-K.bmp; checks each file's header, that the page is not
    // blank (dark pixels inside the margins, the margins in the background
    // colour of the page's corner) and that it equals DIR/NAME-K.png, which
    // bookview render wrote for page K (or for its last page, past it). A
    // book of full-page pictures is given as PATH=K,L...: its pictures cover
    // the margins, and only pages K, L... must show dark pixels.
    private static void pagesOfBooks(String dir, int count, String[] books) throws Exception {
        for (String book : books) {
            String[] parts = book.split("=", 2);
            boolean pictures = parts.length == 2;
            java.util.Set<String> drawn = new java.util.HashSet<>();
            if (pictures) drawn.addAll(Arrays.asList(parts[1].split(",")));
            String name = new File(parts[0]).getName().replaceFirst("\\.[^.]*$", "");
            open(parts[0]);
            int rendered = 0;
            while (new File(dir, name + "-" + (rendered + 1) + ".png").exists()) rendered++;
            check(name + " rendered pages", rendered > 0, true);
            for (int k = 1; k <= count; ++k) {
                String call = name + " page " + k;
                File page = new File(dir, name + "-page-" + k + ".bmp");
                check(call + " drawPage", BookViewManager_VLX.nativeDrawPageInAndroid(page.getPath()), 1);
                byte[] b = Files.readAllBytes(page.toPath());
                checkBmp(call, page);
                if (b.length != 1920054) continue;
                int background = rgbAt(b, 0, 0);
                boolean anyDark = false, marginsClear = true;
                for (int y = 0; y < 800; ++y)
                    for (int x = 0; x < 600; ++x) {
                        int rgb = rgbAt(b, x, y);
                        if (inMargin(x, y)) marginsClear &= rgb == background;
                        else anyDark |= dark(rgb);
                    }
                if (!pictures) {
                    check(call + " dark text", anyDark, true);
                    check(call + " margins background", marginsClear, true);
                } else if (drawn.contains(Integer.toString(k))) {
                    check(call + " dark picture", anyDark, true);
                }
                File png = new File(dir, name + "-" + Math.min(k, rendered) + ".png");
                check(call + " differs from bookview render", differingPixels(b, png), 0L);
                BookViewManager_VLX.nativeAndroidNextPage();
            }
            BookViewManager_VLX.nativeAndroidCloseBook();
        }
    }

    // Draws the current page into the file and returns its bytes.
    private static byte[] drawnPage(String path) throws Exception {
        BookViewManager_VLX.nativeDrawPageInAndroid(path);
        return Files.readAllBytes(new File(path).toPath());
    }

    // The centre of the first listed area of the given kind (internal links
    // have url null), or null.
    private static int[] areaCentre(ArrayList<?> areas, boolean internal) {
        if (areas == null) return null;
        for (Object o : areas) {
            ActiveArea a = (ActiveArea) o;
            if ((a.url == null) == internal)
                return new int[] {(int) (a.x + a.width / 2), (int) (a.y + a.height / 2)};
        }
        return null;
    }

    // The edge cases of taps, link areas, images, table strips and
    // togglable stepping on the version-8 viewer, over the team's book
    // tests/data/previewer/regions: two magnification regions (ordinals 1
    // and 2, the first panel's anchor at 45,93 75x24), an internal and an
    // external link, a 60 x 40 picture at 45,350 and a table wider than
    // the page, all on page 1 of 2. Stepping uses the bounds of the page
    // last drawn, so the page is drawn after each tap, as the previewer does.
    private static void regions(String book, String dir) throws Exception {
        open(book);
        String drawn = new File(dir, "regions-page.bmp").getPath();
        int start = BookViewManager_VLX.nativeAndroidGetCurStartPosition();
        ArrayList<?> areas = BookViewManager_VLX.nativeAndroidGetActiveAreas();
        System.out.println("areas " + areas);
        int internalTarget = -2, externalPos = -2;
        String externalUrl = null;
        for (Object o : areas == null ? new ArrayList<>() : areas) {
            ActiveArea a = (ActiveArea) o;
            if (a.url == null) internalTarget = (int) a.pos;
            else { externalPos = (int) a.pos; externalUrl = a.url; }
        }
        check("internal link target inside the book", internalTarget > start, true);
        check("external link pos", externalPos, -1);
        check("external link url", externalUrl, "http://a.test/x;y");

        int[] link = areaCentre(areas, true);
        check("internal link listed", link != null, true);
        if (link == null) return;
        check("tap internal toggle", BookViewManager_VLX.nativeAndroidMouseUp(link[0], link[1], true), 0);
        check("toggle tap stays", BookViewManager_VLX.nativeAndroidGetCurStartPosition(), start);

        check("tap image", BookViewManager_VLX.nativeAndroidMouseUp(75, 370, false), 1);
        byte[] image = BookViewManager_VLX.nativeAndroidGetImageData();
        check("image bytes", image != null && image.length > 0, true);
        check("tap nothing", BookViewManager_VLX.nativeAndroidMouseUp(500, 700, false), -1);
        check("image dropped", BookViewManager_VLX.nativeAndroidGetImageData(), null);

        // The table starts unshifted: one strip, along its right edge, 15
        // wide; a tap on a strip slides it by 20, and a slid table also gets
        // the strip along its left edge (listed first).
        byte[] unshifted = drawnPage(drawn);
        check("table strips", BookViewManager_VLX.nativeAndroidGetTableMoveRectCount(), 1);
        Rectangle right = BookViewManager_VLX.nativeAndroidGetTableMoveRect(0);
        check("right strip", right == null ? null : right.width + "x" + right.height + " at y " + right.y,
                "15x30 at y 410");
        check("strips drained", rect(BookViewManager_VLX.nativeAndroidGetTableMoveRect(0)), "0,0,0,0");
        check("tap right strip", right == null ? null
                : BookViewManager_VLX.nativeAndroidMouseUp(right.x + 7, right.y + 15, false), 0);
        byte[] shifted = drawnPage(drawn);
        check("moved table redrawn", Arrays.equals(unshifted, shifted), false);
        check("strips after a move", BookViewManager_VLX.nativeAndroidGetTableMoveRectCount(), 2);
        Rectangle left = BookViewManager_VLX.nativeAndroidGetTableMoveRect(0);
        check("left strip", left == null ? null : left.width + "x" + left.height + " at y " + left.y,
                "15x30 at y 410");
        BookViewManager_VLX.nativeAndroidGetTableMoveRect(1);
        check("tap left strip", left == null ? null
                : BookViewManager_VLX.nativeAndroidMouseUp(left.x + 7, left.y + 15, false), 0);
        check("table moved back", Arrays.equals(unshifted, drawnPage(drawn)), true);

        // Regions: a tap without the toggle flag leaves them; with it the
        // first panel opens (its anchor gives way to the copied panel) and
        // togglable mode starts; steps move between ordinals 1 and 2 and
        // fail past the page's last; a tap on nothing closes every panel.
        check("tap region no toggle", BookViewManager_VLX.nativeAndroidMouseUp(60, 115, false), 0);
        check("untoggled page unchanged", Arrays.equals(unshifted, drawnPage(drawn)), true);
        check("tap region on", BookViewManager_VLX.nativeAndroidMouseUp(60, 115, true), 2);
        byte[] first = drawnPage(drawn);
        check("panel 1 shown", Arrays.equals(unshifted, first), false);
        check("step to 2", BookViewManager_VLX.nativeAndroidIsNextTogglablePossible(), true);
        byte[] second = drawnPage(drawn);
        check("panel 2 shown instead", Arrays.equals(first, second) || Arrays.equals(unshifted, second), false);
        check("step past 2", BookViewManager_VLX.nativeAndroidIsNextTogglablePossible(), false);
        // The failed step left every panel closed past the last ordinal: the
        // step back opens panel 2 again.
        check("step back", BookViewManager_VLX.nativeAndroidIsPreviousTogglablePossible(), true);
        check("panel 2 again", Arrays.equals(second, drawnPage(drawn)), true);
        check("tap closed region opens", BookViewManager_VLX.nativeAndroidMouseUp(60, 115, true), 2);
        check("panel 1 only", Arrays.equals(first, drawnPage(drawn)), true);
        check("tap open region closes", BookViewManager_VLX.nativeAndroidMouseUp(60, 115, true), 3);
        check("all panels closed", Arrays.equals(unshifted, drawnPage(drawn)), true);
        check("tap region on again", BookViewManager_VLX.nativeAndroidMouseUp(60, 115, true), 2);
        check("tap nothing ends mode", BookViewManager_VLX.nativeAndroidMouseUp(500, 700, true), 3);
        check("closed by nothing", Arrays.equals(unshifted, drawnPage(drawn)), true);
        check("step without mode", BookViewManager_VLX.nativeAndroidIsNextTogglablePossible(), false);
        // A comic book: once in togglable mode, every tap on a region ends it.
        BookViewManager_VLX.nativeAndroidSetComicBook(true);
        check("comic tap on", BookViewManager_VLX.nativeAndroidMouseUp(60, 115, true), 2);
        drawnPage(drawn);
        check("comic tap on other ends", BookViewManager_VLX.nativeAndroidMouseUp(60, 214, true), 3);
        check("comic closed", Arrays.equals(unshifted, drawnPage(drawn)), true);

        check("tap internal", BookViewManager_VLX.nativeAndroidMouseUp(link[0], link[1], false), 0);
        int moved = BookViewManager_VLX.nativeAndroidGetCurStartPosition();
        System.out.println("moved to " + moved);
        check("link moved the page", moved > start, true);
        BookViewManager_VLX.nativeAndroidCloseBook();
    }

    private static void book(String path) {
        open(path);
        check("getReaderFormat", BookViewManager_VLX.nativeVLXGetReaderFormat(), 2);
        check("has title", BookViewManager_VLX.nativeAndroidGetBookTitle() != null, true);
        check("maxLocation positive", BookViewManager_VLX.nativeAndroidGetMaxLocation() > 0, true);
        BookViewManager_VLX.nativeAndroidCloseBook();
        check("closed", BookViewManager_VLX.nativeVLXGetReaderFormat(), -1);
    }

    public static void main(String[] args) throws Exception {
        System.loadLibrary(args[0]);
        switch (args[1]) {
            case "hostile": hostile(); break;
            case "fixture": fixture(args[2], args[3]); break;
            case "book": book(args[2]); break;
            case "regions": regions(args[2], args[3]); break;
            case "pages": pages(args[2], args[3], Integer.parseInt(args[4])); break;
            case "pages-of-books":
                pagesOfBooks(args[2], Integer.parseInt(args[3]), Arrays.copyOfRange(args, 4, args.length));
                break;
            default: throw new IllegalArgumentException("unknown scenario " + args[1]);
        }
        System.out.println(failures == 0 ? "PASS" : failures + " FAILED");
        System.exit(failures == 0 ? 0 : 1);
    }
}

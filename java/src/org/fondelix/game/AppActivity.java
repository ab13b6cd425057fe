package org.fondelix.game;

import java.util.ArrayList;
import java.util.List;

/** The host activity's static methods the game calls; here they record what they received. */
public final class AppActivity {
    static final List<String> received = new ArrayList<>();

    private AppActivity() {}

    public static void AlertDialougeBox(int which) {
        received.add("AlertDialougeBox " + which);
    }

    public static void callShare(String path) {
        received.add("callShare " + path);
    }
}

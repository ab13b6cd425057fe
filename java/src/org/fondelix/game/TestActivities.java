package org.fondelix.game;

import java.util.ArrayList;
import java.util.List;

/** Host classes that go wrong in the ways a real host can, for the bridge's tests. */
final class TestActivities {
    static final List<String> received = new ArrayList<>();

    private TestActivities() {}

    /** Has neither method. */
    static final class Bare {}

    /** Has both names with other signatures. */
    static final class OtherSignatures {
        public static void AlertDialougeBox(String which) {
            received.add("AlertDialougeBox(String) " + which);
        }

        public static void callShare(int path) {
            received.add("callShare(int) " + path);
        }
    }

    /** Both methods throw. */
    static final class Throwing {
        public static void AlertDialougeBox(int which) {
            received.add("threw from AlertDialougeBox");
            throw new IllegalStateException("no dialog here");
        }

        public static void callShare(String path) {
            received.add("threw from callShare");
            throw new IllegalStateException("no share sheet here");
        }
    }
}

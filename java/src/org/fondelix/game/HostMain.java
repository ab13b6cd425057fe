package org.fondelix.game;

/**
 * Loads the game's library and runs it headless with the desktop host's options (seconds, events
 * file, data folder, trace, ...), then prints what the host activity's methods received, one
 * "received ..." line each. "--class PATH" makes the game look its methods up on another class.
 */
public final class HostMain {
    private HostMain() {}

    private static native int runGame(String[] args);

    public static void main(String[] args) {
        System.loadLibrary("fondelix_jni");
        int status = runGame(args);
        for (String call : AppActivity.received) System.out.println("received " + call);
        for (String call : TestActivities.received) System.out.println("received " + call);
        System.out.println("exit " + status);
        System.exit(status);
    }
}
